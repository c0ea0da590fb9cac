#include "tools/quillory/terminal_progress.h"

#include "platform/progress.h"

#include <unistd.h>

#include <cstdio>

namespace quillory::cli {

namespace {

constexpr int kWidth = 40;
int g_page = 0;
int g_shown = -1;

void Draw(double fraction) {
  int filled = static_cast<int>(fraction * kWidth);
  if (filled == g_shown) return;
  g_shown = filled;
  std::fprintf(stderr, "\rSending page %d [", g_page);
  for (int i = 0; i < kWidth; ++i) std::fputc(i < filled ? '#' : ' ', stderr);
  std::fprintf(stderr, "] %3d%%", static_cast<int>(fraction * 100));
  std::fflush(stderr);
}

void Begin(void*) {
  ++g_page;
  g_shown = -1;
  Draw(0);
}
void Update(void*, double fraction) { Draw(fraction); }
void End(void*) {
  Draw(1);
  std::fputc('\n', stderr);
}

} // namespace

void InstallTerminalProgress() {
  if (!isatty(STDERR_FILENO)) return;
  static const QyProgressHook hook{&Begin, &Update, &End, nullptr};
  qySetProgressHook(&hook);
}

} // namespace quillory::cli
