/*
 * Prepares the printer when a job opens and turns the canvas into a byte stream for each new page.
 * StartJob sets the line mode that SendPage's records depend on, so it has to run first. NewPage
 * then ties sending, feeding and the status checks together. SendPage gathers its records in one
 * buffer to keep the number of port writes low.
 */
#include "drivers/drv-mw140/mw140_page.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/driver_info.h"
#include "drivers/common/retrying_write.h"
#include "drivers/common/send_buffer.h"
#include "drivers/drv-mw140/mw140_packbits.h"
#include "drivers/drv-mw140/mw140_paper.h"
#include "drivers/drv-mw140/mw140_status.h"
#include "platform/system.h"

#include <memory>
#include <new>
#include <span>
#include <string_view>

namespace quillory::mw140 {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kInitialise = "\x1B@"sv;
constexpr std::string_view kPackBitsMode = "M\x02"sv;
constexpr std::string_view kFormFeed = "\x0C"sv;
constexpr uint8_t kBlankLine = 'Z';
constexpr uint8_t kLine = 'G';

// Writes what is gathered first when `bytes` more would fill the buffer: a
// write carries at most kSendBufferBytes - 1 bytes.
int MakeRoom(SendBuffer& pending, size_t bytes) {
  // With 1990 bytes gathered, 9 more make 1999 and still fit, while 10 more make 2000 and cause a
  // flush first.
  return pending.size() + bytes >= kSendBufferBytes ? pending.Flush() : PRN_OK;
}

// The printer's status, read from the job's port.
int ReadPrinterStatus(OutLibHandle port) {
  return ReadStatus([port](uint8_t* buffer, int* length, int timeoutMs) {
    return OutLibRcvData(port, buffer, length, timeoutMs);
  });
}

int DriverInfo(QyString* printerName, QyString* version, QyStringList* papers, QyStringList* margins,
               QyStringList* modes) {
  // These paper names must match the table PaperFor searches; a name missing there falls back to
  // the plain A7 sheet.
  return FillDriverInfo({u"Brother MW140",
                         {u"A7 (74mm x 105mm)", u"A4 to A7 reduction", u"A4 to A7 reduction(2 page)"},
                         {u"0", u"0.25", u"0.5", u"0.75", u"1"}},
                        printerName, version, papers, margins, modes);
}

} // namespace

int StartJob(RasterJob* job) {
  // Initialising comes first so that it cannot undo the mode chosen by the next command.
  if (int result = RetryingWrite(job->port, kInitialise, kWriteAttempts); result != 0) return result;
  if (int result = RetryingWrite(job->port, kPackBitsMode, kWriteAttempts); result != 0) return result;
  return ReadPrinterStatus(job->port);
}

int SendPage(RasterJob* job) {
  RasterCanvas& canvas = job->canvas;
  std::unique_ptr<uint8_t[]> mirrored(new (std::nothrow) uint8_t[kLineBytes]);
  // For 102 bytes the bound is 102 + 51 + 2 = 155.
  std::unique_ptr<uint8_t[]> encoded(new (std::nothrow) uint8_t[PackBitsBound(kLineBytes)]);
  std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[kSendBufferBytes]);
  if (!mirrored || !encoded || !storage) return PRN_ERR_FAILED;
  // Every output line of the canvas is 102 bytes or more (816 dots, padded
  // to whole words in portrait).
  if (canvas.bits && canvas.LineBytes() < kLineBytes) return PRN_ERR_FAILED;

  ProgressShown progress(canvas);
  uint8_t* line = nullptr;
  int walk = canvas.FirstLine(&line);
  if (walk != 0) return PRN_ERR_NOT_OPEN;
  SendBuffer pending(job->port, storage.get(), kWriteAttempts);
  while (walk == 0) {
    // Bytes past the 102nd are line padding and are not sent.
    const std::span<const uint8_t> bytes(line, kLineBytes);
    if (IsBlankLine(bytes)) {
      if (int result = MakeRoom(pending, 1); result != 0) return result;
      pending.Append(kBlankLine);
    } else {
      MirrorLine(bytes, mirrored.get());
      const size_t length = EncodePackBits({mirrored.get(), kLineBytes}, encoded.get());
      // Room is made for the whole record, the 3 extra bytes being the letter and two length
      // bytes, so no record is split between two flushes.
      if (int result = MakeRoom(pending, length + 3); result != 0) return result;
      pending.Append(kLine);
      // The length cannot exceed 155, so it fits the low byte and the high byte that follows is 0.
      pending.Append(static_cast<uint8_t>(length));
      pending.Append(uint8_t{0});
      pending.Append(encoded.get(), length);
    }
    walk = canvas.NextLine(&line);
  }
  // A walk ending in 2 is a failure: what is still gathered is dropped, though earlier flushes
  // have already reached the port.
  if (walk == 2) return PRN_ERR_NOT_OPEN;
  return pending.size() > 0 ? pending.Flush() : PRN_OK;
}

int FinishPage(RasterJob* job) {
  job->canvas.ClearPage();
  const int result = RetryingWrite(job->port, kFormFeed, kWriteAttempts);
  // Blocks the caller for 16 x 1100 ms = 17.6 s, even when the form feed's write failed.
  for (int wait = 0; wait < kFeedWaits; ++wait) qySleep(kFeedWaitMs);
  return result;
}

int NewPage(RasterJob* job) {
  if (int status = ReadPrinterStatus(job->port); status != PRN_OK) return status;
  const int sent = SendPage(job);
  // Runs even after a failed SendPage, so a partly sent sheet is still fed out and the canvas is
  // blank for the next page. The page's own failure takes precedence in the result.
  const int fed = FinishPage(job);
  if (sent != PRN_OK) return sent;
  if (fed != PRN_OK) return fed;
  return ReadPrinterStatus(job->port);
}

const RasterDriverHooks& Hooks() {
  static const RasterDriverHooks hooks{ComputePageGeometry, StartJob, SendPage, FinishPage, DriverInfo};
  return hooks;
}

} // namespace quillory::mw140
