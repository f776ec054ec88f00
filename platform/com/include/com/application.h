#pragma once
// The run-time's application object: where the program is, its name, help file and version.
#include <filesystem>
#include <string>

#include "com/com_export.h"

namespace com::app {

VELMORA_COM_EXPORT std::filesystem::path path();  // the program's folder
std::string exeName();                            // the program's file name without extension
VELMORA_COM_EXPORT std::string helpFile();
VELMORA_COM_EXPORT void setHelpFile(std::string file);
struct Version {
    int major = 1, minor = 0, revision = 0;
};
Version version();
void setVersion(Version v);

}  // namespace com::app
