/*
 * Lets code that needs a number ask for it on the terminal, through a hook in the platform layer.
 * The hook returns 1 with the number stored, or 0 with the value untouched when input ends.
 * Questions go to standard error, which keeps them out of redirected output.
 */
#include "tools/quillory/terminal_prompt.h"

#include "platform/prompt.h"
#include "platform/text.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillory::cli {

namespace {

// Asks until the answer is a number in range; an empty answer takes the
// default, the end of input cancels.
int AskNumber(void*, const WCHAR* title, const WCHAR* text, int defaultValue, int minimum, int maximum, int* value) {
  const std::string question = ToUtf8(WideView(text));
  for (;;) {
    std::fprintf(stderr, "%s: %s [%d] ", ToUtf8(WideView(title)).c_str(), question.c_str(), defaultValue);
    std::fflush(stderr);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) {
      std::fputc('\n', stderr);
      return 0;
    }
    std::string answer(line);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
    if (answer.empty()) {
      *value = defaultValue;
      return 1;
    }
    char* end = nullptr;
    long n = std::strtol(answer.c_str(), &end, 10);
    // The whole answer must be digits: "12x" stops at the x and is asked again. The range is
    // checked before narrowing to int.
    if (end && *end == '\0' && n >= minimum && n <= maximum) {
      *value = static_cast<int>(n);
      return 1;
    }
    std::fprintf(stderr, "Give a number from %d to %d.\n", minimum, maximum);
  }
}

} // namespace

void InstallTerminalPrompt() {
  if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) qySetPromptNumberHook(&AskNumber, nullptr);
}

} // namespace quillory::cli
