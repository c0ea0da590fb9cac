/*
 * Turns store files into lines and fields and back, and replaces files as a whole. When reading,
 * ReadStoreLines loads the bytes and SplitStoreLines makes UTF-16 lines of them, ready for
 * ParseStoreLine and StoreNumber. When writing, FormatStoreLine builds a line, WriteStoreFile
 * checks and encodes the lines, and ReplaceFileAtomically puts the bytes on disk. The functions
 * share no state; the quoting rules and the line limit must stay the same on both sides.
 */
#include "tovaro/core/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quillory::tovaro {

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kReturn = u'\r';

// Reads errno, so call it directly after the failed call, before anything else can change it.
std::string Why(const std::filesystem::path& file, const char* doing) {
  return file.string() + ": " + doing + ": " + std::strerror(errno);
}

} // namespace

// The result has count entries whatever the line holds. For example, "a""b","c" with a count of 3
// gives a"b, then c, then an empty field.
std::vector<std::u16string> ParseStoreLine(std::u16string_view line, size_t count) {
  std::vector<std::u16string> fields(count);
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    if (at >= line.size() || line[at] != kQuote) break;
    ++at;
    std::u16string& field = fields[i];
    bool more = false; // a comma ended the field: another may follow
    for (;;) {
      if (at >= line.size()) break; // never closed: the field runs to the end of the line
      const char16_t c = line[at];
      if (c != kQuote) {
        field.push_back(c);
        ++at;
        continue;
      }
      // A quote that is the last character of the text is treated as if a line feed followed, so
      // it closes the field.
      const char16_t next = at + 1 < line.size() ? line[at + 1] : kLineFeed;
      if (next == kQuote) {
        field.push_back(kQuote);
        at += 2;
      } else if (next == u',') {
        // Steps over the quote and the comma to where the next opening quote must be; anything
        // else there ends the parsing.
        at += 2;
        more = true;
        break;
      } else if (next == kReturn || next == kLineFeed) {
        break;
      } else {
        // A single quote before any other character is kept as text: "a"b" gives a"b.
        field.push_back(kQuote);
        ++at;
      }
    }
    if (!more) {
      // An unclosed field does not keep the line's end.
      if (at >= line.size()) {
        // A closed field leaves at on its closing quote, so only an unclosed one gets here. The
        // line feed goes first because it stands after the carriage return.
        if (!field.empty() && field.back() == kLineFeed) field.pop_back();
        if (!field.empty() && field.back() == kReturn) field.pop_back();
      }
      break;
    }
  }
  return fields;
}

std::vector<std::u16string> SplitStoreLines(std::string_view bytes) {
  std::vector<std::u16string> lines;
  std::u16string line;
  bool dropping = false; // past the longest line: skip to its line feed
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    // The low byte comes first whatever the host's byte order. The casts to uint8_t stop bytes
    // from 0x80 up from being sign-extended into the other half.
    const auto c = static_cast<char16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
    if (dropping) {
      if (c == kLineFeed) dropping = false;
      continue;
    }
    line.push_back(c);
    // A line of 600 characters is stored as its first 511, without a line feed, and the rest is
    // skipped. If character 511 is itself the line feed, nothing is dropped.
    if (c == kLineFeed || line.size() == kLongestStoreLine) {
      dropping = c != kLineFeed;
      lines.push_back(std::move(line));
      line.clear();
    }
  }
  // The last line counts even without a line feed.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::u16string> ReadStoreLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The caller cannot tell this result from that of an empty file.
  if (!in) return {};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return SplitStoreLines(bytes);
}

std::u16string FormatStoreLine(const std::vector<std::u16string>& fields) {
  std::u16string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back(u',');
    line.push_back(kQuote);
    for (char16_t c : fields[i]) {
      // Doubling is the only escape: a"b is written as "a""b".
      if (c == kQuote) line.push_back(kQuote);
      line.push_back(c);
    }
    line.push_back(kQuote);
  }
  line.push_back(kLineFeed);
  return line;
}

int32_t StoreNumber(std::u16string_view field) {
  size_t at = 0;
  while (at < field.size() && (field[at] == u' ' || (field[at] >= u'\t' && field[at] <= u'\r'))) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == u'+' || field[at] == u'-')) negative = field[at++] == u'-';
  int64_t value = 0;
  for (; at < field.size() && field[at] >= u'0' && field[at] <= u'9'; ++at) {
    value = value * 10 + (field[at] - u'0');
    // Holding the value at 2147483648 keeps the multiplication within 64 bits however many digits
    // follow. It is one above INT32_MAX so that -2147483648 still comes out exactly.
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

std::string ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  const std::filesystem::path folder = file.parent_path();
  // The copy is made in the same folder because a rename cannot cross file systems.
  std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC); // mode 0600
  if (fd < 0) return Why(pattern, "cannot create a new copy");
  std::string problem;
  // A write may take only part of the data, so the loop goes on with what is left; an interrupted
  // write is tried again.
  for (std::string_view left = bytes; !left.empty() && problem.empty();) {
    const ssize_t n = ::write(fd, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) problem = Why(pattern, "cannot write");
    else left.remove_prefix(static_cast<size_t>(n));
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  if (problem.empty() && ::fsync(fd) != 0) problem = Why(pattern, "cannot write");
  // Runs after an earlier failure too, so the descriptor is released, but the first problem keeps
  // its text.
  if (::close(fd) != 0 && problem.empty()) problem = Why(pattern, "cannot write");
  if (problem.empty() && ::rename(pattern.c_str(), file.c_str()) != 0) problem = Why(file, "cannot be replaced");
  if (!problem.empty()) {
    ::unlink(pattern.c_str());
    return problem;
  }
  // The rename itself lasts only once the folder is written.
  if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return "";
}

std::string WriteStoreFile(const std::filesystem::path& file, const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Checked before anything is written, so one refused line leaves the old file as it was.
    // SplitStoreLines would cut such a line when reading it back.
    if (lines[i].size() > kLongestStoreLine)
      return file.string() + ": record " + std::to_string(i + 1) + " would be a line of " +
             std::to_string(lines[i].size()) + " characters, more than the " + std::to_string(kLongestStoreLine) +
             " a line may hold";
    for (char16_t c : lines[i]) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
  }
  return ReplaceFileAtomically(file, bytes);
}

int CompareNames(std::u16string_view a, std::u16string_view b) {
  UErrorCode error = U_ZERO_ERROR;
  const int order = u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                                     reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()),
                                     U_FOLD_CASE_DEFAULT, &error);
  if (U_SUCCESS(error)) return order;
  // If the case-folding comparison fails, the order falls back to one that does regard case.
  return a.compare(b);
}

} // namespace quillory::tovaro
