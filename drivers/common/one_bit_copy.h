#pragma once
// A one-bit, top-down copy of the top-left part of any bitmap: a white dot
// stays white, every other dot becomes black. For drivers that send a
// bitmap's rows to the printer as they are.
#include "platform/graphics/owned_handles.h"

namespace quillory {

// A width x height one-bit bitmap, white where the source does not reach.
// Null when either size is below 1 or the bitmap cannot be had.
OwnedBitmap OneBitCopy(QyBitmap source, int width, int height);

} // namespace quillory
