#pragma once
// Internal: the PostgreSQL engine behind the seam, for a server database named by a URI.
#include <memory>
#include <string>
#include <string_view>

#include "ado/connection.h"
#include "engine.h"

struct pg_conn;

namespace ado::detail {

// Connects to the server database `uri` as the login `user` with `password` (either empty:
// the URI's own). Every session shows dates in ISO form and waits five seconds at most for
// a lock; a Read connection's transactions are read-only. Raises with the cause on the first
// line of the description: the server unreachable (host and port named), the login refused
// (3029), the database missing (3024), TLS required but refused, the server too old.
std::unique_ptr<Engine> openServerEngine(std::string_view uri, std::string_view user, std::string_view password,
                                         ConnectMode mode);

// Runs a script of statements (the server's dialect) in one transaction, on a connection
// of its own. Raises as openServerEngine, and the first statement's failure.
// A session of the server's own, connected as openServerEngine connects (with the same
// refusals), for work the seam does not carry: a snapshot read of every table.
struct ServerSessionCloser {
    void operator()(pg_conn* session) const noexcept;
};
using ServerSession = std::unique_ptr<pg_conn, ServerSessionCloser>;
ServerSession openServerSession(std::string_view uri, std::string_view user, std::string_view password,
                                ConnectMode mode);

void runServerScript(std::string_view uri, std::string_view user, std::string_view password, const std::string& script);

}  // namespace ado::detail
