/*
 * Reads the conversion limits from the platform settings and holds the VersionCheck that sessions
 * share by default. Each limit starts at its built-in default, and a setting that is absent,
 * malformed or out of range leaves it there.
 */
#include "tovaro/core/server_settings.h"

#include "platform/settings.h"

#include <charconv>
#include <string_view>

namespace quillory::tovaro {

namespace {

template <typename Number>
void ReadLimit(const char* key, Number min, Number max, Number* value) {
  char text[64];
  if (qyGetPlatformSetting("conversion", key, nullptr, text, sizeof text) < 0) return;
  // The number may be followed by blanks and a ';' comment.
  std::string_view view(text);
  view = view.substr(0, view.find(';'));
  while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1);
  Number parsed{};
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), parsed);
  // The whole text must be a number: "100 ; few" is cut to "100" and accepted, while "100k" stops
  // at the k and is ignored.
  if (error == std::errc() && end == view.data() + view.size() && parsed >= min && parsed <= max) *value = parsed;
}

} // namespace

ConversionLimits ConversionLimits::FromPlatformSettings() {
  ConversionLimits limits;
  ReadLimit<uint64_t>("max_download_bytes", 0, UINT32_MAX, &limits.maxDownloadBytes);
  ReadLimit<int>("max_download_files", 0, INT16_MAX, &limits.maxDownloadFiles);
  ReadLimit<uint32_t>("max_record_bytes", 5008, UINT32_MAX, &limits.maxRecordBytes);
  return limits;
}

VersionCheck& VersionCheck::Process() {
  // Initialised once, on first use, even if several threads arrive together.
  static VersionCheck check;
  return check;
}

} // namespace quillory::tovaro
