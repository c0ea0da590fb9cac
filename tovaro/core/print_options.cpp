/*
 * Loads and saves print options as values in the registry and packs them into the flag bytes of
 * PrintPrefsType. Flags are stored as the text "1" or "0", which GetProfileInt parses back into a
 * number. The value names in a Load function and its Save partner must match exactly, or a saved
 * choice is not found and the default returns. The two Prefs functions work on the options they
 * are given and do not touch the registry.
 */
#include "tovaro/core/print_options.h"

#include "platform/com/registry.h"

#include <charconv>
#include <string>

namespace quillory::tovaro {
namespace {

constexpr char kSection[] = "Corvale Software Tovaro";
// The section is appended directly, so the closing backslash is what separates the two.
constexpr char kProfileKey[] = "HKEY_CURRENT_USER\\Software\\Local AppWizard-Generated Applications\\Tovaro\\";

bool GetFlag(const char* key, bool fallback) { return GetProfileInt(kSection, key, fallback ? 1 : 0) != 0; }

} // namespace

int GetProfileInt(const char* section, const char* key, int fallback) {
  const std::string path = std::string(kProfileKey) + section;
  char text[32];
  int length = 0;
  if (qyRegGetValue(path.c_str(), key, text, sizeof text, &length) != S_OK) return fallback;
  int value = 0;
  auto [end, error] = std::from_chars(text, text + length, value);
  // The whole text must be a number: "12x" stops at the 'x', while an empty text, a leading space
  // or '+', or a value too large for int gives an error, and each of these returns the fallback.
  // The length must not count a closing zero, or end would never reach it.
  return error == std::errc() && end == text + length ? value : fallback;
}

bool WriteProfileInt(const char* section, const char* key, int value) {
  const std::string path = std::string(kProfileKey) + section;
  const std::string text = std::to_string(value);
  // The operation holds bare pointers into path and text, so both strings have to outlive the
  // qyRegApply call.
  const QyRegOp op{QY_REG_SET_VALUE, path.c_str(), key, text.c_str()};
  return qyRegApply(&op, 1) == S_OK;
}

SpreadsheetOptions LoadSpreadsheetOptions() {
  SpreadsheetOptions options;
  // The struct's own initial value is passed as the fallback, so a default is changed in the
  // header and nowhere else.
  options.pageHeader = GetFlag("SS Print Page Header", options.pageHeader);
  options.gridlines = GetFlag("SS Print Gridlines", options.gridlines);
  options.landscape = GetFlag("SS Print Landscape", options.landscape);
  return options;
}

DocumentOptions LoadDocumentOptions() {
  DocumentOptions options;
  options.fileName = GetFlag("Doc Print File Name", options.fileName);
  options.pageNumbers = GetFlag("Doc Print Page Numbers", options.pageNumbers);
  return options;
}

bool SaveSpreadsheetOptions(const SpreadsheetOptions& options) {
  const std::string path = std::string(kProfileKey) + kSection;
  const QyRegOp ops[] = {
      {QY_REG_SET_VALUE, path.c_str(), "SS Print Page Header", options.pageHeader ? "1" : "0"},
      {QY_REG_SET_VALUE, path.c_str(), "SS Print Gridlines", options.gridlines ? "1" : "0"},
      {QY_REG_SET_VALUE, path.c_str(), "SS Print Landscape", options.landscape ? "1" : "0"}};
  // The count has to match the array: an option added above without raising it would not be
  // written.
  return qyRegApply(ops, 3) == S_OK;
}

bool SaveDocumentOptions(const DocumentOptions& options) {
  const std::string path = std::string(kProfileKey) + kSection;
  const QyRegOp ops[] = {
      {QY_REG_SET_VALUE, path.c_str(), "Doc Print File Name", options.fileName ? "1" : "0"},
      {QY_REG_SET_VALUE, path.c_str(), "Doc Print Page Numbers", options.pageNumbers ? "1" : "0"}};
  return qyRegApply(ops, 2) == S_OK;
}

PrintPrefsType SpreadsheetPrefs(const SpreadsheetOptions& options) {
  PrintPrefsType prefs{};
  // The same byte has another meaning in DocumentPrefs: byte 0 is the file name there, and byte 1,
  // left at 0 here, the page numbers. The two results are not interchangeable.
  prefs.flags[0] = options.pageHeader ? 1 : 0;
  prefs.flags[2] = options.gridlines ? 1 : 0;
  prefs.flags[3] = options.landscape ? 1 : 0;
  return prefs;
}

PrintPrefsType DocumentPrefs(const DocumentOptions& options) {
  PrintPrefsType prefs{};
  prefs.flags[0] = options.fileName ? 1 : 0;
  prefs.flags[1] = options.pageNumbers ? 1 : 0;
  return prefs;
}

} // namespace quillory::tovaro
