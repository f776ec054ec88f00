#pragma once
// The passwords of accounts, never taken from the command line: asked for on the terminal
// without echo, twice (the two must agree), when standard input is one; else read from
// standard input, one line each, in order. An empty password, or one that is no UTF-8 text,
// is never taken: asked for again on the terminal, refused from standard input.
#include <string>

namespace mkdata {

// The password of the account `name`. Raises when standard input ends first, when a line of
// it cannot be a password, when the two typed do not agree, or when the terminal cannot be
// kept from echoing. A signal that ends the run at the prompt leaves the echo on.
std::string readPassword(const std::string& name);

// Raises, naming the account, when `password` cannot be its password.
void checkPassword(const std::string& name, const std::string& password);

}  // namespace mkdata
