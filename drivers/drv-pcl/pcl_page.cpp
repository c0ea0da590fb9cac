#include "drivers/drv-pcl/pcl_page.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/office_paper.h"
#include "drivers/common/port_result.h"
#include "drivers/common/send_buffer.h"
#include "drivers/drv-pcl/pcl_paper.h"
#include "drivers/drv-pcl/pcl_rotation.h"
#include "drivers/drv-pcl/pcl_run_length.h"
#include "platform/message_box.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>

namespace quillory::pcl {
namespace {

constexpr char kEsc = 0x1B;

int Write(RasterJob* job, const void* bytes, size_t length) {
  return MapPortResult(OutLibWrite(job->port, static_cast<const unsigned char*>(bytes), static_cast<int>(length)));
}

int WriteText(RasterJob* job, std::string_view text) { return Write(job, text.data(), text.size()); }

// A command of the form ESC <prefix><number><suffix>, e.g. ESC*r2400S.
int WriteNumbered(RasterJob* job, const char* prefix, int number, char suffix) {
  char command[32];
  int length = std::snprintf(command, sizeof command, "%c%s%d%c", kEsc, prefix, number, suffix);
  return Write(job, command, static_cast<size_t>(length));
}

// One row: ESC*b#W and the row's bytes (the header formatted by hand: a
// page has thousands of rows).
void AppendRow(SendBuffer& pending, const uint8_t* encoded, size_t length) {
  uint8_t header[24] = {kEsc, '*', 'b'};
  uint8_t digits[20];
  size_t count = 0;
  for (size_t value = length; count == 0 || value > 0; value /= 10)
    digits[count++] = static_cast<uint8_t>('0' + value % 10);
  size_t at = 3;
  while (count) header[at++] = digits[--count];
  header[at++] = 'W';
  pending.Append(header, at);
  pending.Append(encoded, length);
}

int DriverInfo(QyString* printerName, QyString* version, QyStringList* papers, QyStringList* margins,
               QyStringList* modes) {
  return FillOfficeDriverInfo(u"HP & Compatibles", printerName, version, papers, margins, modes);
}

} // namespace

int StartJob(RasterJob* job) {
  const char start[] = {kEsc, '*'};
  return Write(job, start, sizeof start);
}

int SendPage(RasterJob* job) {
  RasterCanvas& canvas = job->canvas;
  // Each set-up command is its own write; a printer that misses one still
  // gets the page, so their results are not checked.
  WriteText(job, "\x1B*r0F");                          // follow the logical page orientation
  WriteNumbered(job, "*t", kResolution, 'R');          // raster resolution
  WriteNumbered(job, "*r", canvas.LineDots(), 'S');    // dots per row
  WriteNumbered(job, "*r", canvas.LineCount(), 'T');   // rows
  WriteText(job, "\x1B*r1A");                          // start at the cursor
  WriteText(job, "\x1B*b1M");                          // compression method 1

  // Both buffers are had before the first line is taken, so a failure leaves
  // the canvas untouched.
  const size_t lineBytes = canvas.LineBytes() > 0 ? static_cast<size_t>(canvas.LineBytes()) : 0;
  std::unique_ptr<uint8_t[]> encoded(new (std::nothrow) uint8_t[2 * lineBytes + 1]);
  std::unique_ptr<uint8_t[]> sendStorage(new (std::nothrow) uint8_t[2 * lineBytes + kSendSlack]);
  if (!encoded || !sendStorage) {
    qyMessageBox(u"Not enough memory to complete print request.", u"Quillory", QY_MB_OK);
    return PRN_ERR_FAILED;
  }

  canvas.ShowProgress();
  uint8_t* line = nullptr;
  int walk = canvas.FirstLine(&line);
  // In landscape the walk has turned the dot memory; a page that is not sent
  // completely is turned back so it stays on the canvas as drawn.
  const bool turned = walk == 0 && canvas.landscape == 1;
  auto fail = [&](int result) {
    ShowTimeoutMessage();
    if (turned) RestorePicture(canvas);
    return result;
  };

  SendBuffer pending(job->port, sendStorage.get());
  while (walk == 0) {
    if (pending.size() > kSendThreshold) {
      if (int result = pending.Flush(); result != 0) {
        canvas.HideProgress();
        return fail(result);
      }
    }
    size_t length = EncodeRunLength(std::span<const uint8_t>(line, lineBytes), encoded.get());
    AppendRow(pending, encoded.get(), length);
    walk = canvas.NextLine(&line);
  }
  canvas.HideProgress();

  if (pending.size() > 0) {
    if (int result = pending.Flush(); result != 0) return fail(result);
  }
  return WriteText(job, "\x1B*rC"); // end of the raster graphic
}

int FinishPage(RasterJob* job) {
  WriteText(job, "\x1B" "E"); // reset: the printer ejects the sheet
  int result = StartJob(job);
  job->canvas.ClearPage();
  return result;
}

const RasterDriverHooks& Hooks() {
  static const RasterDriverHooks hooks{ComputePageGeometry, StartJob, SendPage, FinishPage, DriverInfo};
  return hooks;
}

} // namespace quillory::pcl
