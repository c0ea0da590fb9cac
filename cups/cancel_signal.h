#pragma once
// SIGTERM, with which the scheduler cancels a job: noted instead of ending
// the process, so a program can stop where it is clean to stop.
#include <csignal>

namespace quillory::cups {

// From now on SIGTERM sets the flag (system calls it interrupts go on).
void CatchCancel();
// Non-zero once SIGTERM arrived.
const volatile std::sig_atomic_t* CancelFlag();

} // namespace quillory::cups
