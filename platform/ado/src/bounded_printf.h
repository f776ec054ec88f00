#pragma once
// Internal: printf and format for a connection whose values are limited in length.
#include <sqlite3.h>

namespace ado::detail {

// Replaces the engine's printf and format on `db`: a call whose width or precision exceeds
// the connection's value length limit fails at once as a value too long (the engine's own
// would repeat a character that many times in one step, seconds that nothing can interrupt,
// only to throw the text away); every other call gives what the engine's own gives.
int registerBoundedPrintf(sqlite3* db);

}  // namespace ado::detail
