#include "vellum/layout/line_breaks.h"

#include "platform/plugin_entry.h"
#include "vellum/layout/line_break_rules.h"

namespace quillory::vellum {

namespace {

// The rules' entry, loaded with the first paragraph of the process and kept.
QyLineBreaksFunction Rules() {
  static const QyLineBreaksFunction entry = LoadPluginEntry<QyLineBreaksFunction>(kLineBreaksLibrary, "QyLineBreaks");
  return entry;
}

} // namespace

std::vector<size_t> LineBreakOpportunities(std::u16string_view text) {
  std::vector<size_t> breaks;
  if (text.empty()) return breaks;
  if (const QyLineBreaksFunction rules = Rules()) {
    breaks.resize(text.size() + 1);
    const long count = rules(text.data(), text.size(), breaks.data(), breaks.size());
    if (count >= 0) {
      breaks.resize(static_cast<size_t>(count));
      if (breaks.empty() || breaks.back() != text.size()) breaks.push_back(text.size());
      return breaks;
    }
    breaks.clear();
  }
  // No rules: after each run of spaces, as a last resort.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u' ' && (i + 1 == text.size() || text[i + 1] != u' ')) breaks.push_back(i + 1);
  if (breaks.empty() || breaks.back() != text.size()) breaks.push_back(text.size());
  return breaks;
}

} // namespace quillory::vellum
