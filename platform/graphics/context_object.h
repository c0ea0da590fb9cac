#pragma once
// The object behind a QyDC handle (internal to the graphics library).
#include "platform/graphics/context.h"

struct QyContextObject {
  QyBitmap bitmap = nullptr;
  QyFont font = nullptr;
};
