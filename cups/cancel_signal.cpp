/*
 * Turns SIGTERM into a process-wide flag: the handler just stores 1, callers poll it through a
 * read-only pointer, and nothing here clears it.
 */
#include "cups/cancel_signal.h"

namespace quillory::cups {

namespace {

volatile std::sig_atomic_t g_cancelled = 0;

void OnTerminate(int) { g_cancelled = 1; }

} // namespace

void CatchCancel() {
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
}

const volatile std::sig_atomic_t* CancelFlag() { return &g_cancelled; }

} // namespace quillory::cups
