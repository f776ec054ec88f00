#pragma once
// The test program started again as a workstation of its own: a second process of the
// program that logs in, loads one hospital cost sheet on its screen, types a figure, waits
// to be told to save, saves with a click and tells how that went. It talks on its standard
// input and output, one line each way:
//
//   parent                                   workstation
//   app_tests --workstation PROGRAM USER IDCOST FIELD FIGURE
//                                            "loaded"            (the figure typed)
//   "save"
//                                            "box TEXT"          (the box the save showed, its
//                                                                 line breaks written "|")
//                                            "shown N" "dirty 0|1" "end"
//
// Anything that goes wrong is one line "failed REASON" and the exit status 1.
#include <string_view>

namespace test {

inline constexpr std::string_view kWorkstationOption = "--workstation";

// Runs the workstation of the arguments that follow kWorkstationOption (argv[1]) and gives
// the exit status. Needs the QApplication and the libraries registered.
int runWorkstation(int argc, char** argv);

}  // namespace test
