#pragma once
// Whole text files, as the configuration file is read.
#include <cstddef>
#include <filesystem>
#include <string>

namespace GlobalUI {

// The whole content of a text file of at most `mostBytes`. A missing file raises error 53, one
// the user may not read 70, a folder or anything else that is not a plain file 75, a longer
// file 75 too (nothing beyond the limit is read), each naming the cause.
std::string ReadTextFile(const std::filesystem::path& file, std::size_t mostBytes);

}  // namespace GlobalUI
