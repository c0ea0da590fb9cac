#pragma once
// Writes of drivers whose printers take text as plain bytes.
#include "interfaces/outlib.h"

namespace quillory {

// The bytes as they are, in one write; the write's result. A negative length,
// or bytes missing for a positive one, gives PRN_ERR_FAILED and sends nothing.
// Port failures come back as the driver contract's codes.
int WritePlainBytes(OutLibHandle port, const unsigned char* bytes, int length);

// Ends the page: the single byte 0C.
int WriteFormFeed(OutLibHandle port);

} // namespace quillory
