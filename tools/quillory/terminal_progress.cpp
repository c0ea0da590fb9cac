#include "tools/quillory/terminal_progress.h"

#include "platform/progress.h"

#include <unistd.h>

#include <cstdio>

namespace quillory::cli {

namespace {

constexpr int kWidth = 40;
int g_page = 0;
int g_shown = -1;
double g_fraction = 0;
bool g_inPage = false;
bool g_waiting = false; // a status text stands where the bar was

void Draw(double fraction) {
  g_fraction = fraction;
  int filled = static_cast<int>(fraction * kWidth);
  if (filled == g_shown || g_waiting) return;
  g_shown = filled;
  std::fprintf(stderr, "\rSending page %d [", g_page);
  for (int i = 0; i < kWidth; ++i) std::fputc(i < filled ? '#' : ' ', stderr);
  std::fprintf(stderr, "] %3d%%", static_cast<int>(fraction * 100));
  std::fflush(stderr);
}

void Begin(void*) {
  ++g_page;
  g_inPage = true;
  g_shown = -1;
  Draw(0);
}
void Update(void*, double fraction) { Draw(fraction); }
void End(void*) {
  g_waiting = false;
  Draw(1);
  g_inPage = false;
  std::fputc('\n', stderr);
}

// The line is rewritten in place ("\r", then erase to its end): the wait's
// text replaces the bar, and the bar comes back when the printer takes bytes.
void Status(void*, const char* text) {
  std::fputs("\r\x1b[K", stderr);
  g_waiting = text != nullptr;
  if (g_waiting) {
    if (g_inPage) std::fprintf(stderr, "Sending page %d: ", g_page);
    std::fputs(text, stderr);
  } else if (g_inPage) {
    g_shown = -1;
    Draw(g_fraction);
  }
  std::fflush(stderr);
}

} // namespace

void InstallTerminalProgress() {
  if (!isatty(STDERR_FILENO)) return;
  static const QyProgressHook hook{&Begin, &Update, &End, nullptr, &Status};
  qySetProgressHook(&hook);
}

} // namespace quillory::cli
