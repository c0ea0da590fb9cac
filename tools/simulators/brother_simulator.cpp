/*
 * Turns the bytes of a connection into sheets, status answers and observer lines. The link calls
 * Opened, Received and Closed; Opened makes a fresh stream reader, Received feeds it and handles
 * its events in order, and Closed lets it judge the unfinished rest. Results gather over all
 * connections under mutex_, where the accessors and WaitForSheets read them. Report takes that
 * mutex itself, so it must be called with the mutex free.
 */
#include "tools/simulators/brother_simulator.h"

#include "tools/decoders/mw140_decoder.h"
#include "tools/decoders/png_writer.h"

#include <chrono>
#include <filesystem>

namespace quillory::sim {

namespace {

struct StateName {
  const char* name;
  BrotherState state;
};
// Read in both directions, by ParseStatusBlocks and StatusBlocksName, so a new state needs one
// entry here and a case in BrotherStatusBlock.
constexpr StateName kStateNames[] = {
    {"ready", BrotherState::Ready},
    {"paper-out", BrotherState::PaperOut},
    {"jam", BrotherState::Jam},
    {"fault", BrotherState::Fault},
};

} // namespace

std::array<uint8_t, kBrotherStatusBytes> BrotherStatusBlock(BrotherState state) {
  std::array<uint8_t, kBrotherStatusBytes> block{};
  block[0] = 0x80;
  block[1] = static_cast<uint8_t>(kBrotherStatusBytes);
  switch (state) {
  case BrotherState::Ready: break;
  case BrotherState::PaperOut: block[8] = 0x01; break;
  case BrotherState::Jam: block[8] = 0x04; break;
  case BrotherState::Fault: block[9] = 0x10; break;
  }
  return block;
}

// The callbacks hold this, which is why the class can be neither copied nor assigned.
BrotherSimulator::BrotherSimulator(Options options)
    : options_(std::move(options)),
      link_({.opened = [this](int) { Opened(); },
             .received = [this](int, std::span<const uint8_t> bytes) { Received(bytes); },
             .closed = [this](int) { Closed(); }}) {}

BrotherSimulator::~BrotherSimulator() { Stop(); }

bool BrotherSimulator::StartTcp(int port) { return link_.StartTcp(port); }

bool BrotherSimulator::StartPseudoTerminal() { return link_.StartPseudoTerminal(); }

void BrotherSimulator::Stop() { link_.Stop(); }

bool BrotherSimulator::SendStatus(const StatusBlocks& blocks) {
  bool sent = true;
  // Send stands left of the && so that the blocks after a failed one are still tried; one failure
  // is enough to make the result false.
  for (BrotherState state : blocks) sent = link_.Send(BrotherStatusBlock(state)) && sent;
  if (sent) Report("status " + StatusBlocksName(blocks));
  return sent;
}

void BrotherSimulator::SetObserver(std::function<void(const std::string&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::vector<decode::PageImage> BrotherSimulator::sheets() const {
  std::lock_guard lock(mutex_);
  return sheets_;
}

// Counted apart from sheets_, which stays empty when keepInMemory is false.
size_t BrotherSimulator::sheetCount() const {
  std::lock_guard lock(mutex_);
  return sheetCount_;
}

std::string BrotherSimulator::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

int BrotherSimulator::initialisations() const {
  std::lock_guard lock(mutex_);
  return initialisations_;
}

std::string BrotherSimulator::streamError() const {
  std::lock_guard lock(mutex_);
  return streamError_;
}

bool BrotherSimulator::WaitForSheets(size_t count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  // The condition is tested before the first wait too, so sheets that came earlier count and no
  // wake-up is missed.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return sheetCount_ >= count; });
}

// A new reader for each connection, so a sheet cut off in the last one cannot run into the next.
void BrotherSimulator::Opened() { reader_ = std::make_unique<decode::Mw140StreamReader>(); }

void BrotherSimulator::Received(std::span<const uint8_t> bytes) {
  const std::string_view chunk(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (options_.keepInMemory) {
    std::lock_guard lock(mutex_);
    received_.append(chunk);
  }
  if (!reader_) return;
  // Remembered so that a fault is noted only by the chunk that brings it, not again by each later
  // one.
  const bool faultyBefore = reader_->failed();
  const std::vector<decode::Mw140Event> events = reader_->Feed(chunk);
  // Events and sheets come as two lists; each event other than kInitialised takes the next sheet.
  // For initialised, sheet, sheet, the second event takes fed[0] and the third fed[1].
  std::vector<decode::PageImage> fed = reader_->TakeSheets();
  size_t nextSheet = 0;
  for (decode::Mw140Event event : events) {
    if (event == decode::Mw140Event::kInitialised) {
      {
        // The inner scope frees the mutex before Report locks it again; std::mutex is not
        // recursive.
        std::lock_guard lock(mutex_);
        ++initialisations_;
      }
      Report("initialised");
      Answer(options_.atStart, "start");
      continue;
    }
    // The sheet becomes visible to WaitForSheets only after its status went
    // out, so a test that waits for the sheet finds the answer on its line.
    if (nextSheet >= fed.size()) break;
    decode::PageImage sheet = std::move(fed[nextSheet++]);
    int number = 0;
    {
      std::lock_guard lock(mutex_);
      // The count rises only at the end of this pass, hence the + 1: with two sheets done this one
      // is number 3 and goes to sheet-3.png. Numbers run on over connections, as Opened does not
      // reset the count.
      number = static_cast<int>(sheetCount_) + 1;
    }
    std::string line = "sheet " + std::to_string(number) + " fed out (" + std::to_string(sheet.InkedRows()) +
                       " lines with ink)";
    if (!options_.pageFolder.empty()) {
      const std::string path =
          (std::filesystem::path(options_.pageFolder) / ("sheet-" + std::to_string(number) + ".png")).string();
      line += decode::WritePng(sheet, path) ? ", saved as " + path : ", CANNOT WRITE " + path;
    }
    Report(line);
    // A sheet listed by number has its own answer, even an empty one for silence; the others get
    // afterSheet.
    auto listed = options_.afterSheetNumber.find(number);
    Answer(listed != options_.afterSheetNumber.end() ? listed->second : options_.afterSheet,
           "after sheet " + std::to_string(number));
    {
      std::lock_guard lock(mutex_);
      ++sheetCount_;
      // The sheet is moved away here, so the row count and the PNG must come first.
      if (options_.keepInMemory) sheets_.push_back(std::move(sheet));
    }
    changed_.notify_all();
  }
  if (!faultyBefore && reader_->failed()) NoteStreamFault();
}

// A fault that Received already noted is not reported a second time. Without a reader there is
// nothing to finish.
void BrotherSimulator::Closed() {
  if (!reader_) return;
  const bool faultyBefore = reader_->failed();
  decode::DecodeResult rest = reader_->Finish();
  // A connection that ends in the middle of a sheet leaves that sheet unprinted.
  if (!faultyBefore && !rest.ok()) {
    std::lock_guard lock(mutex_);
    if (streamError_.empty()) streamError_ = rest.error;
  }
  if (!faultyBefore && !rest.ok()) Report("stream fault: " + rest.error);
  reader_.reset();
}

void BrotherSimulator::NoteStreamFault() {
  const decode::DecodeResult& soFar = reader_->soFar();
  const std::string text = soFar.error + " (at byte " + std::to_string(soFar.errorOffset) + ")";
  {
    std::lock_guard lock(mutex_);
    // Only the first fault is kept, while the observer hears of the first one in each connection.
    if (streamError_.empty()) streamError_ = text;
  }
  Report("stream fault: " + text);
}

void BrotherSimulator::Answer(const StatusBlocks& blocks, const std::string& moment) {
  for (BrotherState state : blocks) link_.Send(BrotherStatusBlock(state));
  Report("status " + moment + ": " + StatusBlocksName(blocks));
}

void BrotherSimulator::Report(const std::string& line) {
  std::function<void(const std::string&)> observer;
  {
    std::lock_guard lock(mutex_);
    // The observer is copied under the lock and called outside it, so it may use the accessors or
    // SetObserver without a deadlock.
    observer = observer_;
  }
  if (observer) observer(line);
}

// For "ready,jam" the first comma is at 5, giving "ready"; start becomes 6, no comma follows, and
// "jam" ends the list. An empty name, as after the comma in "ready,", is unknown and fails, and so
// does "silent" among other names. On false, blocks may hold the names read before the bad one.
bool ParseStatusBlocks(const std::string& text, StatusBlocks* blocks) {
  blocks->clear();
  if (text == "silent") return true;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    bool known = false;
    for (const StateName& entry : kStateNames)
      if (name == entry.name) {
        blocks->push_back(entry.state);
        known = true;
      }
    if (!known) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Gives text that ParseStatusBlocks reads back to the same list: Ready and Jam become "ready,jam",
// no blocks "silent".
std::string StatusBlocksName(const StatusBlocks& blocks) {
  if (blocks.empty()) return "silent";
  std::string text;
  for (BrotherState state : blocks)
    for (const StateName& entry : kStateNames)
      if (entry.state == state) text += (text.empty() ? "" : ",") + std::string(entry.name);
  return text;
}

} // namespace quillory::sim
