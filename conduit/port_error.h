#pragma once
// Failures of a port in words: each transport records why it failed (which
// host and port, device or command, and the system's reason) where the
// failure arises, so that a host can show it beside the result code.
#include <string>

namespace quillory::conduit {

// The reasons of a job that did not get through whole.
inline constexpr char kClosedBeforeWholeJob[] = "the printer closed the connection before taking the whole job";
inline constexpr char kHungUpBeforeWholeJob[] = "the line hung up before the printer took the whole job";

// Records text as the reason of the failure and returns code; `kind` says
// what kind of failure it was (QY_FAILURE_* of platform/error_detail.h).
int PortFailure(int code, const std::string& text, int kind = 0);

// The system's description of an errno value ("Connection refused").
std::string SystemReason(int error);

} // namespace quillory::conduit
