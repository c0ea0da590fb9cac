#pragma once
// Waking an O'Neil printer that may be asleep: twenty NUL bytes, a pause of
// 500 ms, one NUL, 200 ms, one NUL, 200 ms. Each byte string is one write
// without retry.
#include "interfaces/outlib.h"

namespace quillory {

// Returns the result of the first (twenty-byte) write; the later writes'
// results are not used.
int WakeOneilPrinter(OutLibHandle port);

} // namespace quillory
