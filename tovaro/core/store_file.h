#pragma once
// The text files the account and user stores keep: UTF-16LE, one record a
// line ending in a line feed, every field in double quotes and separated by
// commas. A quote inside a value is written as two quotes, which the reader
// takes as one.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro {

// The longest line, in characters, its line feed included.
inline constexpr size_t kLongestStoreLine = 511;

// The fields of one line, `count` of them; fields the line does not hold
// are empty. A line that does not begin with a quote holds none.
std::vector<std::u16string> ParseStoreLine(std::u16string_view line, size_t count);

// Every line of a store file's bytes, line feeds kept. A line longer than
// kLongestStoreLine is cut there, and the rest of it up to its line feed is
// dropped, so one line never becomes two records. An odd last byte is
// dropped.
std::vector<std::u16string> SplitStoreLines(std::string_view bytes);

// Every line of the file; a file that cannot be read holds none.
std::vector<std::u16string> ReadStoreLines(const std::filesystem::path& file);

// One line of quoted fields, line feed included.
std::u16string FormatStoreLine(const std::vector<std::u16string>& fields);

// A decimal field as a number: blanks, a sign and digits; no digits give 0,
// and a number too large for 32 bits is held at the nearest end.
int32_t StoreNumber(std::u16string_view field);

// Writes the lines as UTF-16LE into a new file beside `file` (mode 0600)
// and renames it over `file`, so a crash or a full disk leaves the old file
// whole. A line longer than kLongestStoreLine is refused. Returns "" or what
// went wrong, naming the file.
std::string WriteStoreFile(const std::filesystem::path& file, const std::vector<std::u16string>& lines);

// Writes bytes the same way: a new file beside `file`, then renamed over it.
std::string ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Names compared without regard to case: <0, 0, >0.
int CompareNames(std::u16string_view a, std::u16string_view b);

} // namespace quillory::tovaro
