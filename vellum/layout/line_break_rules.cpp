// The line breaking plug-in: ICU's line break iterator, by the Unicode line
// breaking rules.
#include "vellum/layout/line_break_rules.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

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

extern "C" __attribute__((visibility("default"))) long QyLineBreaks(const char16_t* text, size_t length,
                                                                    size_t* breaks, size_t capacity) {
  if (!text || !breaks || length > INT32_MAX) return -1;
  icu::BreakIterator* iterator = LineIterator();
  if (!iterator) return -1;
  const icu::UnicodeString alias(false, text, static_cast<int32_t>(length));
  iterator->setText(alias);
  long count = 0;
  for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
    if (static_cast<size_t>(count) >= capacity) {
      count = -1;
      break;
    }
    breaks[count++] = static_cast<size_t>(at);
  }
  // The iterator keeps no reference past this call.
  iterator->setText(icu::UnicodeString());
  return count;
}
