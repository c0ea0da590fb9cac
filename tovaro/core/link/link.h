#pragma once
// A conversion link: one TCP connection to or from a conversion server. Once
// a key is installed every byte in both directions travels in enciphered
// records (record_format.h); a read may span records, and a record may carry
// several messages or part of one. Results are link statuses.
#include "tovaro/core/link/blowfish.h"
#include "tovaro/core/link/socket_transport.h"
#include "tovaro/core/link/transport.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro {

constexpr int kDefaultReadTimeoutTenths = 400;
constexpr int kShortestReadTimeoutTenths = 10;
constexpr uint32_t kDefaultLargestRecord = 16u << 20;

class Link {
public:
  explicit Link(std::unique_ptr<Transport> transport);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Resolves the host and connects (see SocketTransport::Connect).
  static int Open(std::string_view host, uint16_t port, StatusCallback callback, void* user,
                  std::unique_ptr<Link>* link);

  // From now on every byte travels enciphered under the key.
  int InstallKey(std::span<const uint8_t> key);
  bool enciphering() const { return cipher_ != nullptr; }

  // Sends the bytes as one record (as they are before a key is installed).
  int Send(std::span<const uint8_t> bytes);
  // Fills `into` within timeoutTenths tenths of a second (at least 1 s) for
  // the whole call, however many records it takes.
  int Receive(std::span<uint8_t> into, int timeoutTenths);
  // Receive with the link's read time-out.
  int Receive(std::span<uint8_t> into) { return Receive(into, readTimeoutTenths_); }
  void Close();

  int readTimeoutTenths() const { return readTimeoutTenths_; }
  void SetReadTimeout(int tenths) { readTimeoutTenths_ = tenths; }
  // Records announcing more cipher bytes than this are refused.
  void SetLargestRecord(uint32_t cipherBytes) { largestRecord_ = cipherBytes; }
  // No send or receive goes on past this moment (a server's session limit).
  void SetEndOfSession(Deadline end) { endOfSession_ = end; }

  // What went wrong last, in words for a log or a terminal ("" if nothing).
  const std::string& problem() const { return problem_; }

private:
  int Fail(int netStatus, std::string problem);
  Deadline Bounded(Deadline deadline) const;
  int ReadRecord(Deadline deadline);

  std::unique_ptr<Transport> transport_;
  std::unique_ptr<BlowfishCipher> cipher_;
  std::vector<uint8_t> received_; // the unread rest of the last record
  size_t readAt_ = 0;
  int readTimeoutTenths_ = kDefaultReadTimeoutTenths;
  uint32_t largestRecord_ = kDefaultLargestRecord;
  std::optional<Deadline> endOfSession_;
  std::string problem_;
};

} // namespace quillory::tovaro
