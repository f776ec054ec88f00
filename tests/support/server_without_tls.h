#pragma once
// A listener on a free port of 127.0.0.1 that answers as a PostgreSQL server with TLS turned
// off: it declines every request for an encrypted session and closes the connection at the
// first other message. A client that requires TLS is thus refused it, as by such a server.
#include <stop_token>
#include <string>
#include <thread>

namespace testserver {

class ServerWithoutTls {
public:
    ServerWithoutTls();
    ~ServerWithoutTls();
    ServerWithoutTls(const ServerWithoutTls&) = delete;
    ServerWithoutTls& operator=(const ServerWithoutTls&) = delete;

    int port() const { return port_; }
    // postgresql://127.0.0.1:PORT/DATABASE?sslmode=require
    std::string uri(const std::string& database) const;

private:
    void serve(const std::stop_token& stop) const;

    int socket_ = -1;
    int port_ = 0;
    std::jthread thread_;
};

}  // namespace testserver
