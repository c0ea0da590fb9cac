#pragma once
// What the test driver plug-in records, shared with the tests that load it.
#include <string>
#include <vector>

struct TestDriverState {
  std::string calls;              // "open;PrnWrite;close;" ...
  std::vector<int> openResults;   // results of the next opens (0 when empty)
  bool handBackJobOnFailure = true;
  int opens = 0;
  int closes = 0;
  int result = 0;                 // answer of the simple entries
  int setOptionResult = 0;
  int lastBarcodeType = 0;
  int lastX = 0;
  int lastY = 0;
  std::u16string lastText;
  std::string written;
  // The last bitmap handed to PrnDrawBitmap, copied row by row (top row first).
  int bitmapWidth = 0;
  int bitmapHeight = 0;
  int bitmapBitsPerPixel = 0;
  int bitmapX = 0;
  int bitmapY = 0;
  std::vector<std::vector<unsigned char>> bitmapRows;

  void Reset() { *this = TestDriverState{}; }
};

typedef TestDriverState* (*PFN_GetTestDriverState)();
