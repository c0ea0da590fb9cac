#pragma once
// Owning C++ wrappers for the graphics layer's handles, for use inside the
// libraries and tests (never across a boundary): a bitmap or context is
// deleted when its owner goes out of scope.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/context.h"

#include <memory>

namespace quillory {

struct BitmapDeleter {
  void operator()(QyBitmapObject* bitmap) const { qyDeleteBitmap(bitmap); }
};
struct ContextDeleter {
  void operator()(QyContextObject* dc) const { qyDeleteDC(dc); }
};

using OwnedBitmap = std::unique_ptr<QyBitmapObject, BitmapDeleter>;
using OwnedContext = std::unique_ptr<QyContextObject, ContextDeleter>;

} // namespace quillory
