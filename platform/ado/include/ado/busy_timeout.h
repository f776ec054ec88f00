#pragma once
// How long a statement waits for a database file that another connection holds locked
// before it fails as busy: 5 seconds unless set otherwise. Connections opened after a
// change wait the new time; the tests that hold a file locked on purpose set it short.
#include <chrono>

#include "ado/ado_export.h"

namespace ado {

VELMORA_ADO_EXPORT void setBusyTimeout(std::chrono::milliseconds timeout);
VELMORA_ADO_EXPORT std::chrono::milliseconds busyTimeout();

}  // namespace ado
