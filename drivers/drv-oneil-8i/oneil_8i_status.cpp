#include "drivers/drv-oneil-8i/oneil_8i_status.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/retrying_write.h"

#include <string>

namespace quillory::oneil8i {

namespace {

constexpr std::string_view kReplyStart = "{ST!";
// The reply is short: at most this many bytes are read.
constexpr int kReplyLimit = 50;
// How long the printer has to start answering, and how long a reply that
// has started may pause before it counts as complete. A serial or Bluetooth
// link needs some milliseconds before the first byte is back.
constexpr int kFirstByteTimeoutMs = 1000;
constexpr int kRestTimeoutMs = 100;

// The character after the first "key:" in the reply, or 0.
char ValueOf(std::string_view reply, char key) {
  const char pattern[2] = {key, ':'};
  const size_t at = reply.find(std::string_view(pattern, 2));
  if (at == std::string_view::npos || at + 2 >= reply.size()) return 0;
  return reply[at + 2];
}

bool Complete(std::string_view reply) {
  const size_t start = reply.find(kReplyStart);
  return start != std::string_view::npos && reply.find('}', start) != std::string_view::npos;
}

// Reads until the reply is complete, the limit is reached or the printer
// pauses. Returns the first receive's result.
int ReadReply(OutLibHandle port, std::string* reply) {
  unsigned char buffer[kReplyLimit];
  int length = kReplyLimit;
  if (int result = OutLibRcvData(port, buffer, &length, kFirstByteTimeoutMs); result != 0) return result;
  reply->assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
  while (reply->size() < static_cast<size_t>(kReplyLimit) && !Complete(*reply)) {
    length = kReplyLimit - static_cast<int>(reply->size());
    if (OutLibRcvData(port, buffer, &length, kRestTimeoutMs) != 0 || length <= 0) break;
    reply->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
  }
  return 0;
}

} // namespace

bool ParseStatusReply(std::string_view reply, int* status) {
  if (reply.find(kReplyStart) == std::string_view::npos) return false;
  if (ValueOf(reply, 'P') == 'N')
    *status = kPaperOut;
  else if (ValueOf(reply, 'J') == 'J')
    *status = kPaperJam;
  else if (const char s = ValueOf(reply, 'S'); s == 'K')
    *status = kCancelled;
  else if (s == 'T')
    *status = kTimedOut;
  else
    *status = kReady;
  return true;
}

int QueryStatus(OutLibHandle port, int* status) {
  WriteOnce(port, kStatusQuery); // a query that did not go out shows as no reply
  std::string reply;
  if (ReadReply(port, &reply) != 0) return PRN_ERR_NO_REPLY;
  return ParseStatusReply(reply, status) ? PRN_OK : PRN_ERR_DEVICE;
}

} // namespace quillory::oneil8i
