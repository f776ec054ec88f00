#pragma once
// A folder of this run's own for the database engine's work: the engine reaches files by
// name and follows links, so it never works in a folder that others may write.
#include <filesystem>
#include <string>

namespace mkdata {

// Made 0700 in the system's temporary folder, which no other user can reach; removed with
// what is in it.
class PrivateFolder {
public:
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace mkdata
