#pragma once
// What every `quillory simulate NAME` command does around its printer: say
// where the printer waits for a driver, and keep it running until the user
// interrupts it or it has seen what it was asked to.
#include <functional>
#include <string>

namespace quillory::sim {

// Prints, as the first line of output, the pseudo-terminal or the loopback
// port on which `printer` ("Brother MW140") waits, and how to point the
// driver at it.
void AnnounceLine(const char* printer, bool pseudoTerminal, const std::string& devicePath, int port);

// Returns once SIGINT or SIGTERM arrives or done() gives true (asked every
// 50 ms); the signals' earlier handling is put back afterwards.
void WaitUntilDone(const std::function<bool()>& done);

} // namespace quillory::sim
