#pragma once
// How long a statement waits for a database file that another connection holds locked
// before it fails as busy: 5 seconds unless set otherwise. Connections opened after a
// change wait the new time; the tests that hold a file locked on purpose set it short.
#include <chrono>

namespace ado {

[[gnu::visibility("default")]] void setBusyTimeout(std::chrono::milliseconds timeout);
[[gnu::visibility("default")]] std::chrono::milliseconds busyTimeout();

}  // namespace ado
