#pragma once
// The page canvas of the raster drivers: a whole page kept as a one-bit
// bitmap in memory (bit 1 black, most significant bit leftmost, rows top to
// bottom), drawn on with the platform graphics layer and handed to a
// driver's encoder one output line at a time.
//
// In landscape the picture is drawn upright and turned a quarter turn
// clockwise by RotateForOutput when the line walk starts, so every output
// line is one column of the drawn picture.
#include "platform/graphics/graphics.h"

#include <cstdint>

namespace quillory {

struct RasterCanvas {
  QyDC dc = nullptr;               // memory context, owned
  QyBitmap bitmap = nullptr;       // page bitmap selected into dc, owned
  QyFont currentFont = nullptr;    // last font made by SetFont / SetFontOptions, owned
  QyFont initialFont = nullptr;    // the context's font at creation; put back before a font goes
  uint8_t* bits = nullptr;         // the bitmap's dot memory
  uint8_t landscape = 0;           // 1: built for orientation 1
  int resolution = 0;              // dots per inch
  int lineCounter = 0;             // output line being handed out
  int rowStride = 0;               // bytes per bitmap row
  int bitmapWidth = 0;             // dots
  int bitmapHeight = 0;            // lines
  int lineBytes = 0;               // output line shape
  int lineDots = 0;
  int lineCount = 0;
  int totalBytes = 0;              // rowStride * bitmapHeight
  int progressShown = 0;           // 1 while a progress display is up
  QyRect progressRect{0, 0, 1000, 1}; // the progress bar's extent (its right edge is full)
  int progressRight = 0;           // right edge last shown
  int fillColorFlag = 0;           // 1: FillRectangle fills black, 0: white
  int italic = 0;                  // 1 when the current font is italic

  RasterCanvas() = default;
  RasterCanvas(const RasterCanvas&) = delete;
  RasterCanvas& operator=(const RasterCanvas&) = delete;
  ~RasterCanvas() { DestroyCanvas(); }

  // Build the canvas; 0, or 5 when the context or bitmap cannot be made (the
  // latter after the message "Need at least 3MB free memory to run.").
  // Orientation 1 is landscape, anything else portrait. A canvas that
  // already exists is destroyed first.
  int CreateFromInches(double width, double height, int dpi, int orientation);
  int CreateFromDots(int width, int height, int dpi, int orientation);
  // Puts the initial font back, frees the current font, the bitmap and the
  // context. Safe to call more than once.
  void DestroyCanvas();

  void ClearPage();
  int DrawChars(int x, int y, const WCHAR* text);
  int DrawLine(int x1, int y1, int x2, int y2);
  int DrawRectangle(int left, int top, int right, int bottom);
  int FillRectangle(int left, int top, int right, int bottom);
  // 0, or 17 when the copy fails.
  int DrawBitmap(int x, int y, int width, int height, QyBitmap source);
  // size in tenths of a point as the screen converts points to dots.
  int SetFont(int size, const WCHAR* faceName);
  int SetFontOptions(int italicOn, int bold, int underline);
  int CharHeight(const WCHAR* text);
  int CharsWidth(const WCHAR* text);
  // Width of the first count characters (count is clamped to the text).
  int CharsWidth(const WCHAR* text, int count);

  // Line walk: FirstLine gives the first output line (0), or 1 after
  // "No bytes!!!!". NextLine advances: 0 more lines, 1 no more lines (the
  // address is left as it was), 2 after "Error getting next line".
  int FirstLine(uint8_t** line);
  int NextLine(uint8_t** line);
  int LineBytes() const { return lineBytes; }
  int LineDots() const { return lineDots; }
  int LineCount() const { return lineCount; }

  // Turns the drawn picture a quarter turn clockwise in place (landscape):
  // output line i becomes picture column i, its leftmost dot the picture's
  // bottom row. 0, or 5 when the work buffer cannot be had.
  int RotateForOutput();

  // Progress of a page being sent, through the platform's progress hook.
  void ShowProgress();
  void UpdateProgress();
  void HideProgress();

private:
  // Drops any earlier canvas and opens the drawing context both ways of
  // creating one start from.
  int Begin(int dpi, int orientation);
  int Finish();
};

// Shows the progress of a page being sent for as long as it lives.
class ProgressShown {
public:
  explicit ProgressShown(RasterCanvas& canvas) : canvas_(canvas) { canvas_.ShowProgress(); }
  ~ProgressShown() { canvas_.HideProgress(); }
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;

private:
  RasterCanvas& canvas_;
};

// The message a driver shows when the printer stops taking data while a page
// is being sent: shown only when the port's failure was a time-out
// (qyGetErrorKind), since a printer that closed or hung up did not time out.
void ShowTimeoutMessage();

} // namespace quillory
