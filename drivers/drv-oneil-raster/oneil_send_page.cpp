#include "drivers/common/driver_contract.h"
#include "drivers/common/retrying_write.h"
#include "drivers/drv-oneil-raster/oneil_hooks.h"
#include "drivers/drv-oneil-raster/oneil_line_encoding.h"
#include "drivers/drv-oneil-raster/oneil_model.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace quillory::oneil {

namespace {

class PageWriter {
public:
  explicit PageWriter(OutLibHandle port) : port_(port) {}
  int Send(std::string_view bytes) const { return RetryingWrite(port_, bytes, kModel.writeAttempts); }
  int Send(std::span<const uint8_t> bytes) const { return RetryingWrite(port_, bytes, kModel.writeAttempts); }

  // "A" n commands for `lines` blank lines, at most 255 each.
  int Skip(int lines) const {
    while (lines > 0) {
      const int n = std::min(lines, 255);
      const std::array<uint8_t, 2> command{'A', static_cast<uint8_t>(n)};
      if (int result = Send(command); result != 0) return result;
      lines -= n;
    }
    return 0;
  }

private:
  OutLibHandle port_;
};

} // namespace

int SendPage(RasterJob* job) {
  const PageWriter out(job->port);
  if (kModel.pagePrologue) {
    for (std::string_view command : {kBack, kAhead, kLinePrinterMode})
      if (int result = out.Send(command); result != 0) return result;
  }

  RasterCanvas& canvas = job->canvas;
  int blockLines = 0;
  int walkError = 0; // 1 "No bytes!!!!" from the first line, 2 from a later one
  {
    ProgressShown progress(canvas);
    uint8_t* line = nullptr;
    int walkStatus = canvas.FirstLine(&line);
    if (walkStatus != 0) walkError = walkStatus;
    const int width = std::clamp(canvas.LineBytes(), 0, kModel.lineBytes);
    std::array<uint8_t, kModel.lineBytes> padded{};
    int pendingBlank = 0;
    while (walkStatus == 0) {
      const std::span<const uint8_t> bytes(line, static_cast<size_t>(width));
      if (IsBlankLine(bytes)) {
        ++pendingBlank;
      } else {
        if (int result = out.Skip(pendingBlank); result != 0) return result;
        pendingBlank = 0;
        padded.fill(0);
        std::copy(bytes.begin(), bytes.end(), padded.begin());
        if (blockLines == 0)
          if (int result = out.Send(kBlockStart); result != 0) return result;
        if (int result = out.Send(EncodeGraphicsLine(padded)); result != 0) return result;
        if (++blockLines == kModel.blockLines) {
          if (int result = out.Send(kBlockEnd); result != 0) return result;
          if (kModel.relinkAfterBlock)
            if (int result = out.Send(kLinePrinterMode); result != 0) return result;
          blockLines = 0;
        }
      }
      walkStatus = canvas.NextLine(&line);
      if (walkStatus == 2) walkError = walkStatus;
    }
  }
  // Blank lines left at the bottom of the page are never sent.
  if (blockLines > 0) return out.Send(kBlockEnd);
  // No block left open (a blank page, or one whose last block closed at
  // exactly the block size): the page went out whole unless the walk failed.
  return walkError;
}

} // namespace quillory::oneil
