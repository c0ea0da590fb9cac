#include "vellum/layout/line_breaks.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace quillory::vellum {

namespace {

// Making a line iterator loads ICU's rules: one per thread, kept.
icu::BreakIterator* LineIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return iterator.get();
}

} // namespace

std::vector<size_t> LineBreakOpportunities(std::u16string_view text) {
  std::vector<size_t> breaks;
  if (text.empty()) return breaks;
  icu::BreakIterator* iterator = LineIterator();
  if (!iterator) { // no rules: after each run of spaces, as a last resort
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == u' ' && (i + 1 == text.size() || text[i + 1] != u' ')) breaks.push_back(i + 1);
    if (breaks.empty() || breaks.back() != text.size()) breaks.push_back(text.size());
    return breaks;
  }
  const icu::UnicodeString alias(false, text.data(), static_cast<int32_t>(text.size()));
  iterator->setText(alias);
  for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next())
    breaks.push_back(static_cast<size_t>(at));
  // The iterator keeps no reference past this call.
  iterator->setText(icu::UnicodeString());
  if (breaks.empty() || breaks.back() != text.size()) breaks.push_back(text.size());
  return breaks;
}

} // namespace quillory::vellum
