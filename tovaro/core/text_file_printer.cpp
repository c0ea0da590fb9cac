/*
 * Prints a text file as a report, one text per line. PrintTextFile resolves the path, opens the
 * file, begins a job and feeds blocks to a TextLineSplitter, whose finished lines are converted to
 * UTF-16 and added. The splitter keeps its state between blocks, so a line or a two-byte break may
 * span two reads; Finish must follow the last Feed to get the remaining text.
 */
#include "tovaro/core/text_file_printer.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "tovaro/core/formwork_binding.h"

#include <array>
#include <cstdio>
#include <memory>
#include <utility>

namespace quillory::tovaro {
namespace {

constexpr size_t kBlockSize = 5000;

bool IsBreak(char c) { return c == '\n' || c == '\r' || c == '\a'; }

std::string HostPathOf(const std::string& path) {
  std::array<char, 4096> buffer{};
  int n = qyResolvePath(path.c_str(), buffer.data(), static_cast<int>(buffer.size()));
  // An empty string means failure, which PrintTextFile treats like a file that cannot be opened.
  return n < 0 ? std::string() : std::string(buffer.data(), static_cast<size_t>(n));
}

void AddLine(FormworkReport* report, std::string_view line) {
  const std::u16string wide = FromCodePage(line);
  formwork::AddText(report, wide.c_str());
}

} // namespace

std::vector<std::string> TextLineSplitter::Feed(std::string_view block) {
  std::vector<std::string> lines;
  for (char c : block) {
    // Both "a\r\nb" and "a\n\nb" give a and b; "a\n\n\nb" gives an empty line between them, since
    // the third byte starts a new break.
    if (afterBreak_) {
      afterBreak_ = false;
      if (c == '\r' || c == '\n') continue; // the second byte of a break
    }
    if (IsBreak(c)) {
      lines.push_back(std::move(pending_));
      pending_.clear();
      afterBreak_ = true;
    } else {
      pending_ += c;
    }
  }
  return lines;
}

std::string TextLineSplitter::Finish() {
  afterBreak_ = false;
  return std::exchange(pending_, std::string());
}

void PrintTextFile(const std::string& path) {
  const std::string host = HostPathOf(path);
  std::unique_ptr<FILE, int (*)(FILE*)> file(host.empty() ? nullptr : std::fopen(host.c_str(), "rb"), &std::fclose);
  if (!file) return;
  ReportJob job;
  if (!job.Begin(u"Lettrin")) return;
  TextLineSplitter splitter;
  std::array<char, kBlockSize> block;
  size_t n = 0;
  while ((n = std::fread(block.data(), 1, block.size(), file.get())) > 0)
    for (const std::string& line : splitter.Feed({block.data(), n})) AddLine(job.report(), line);
  // Added even when empty, so a file that ends in a break gets a final empty text.
  AddLine(job.report(), splitter.Finish());
  job.End();
}

} // namespace quillory::tovaro
