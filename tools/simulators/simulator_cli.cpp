/*
 * Prints where a simulated printer waits, then blocks the caller until a signal or the caller's
 * own condition ends the run. The signal handler does no more than set a flag, which the waiting
 * loop polls.
 */
#include "tools/simulators/simulator_cli.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace quillory::sim {

namespace {

volatile sig_atomic_t gInterrupted = 0;

void OnSignal(int) { gInterrupted = 1; }

} // namespace

void AnnounceLine(const char* printer, bool pseudoTerminal, const std::string& devicePath, int port) {
  if (pseudoTerminal)
    std::printf("%s on %s (configure a serial port type and map its COM port to this device)\n", printer,
                devicePath.c_str());
  else
    std::printf("%s listening on 127.0.0.1:%d (configure port type 2 with this address)\n", printer, port);
  // Output to a pipe is block-buffered, so without the flush a script would not see the line while
  // the simulator runs.
  std::fflush(stdout);
}

void WaitUntilDone(const std::function<bool()>& done) {
  struct sigaction action{};
  action.sa_handler = OnSignal;
  struct sigaction oldInt{}, oldTerm{};
  sigaction(SIGINT, &action, &oldInt);
  sigaction(SIGTERM, &action, &oldTerm);
  // Reset on each call, or an interrupt that ended an earlier wait would end this one at once.
  gInterrupted = 0;
  while (!gInterrupted && !done()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
}

} // namespace quillory::sim
