// The MW140 status reader: what each error byte means, and how replies are
// read until the printer falls silent.
#include "drivers/common/driver_contract.h"
#include "drivers/drv-mw140/mw140_status.h"
#include "interfaces/outlib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

using namespace quillory::mw140;

namespace {

// Tests the MW140 status reader without a printer. Blocks built here go straight to StatusOfBlock,
// or are turned into strings and handed to ReadStatus through a ScriptedLine that plays the
// receiving side. The blocks differ only in the error bytes at 8 and 9, so a test's result depends
// on those and on how the bytes are split over receives.
std::array<uint8_t, kStatusBlockBytes> Block(uint8_t first, uint8_t second) {
  std::array<uint8_t, kStatusBlockBytes> block{};
  block[0] = 0x80;
  block[1] = 0x20;
  block[8] = first;
  block[9] = second;
  return block;
}

// A known bit wins over the others in byte 8: 0x0C has bits 2 and 3 set and is still a jam. Byte 9
// has its own meanings: 0x01 and 0x40 are paper out, 0x10 and 0x80 a time-out.
TEST(Mw140Status, EachErrorBitGivesItsResult) {
  struct Case {
    uint8_t first, second;
    int expected;
  } cases[] = {
      {0x00, 0x00, PRN_OK},
      {0x01, 0x00, PRN_STATUS_PAPER_OUT},  {0x05, 0x00, PRN_STATUS_PAPER_OUT}, // bit 0 before bit 2
      {0x04, 0x00, PRN_STATUS_PAPER_JAM},  {0x0C, 0x00, PRN_STATUS_PAPER_JAM},
      {0x02, 0x00, PRN_STATUS_TIMEOUT},    {0x80, 0x00, PRN_STATUS_TIMEOUT},
      {0x02, 0x40, PRN_STATUS_TIMEOUT},    // byte 8 decides when it is not 0
      {0x00, 0x40, PRN_STATUS_PAPER_OUT},  {0x00, 0x01, PRN_STATUS_PAPER_OUT},
      {0x00, 0x10, PRN_STATUS_TIMEOUT},    {0x00, 0x80, PRN_STATUS_TIMEOUT},
  };
  for (const Case& c : cases) {
    // A uint8_t would be streamed as a character, hence the casts to int.
    SCOPED_TRACE(testing::Message() << "bytes 8, 9 = " << int(c.first) << ", " << int(c.second));
    EXPECT_EQ(StatusOfBlock(Block(c.first, c.second)), c.expected);
  }
  // Only bytes 8 and 9 count.
  std::array<uint8_t, kStatusBlockBytes> noisy{};
  noisy.fill(0xFF);
  noisy[8] = noisy[9] = 0;
  EXPECT_EQ(StatusOfBlock(noisy), PRN_OK);
}

// A printer line that hands out scripted pieces, one per receive, and then
// nothing (a time-out).
struct ScriptedLine {
  std::deque<std::string> pieces;
  int receives = 0;
  std::vector<int> timeouts;
  int failWith = 0; // returned once the pieces are used up (0: a time-out)

  // The receiver keeps a pointer to this object, so the line must outlive it. Length holds the
  // buffer's room on entry and the bytes delivered on return: a 50-byte piece read with room for
  // 32 gives 32, then 18.
  StatusReceiver Receiver() {
    return [this](uint8_t* buffer, int* length, int timeoutMs) {
      ++receives;
      timeouts.push_back(timeoutMs);
      if (pieces.empty()) {
        *length = 0;
        return failWith ? failWith : static_cast<int>(OUTLIB_ERR_TIMEOUT);
      }
      std::string& piece = pieces.front();
      const size_t n = std::min(piece.size(), static_cast<size_t>(*length));
      std::memcpy(buffer, piece.data(), n);
      *length = static_cast<int>(n);
      piece.erase(0, n);
      // A used-up piece left at the front would make later receives succeed with no bytes and
      // never reach the next piece.
      if (piece.empty()) pieces.pop_front();
      return 0;
    };
  }
};

std::string AsText(const std::array<uint8_t, kStatusBlockBytes>& block) {
  return std::string(block.begin(), block.end());
}

// A line error or an incomplete block counts as silence: the jam block cut to 31 bytes gives
// PRN_OK although its error byte has arrived.
TEST(Mw140Status, ReadyBlocksArePassedOverUntilAnErrorOrSilence) {
  const std::string ready = AsText(Block(0, 0));
  const std::string jam = AsText(Block(0x04, 0));
  struct Case {
    const char* name;
    std::deque<std::string> pieces;
    int failWith;
    int expected;
  } cases[] = {
      {"silence", {}, 0, PRN_OK},
      {"one ready block", {ready}, 0, PRN_OK},
      {"three ready blocks, then a jam", {ready, ready, ready, jam}, 0, PRN_STATUS_PAPER_JAM},
      {"ready blocks arriving together, then a jam", {ready + ready + jam}, 0, PRN_STATUS_PAPER_JAM},
      {"a block in pieces", {jam.substr(0, 5), jam.substr(5, 20), jam.substr(25)}, 0, PRN_STATUS_PAPER_JAM},
      {"a short block", {jam.substr(0, 31)}, 0, PRN_OK},
      {"a failing line", {}, OUTLIB_ERR_READ, PRN_OK},
      {"a ready block cut short", {ready.substr(0, 10)}, 0, PRN_OK},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLine line;
    line.pieces = c.pieces;
    line.failWith = c.failWith;
    EXPECT_EQ(ReadStatus(line.Receiver()), c.expected);
    for (int timeout : line.timeouts) EXPECT_LE(timeout, kStatusWaitMs);
  }
}

TEST(Mw140Status, APrinterThatNeverStopsRepeatingReadyCountsAsReady) {
  ScriptedLine line;
  // Each piece is one whole block, so receives equals the blocks read. The paper-out block lies
  // far beyond the limit and would change the result if the reader went on that far.
  for (int i = 0; i < 10 * kMostReadyBlocks; ++i) line.pieces.push_back(AsText(Block(0, 0)));
  line.pieces.push_back(AsText(Block(0x01, 0)));
  EXPECT_EQ(ReadStatus(line.Receiver()), PRN_OK);
  EXPECT_EQ(line.receives, kMostReadyBlocks);
}

} // namespace
