#pragma once
// Asking the O'Neil 8i for its status: the host sends ESC "{ST?}", the
// printer answers with a text such as "{ST!P:Y;J:N;S:R}" in which "P:N"
// means out of paper, "J:J" a paper jam, "S:T" timed out and "S:K" cancelled.
#include "interfaces/outlib.h"

#include <string_view>

namespace quillory::oneil8i {

// Status numbers: result code 99 + n of the driver contract for n > 0.
enum StatusNumber { kReady = 0, kPaperOut = 2, kPaperJam = 3, kTimedOut = 5, kCancelled = 6 };

inline constexpr std::string_view kStatusQuery = "\x1B{ST?}";

// Reads a reply into *status. A reply that does not contain "{ST!" is not a
// status and gives false (*status untouched).
bool ParseStatusReply(std::string_view reply, int* status);

// Sends the query and reads the reply: PRN_OK with *status set,
// PRN_ERR_NO_REPLY when nothing came back, PRN_ERR_DEVICE when what came
// back is not a status reply.
int QueryStatus(OutLibHandle port, int* status);

} // namespace quillory::oneil8i
