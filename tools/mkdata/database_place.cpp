#include "database_place.h"

#include <stdexcept>

#include "ado/compaction.h"
#include "database.h"
#include "server_admin.h"

namespace mkdata {

namespace fs = std::filesystem;

void copyOut(const DatabasePlace& place, const fs::path& copy) {
    // A server database through the data layer's snapshot copy, on the administrator's own
    // connection (which reads every row whatever the accounts may), as the libpq settings of
    // that connection give its login.
    if (place.server) {
        // Connected first as the commands connect, so that a refusal says what it needs.
        const AdminSession administrator(*place.server);
        return ado::copyDatabase(ado::ServerSource{adminConnectionString(*place.server), "", ""}, copy);
    }
    // Not through a link, which a member of the group could aim at a file only root may read.
    if (!fs::exists(notALink(place.files.database)))
        throw std::runtime_error(place.files.database.string() + ": no such file");
    ado::copyDatabase(place.files.database, copy);
}

void settle(const DatabasePlace& place) {
    std::error_code ec;
    if (!fs::exists(fs::path(place.files.database.string() + "-journal"), ec)) return;
    // The engine plays the journal back as it opens the file for writing.
    openDatabase(place.files.database, false);
}

bool databaseExists(const DatabasePlace& place) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(place.files.database, ec));
}

DatabaseHold holdOut(const DatabasePlace& place) {
    const auto status = notALink(place.files.database);
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw std::runtime_error(place.files.database.string() + ": exists and is not a plain file");
    return holdDatabase(place.files.database);
}

void replaceDatabase(const DatabasePlace& place, const Folder& data, const fs::path& candidate) {
    const std::string name = place.files.database.filename().string();
    // A journal that a crash left beside the old file would be played into the new one.
    const std::string journal = name + "-journal";
    if (data.entry(journal)) data.removeExisting(journal);
    data.replaceFile(name, Descriptor::reading(candidate), filesRightsIn(data));
}

}  // namespace mkdata
