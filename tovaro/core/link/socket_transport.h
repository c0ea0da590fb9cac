#pragma once
// The socket transport of the conversion link: host resolution, the connect
// loop with its attempts and status texts, and sends and receives bounded by
// deadlines. Statuses are transport statuses (NetStatus).
#include "conduit/unique_fd.h"
#include "tovaro/core/link/transport.h"

#include <netinet/in.h>

#include <memory>
#include <string>
#include <string_view>

namespace quillory::tovaro {

// Told about connection progress: code 1 with "Connect attempt [n]...",
// "Connected!" or "Failed to connect". Answers nonzero to go on, 0 to cancel.
using StatusCallback = int (*)(int code, const char16_t* text, void* user);

constexpr int kConnectAttempts = 30;
constexpr uint32_t kConnectRetryWaitMs = 500;

// Text of digits and dots with exactly three dots is an IPv4 address; any
// other text is a name looked up in the resolver, whose first IPv4 address is
// taken. kNetOk or kNetHostNotResolved.
int ResolveHost(std::string_view host, in_addr* address);

class SocketTransport final : public Transport {
public:
  // Takes a connected socket (the server's accepted connections).
  explicit SocketTransport(conduit::UniqueFd socket);

  // Resolves the host and connects within kConnectAttempts attempts, telling
  // the callback (which may be null) each attempt. kNetOk and the transport,
  // or the transport status of the failure.
  static int Connect(std::string_view host, uint16_t port, StatusCallback callback, void* user,
                     std::unique_ptr<SocketTransport>* connected);

  int Send(std::span<const uint8_t> bytes, Deadline deadline) override;
  int Receive(std::span<uint8_t> into, Deadline deadline) override;
  void Close() override;
  int fd() const { return socket_.get(); }

private:
  conduit::UniqueFd socket_;
};

} // namespace quillory::tovaro
