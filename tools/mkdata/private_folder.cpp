/*
 * Makes a uniquely named folder for the run with mkdtemp, under the system temporary folder or
 * under /tmp when that folder cannot be found. Destruction removes the folder with its contents
 * and ignores any error.
 */
#include "private_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace mkdata {

namespace fs = std::filesystem;

PrivateFolder::PrivateFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "mkdata-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(base.string() + ": cannot make a private folder in it: " + std::strerror(errno));
    path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace mkdata
