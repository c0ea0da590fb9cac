#pragma once
// What a failed print's result code means, in words a user can act on.
#include <string>

namespace quillory::setup {

// The meaning of a result code of the print manager and its drivers
// ("the printer is out of paper").
std::string MeaningOfResult(int result);

// Why the last call failed: the reason the port library or the platform
// recorded (host and port, device, spooler command and the system's reason)
// when there is one, otherwise the code's meaning; always ending with the
// code itself, "(result 7)", for support.
std::string DescribeFailure(int result);

// Forgets any recorded reason, before a new step whose failure is to be told.
void ForgetFailureReason();

} // namespace quillory::setup
