#pragma once
// A Brother MW140 sheet printer, for tests and for trying the driver without
// one. It listens on TCP loopback or owns a pseudo-terminal, reads the raster
// stream as the printer would, keeps every sheet it feeds out (as a page
// bitmap and, when given a folder, as a PNG file), and answers with the
// 32-byte status blocks the driver reads: after it is initialised, after each
// sheet, or whenever a test says so. A moment may carry several blocks (ready
// ones passed over before an error) or none (a printer that stays silent).
#include "tools/decoders/page_image.h"
#include "tools/simulators/simulator_link.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillory::decode {
class Mw140StreamReader;
}

namespace quillory::sim {

// What one status block says.
enum class BrotherState {
  Ready,    // both error bytes 0
  PaperOut, // byte 8 bit 0
  Jam,      // byte 8 bit 2
  Fault,    // byte 9 bit 4: any other fault (the driver reports "timed out")
};

// The blocks sent at one moment, in order; empty: silence.
using StatusBlocks = std::vector<BrotherState>;

inline constexpr size_t kBrotherStatusBytes = 32;
// A block as the printer sends it: bytes 0 and 1 a header (0x80 and the
// block's length), bytes 8 and 9 the error bytes, the rest 0.
std::array<uint8_t, kBrotherStatusBytes> BrotherStatusBlock(BrotherState state);

struct BrotherOptions {
  StatusBlocks atStart = {BrotherState::Ready};    // after each ESC @
  StatusBlocks afterSheet = {BrotherState::Ready}; // after a sheet not listed below
  std::map<int, StatusBlocks> afterSheetNumber;    // by sheet number, from 1
  std::string pageFolder;                          // sheets go there as sheet-N.png ("" keeps none)
  bool keepInMemory = true; // false: sheets() and received() stay empty (a simulator left running for long)
};

class BrotherSimulator {
public:
  using Options = BrotherOptions;

  explicit BrotherSimulator(Options options = {});
  ~BrotherSimulator();
  BrotherSimulator(const BrotherSimulator&) = delete;
  BrotherSimulator& operator=(const BrotherSimulator&) = delete;

  bool StartTcp(int port = 0);
  bool StartPseudoTerminal();
  void Stop();
  int port() const { return link_.port(); }
  const std::string& devicePath() const { return link_.devicePath(); }

  // Sends status blocks now, as a printer whose state changed between jobs
  // or pages. False when no driver is connected.
  bool SendStatus(const StatusBlocks& blocks);

  // Called on the simulator's thread with one line for everything that
  // happens (initialised, sheet fed and saved, status sent, stream faults).
  void SetObserver(std::function<void(const std::string&)> observer);

  // Every sheet fed out so far, over all connections (kept in memory only).
  std::vector<decode::PageImage> sheets() const;
  size_t sheetCount() const;
  // Every byte received, over all connections (kept in memory only).
  std::string received() const;
  int initialisations() const;
  // The first fault found in a stream ("" when every stream was sound).
  std::string streamError() const;
  // Waits until at least count sheets were fed out; false after timeoutMs.
  bool WaitForSheets(size_t count, int timeoutMs = 5000) const;

private:
  void Opened();
  void Received(std::span<const uint8_t> bytes);
  void Closed();
  void Answer(const StatusBlocks& blocks, const std::string& moment);
  void Report(const std::string& line);
  void NoteStreamFault();

  Options options_;
  std::unique_ptr<decode::Mw140StreamReader> reader_; // the connection being served (link thread)

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<decode::PageImage> sheets_;
  size_t sheetCount_ = 0;
  std::string received_;
  int initialisations_ = 0;
  std::string streamError_;
  std::function<void(const std::string&)> observer_;
  SimulatorLink link_; // last: its thread stops before the state above goes
};

// Status blocks as the command line names them: states joined by commas
// ("ready", "paper-out", "jam", "fault"), or "silent" for none.
bool ParseStatusBlocks(const std::string& text, StatusBlocks* blocks);
std::string StatusBlocksName(const StatusBlocks& blocks);

} // namespace quillory::sim

// The command-line simulator: argv[0] is the command's name. See --help.
int RunBrotherSimulator(int argc, char** argv);
