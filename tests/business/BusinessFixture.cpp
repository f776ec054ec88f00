/*
 * Builds the databases the business tests run on. One Suite, made on the first call to
 * suiteFolder, points VELMORA_REGISTRY at its temporary folder, registers the business library
 * there and runs mkdata once to make a template database and workgroup file. Each
 * BusinessTest::SetUp copies the workgroup file. It then either copies the template database or
 * makes a server database with a login of its own, and connects the shared Conection. EventLog
 * records a source's named events as text. onOtherRun runs code on a thread with a connection of
 * its own.
 */
#include "BusinessFixture.h"

#include <cstdio>
#include <exception>
#include <thread>

#include "../support/mkdata.h"
#include "../support/rawdb.h"
#include "../support/server_schema.h"
#include "ado/recordset.h"

namespace businesstest {

namespace {

struct Suite {
    // Declared before folder, so folder is initialized from a temporary folder that already
    // exists.
    test::TempFolder temp{"business-suite"};
    const fs::path folder = temp.path();
    Suite() {
        ::setenv("VELMORA_REGISTRY", (folder / "registry").c_str(), 1);
        com::registerLibrary(VELMORA_BUSINESS_LIBRARY);
        test::runMkdata(VELMORA_MKDATA, {.database = folder / "Velmora.mdb",
                                         .workgroup = folder / "Velmora.mdw",
                                         .schema = VELMORA_SCHEMA,
                                         .account = User,
                                         .password = Password});
    }
};

}  // namespace

const fs::path& suiteFolder() {
    // A function-local static: built once, on the first call, and kept until the program exits.
    static const Suite suite;
    return suite.folder;
}

EventLog::EventLog(com::IUnknown& source, const com::Guid& eventInterface, std::map<com::DispId, std::string> names) {
    auto sink = com::make<com::EventSink>();
    for (const auto& [id, name] : names) {
        // The name is copied into the handler. The handler writes through this, so the log must
        // stay where it was built while events can arrive.
        sink->on(id, [this, name = name](com::Args args) {
            // Only the first argument is read: event 1 with no arguments gives "OnDirty", and
            // event 2 with True gives "Valid(True)".
            entries_.push_back(args.empty() ? name : name + "(" + (args[0].toBool() ? "True" : "False") + ")");
        });
    }
    connection_ = com::EventConnection(source, eventInterface, ComPtr<com::IDispatch>(sink));
}

// Hands over the entries recorded so far and leaves the log empty.
std::vector<std::string> EventLog::take() { return std::exchange(entries_, {}); }

EventLog edited(com::IUnknown& source, const com::Guid& eventInterface) {
    return EventLog(source, eventInterface, {{1, "OnDirty"}, {2, "Valid"}});
}

void BusinessTest::SetUp() {
    const fs::path& suite = suiteFolder();
    dir_ = temp_.path();
    workgroup_ = dir_ / "Velmora.mdw";
    // Each test works on a private copy, so nothing it does reaches the template.
    fs::copy_file(suite / "Velmora.mdw", workgroup_);
    if (onServer()) {
        server_ = std::make_unique<testserver::Database>();
        // user_ becomes the login role made for this database.
        user_ = testserver::makeProgramDatabase(*server_, User, Password, VELMORA_SCHEMA);
        data_ = server_->uri();
    } else {
        data_ = dir_ / "Velmora.mdb";
        fs::copy_file(suite / "Velmora.mdb", data_);
    }
    // Comes last because connect reads data_, workgroup_ and user_.
    conection_ = connect();
}

std::optional<std::string> BusinessTest::rawValue(const std::string& sql) const {
    if (server_) return server_->value(sql);
    auto db = rawdb::openRaw(data_, SQLITE_OPEN_READONLY);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    // Declared after db, so the statement is finalized before the database closes.
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
    // No row and a NULL value both give nullopt.
    if (sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_type(raw, 0) == SQLITE_NULL) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
}

void BusinessTest::TearDown() {
    // Disconnects before the server database is dropped below.
    if (conection_) conection_->Disconnect();
    conection_.reset();
    server_.reset();
}

ComPtr<vb::_Conection> BusinessTest::connect() {
    auto conection = create<vb::_Conection>(vb::ProgId::Conection);
    conection->Connect(data_.string(), workgroup_.string(), user_, Password, dir_.string());
    return conection;
}

ComPtr<ado::Connection> BusinessTest::connection() {
    return ado::Connection::from(ComPtr<com::IUnknown>(conection_->get_ConnnectionObject()));
}

void BusinessTest::exec(const std::string& sql) { connection()->Execute(sql); }

std::string BusinessTest::scalar(const std::string& sql) {
    ado::Recordset rs;
    rs.Open(sql, connection());
    // No row gives "", the same as an empty value.
    std::string value = rs.Eof() ? "" : rs.field(0).toString();
    rs.Close();
    return value;
}

void BusinessTest::onOtherRun(const std::function<void()>& body) {
    std::exception_ptr failure;
    // failure is captured by reference and read only after join.
    std::thread run([&] {
        try {
            auto conection = connect();
            try {
                body();
            } catch (...) {
                // The connection is closed on failure too, before the error goes on to the outer
                // catch.
                conection->Disconnect();
                throw;
            }
            conection->Disconnect();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    run.join();
    // Rethrown on the test's own thread, so the test sees the body's error there.
    if (failure) std::rethrow_exception(failure);
}

}  // namespace businesstest
