#include "drivers/drv-canon/canon_page.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/office_paper.h"
#include "drivers/common/retrying_write.h"
#include "drivers/common/send_buffer.h"
#include "drivers/drv-canon/canon_paper.h"
#include "drivers/drv-canon/canon_runs.h"
#include "platform/message_box.h"

#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>

namespace quillory::canon {

namespace {

using namespace std::string_view_literals;

// Set-up, raster resolution 300 (0x012C) and raster graphics on; each is
// its own write.
constexpr std::string_view kPageSetUp[] = {
    "\x1B[K\x02\x00\x00\x0F"sv,
    "\x1B(d\x02\x00\x01\x2C"sv,
    "\x1B(b\x01\x00\x01"sv,
};
constexpr std::string_view kLineAdvance = "\x1B(e\x02\x00\x00\x01"sv;
constexpr std::string_view kFormFeed = "\x0C"sv;
// ESC ( A, two length bytes, the plane, the data, CR.
constexpr size_t kLineFraming = 7;
constexpr const WCHAR* kTitle = u"Quillory";

// One line of the black plane: ESC ( A, the count of what follows (the
// plane letter and the data), "K", the data and a carriage return.
void AppendLine(SendBuffer& pending, const uint8_t* encoded, size_t length) {
  const size_t counted = length + 1;
  const uint8_t head[] = {0x1B, '(', 'A', static_cast<uint8_t>(counted & 0xFF), static_cast<uint8_t>(counted >> 8), 'K'};
  pending.Append(head, sizeof head);
  pending.Append(encoded, length);
  pending.Append("\r"sv);
}

int WriteFailed(int result) {
  qyMessageBox(u"Error writing out line", kTitle, QY_MB_OK);
  return result;
}

int DriverInfo(QyString* printerName, QyString* version, QyStringList* papers, QyStringList* margins,
               QyStringList* modes) {
  return FillOfficeDriverInfo(u"Canon i70 ( Fidelis )", printerName, version, papers, margins, modes);
}

} // namespace

int SendPage(RasterJob* job) {
  RasterCanvas& canvas = job->canvas;
  // The printer that misses a set-up command still gets the page, so their
  // results are not checked.
  for (std::string_view command : kPageSetUp) WriteOnce(job->port, command);

  int result = PRN_OK;
  {
    ProgressShown progress(canvas);
    uint8_t* line = nullptr;
    int walk = canvas.FirstLine(&line);
    const size_t lineBytes = canvas.LineBytes() > 0 ? static_cast<size_t>(canvas.LineBytes()) : 0;
    std::unique_ptr<uint8_t[]> encoded(new (std::nothrow) uint8_t[2 * lineBytes + 1]);
    std::unique_ptr<uint8_t[]> storage(
        new (std::nothrow) uint8_t[kSendThreshold + 2 * lineBytes + kLineFraming + kLineAdvance.size()]);
    if (!encoded || !storage) {
      qyMessageBox(u"Not enough memory to complete print request.", kTitle, QY_MB_OK);
      return PRN_ERR_FAILED;
    }
    SendBuffer pending(job->port, storage.get());
    while (walk == 0) {
      if (pending.size() > kSendThreshold) {
        if (int written = pending.Flush(); written != 0) return WriteFailed(written);
      }
      const size_t length = line ? EncodeRuns({line, lineBytes}, encoded.get()) : 0;
      AppendLine(pending, encoded.get(), length);
      walk = canvas.NextLine(&line);
      if (walk != 0) break;
      pending.Append(kLineAdvance);
    }
    if (pending.size() > 0) result = pending.Flush();
  }
  if (result != 0) return WriteFailed(result);
  return WriteOnce(job->port, kFormFeed);
}

const RasterDriverHooks& Hooks() {
  static const RasterDriverHooks hooks{ComputePageGeometry, nullptr, SendPage, nullptr, DriverInfo};
  return hooks;
}

} // namespace quillory::canon
