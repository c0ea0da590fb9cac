#pragma once
// What the recording text driver reports and what it received, shared with
// the tests that load it. The driver measures by a fixed pitch, so exact
// columns and positions can be asserted.
#include "drivers/common/driver_contract.h"

#include <string>
#include <utility>
#include <vector>

struct RecordedDraw {
  std::u16string text;
  int x = 0;
  int y = 0;
};

struct RecordingDriverState {
  // Metrics and answers.
  int pitch = 10;           // dots per character
  int charHeight = 20;
  int charHeightResult = 0; // anything but 0: the driver cannot report a height
  int pageWidth = 50;
  int pageHeight = 2000;
  bool rasterPage = false;
  bool graphical = true;
  int drawBarCodeResult = 0;
  int setOptionResult = 10; // 10: alignment options are not supported
  int newPageResult = 0;
  int drawCharsResult = 0;
  int failWritesFrom = -1;  // PrnWrite calls from this index on fail with 7
  int setFontResult = 0;
  int drawBitmapResult = 0;

  // What arrived: PrnWrite bytes with each PrnNewPage as a form feed, as a
  // line printer would receive them.
  std::string stream;
  std::vector<RecordedDraw> draws;
  std::vector<std::pair<int, std::u16string>> barcodes; // type and data of each barcode drawn
  std::vector<std::pair<int, int>> options;
  std::vector<std::string> calls;
  int writes = 0;

  void Reset() { *this = RecordingDriverState{}; }
};

typedef RecordingDriverState* (*PFN_GetRecordingDriverState)();
