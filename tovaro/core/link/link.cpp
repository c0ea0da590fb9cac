/*
 * Carries bytes over a transport, as they are until a key is installed and as enciphered records
 * afterwards. Send wraps each call's bytes in one record; Receive serves its caller from the
 * deciphered rest of the last record and calls ReadRecord when that runs out, so reads need not
 * line up with records. Both turn their time-out into one deadline for the whole call, cut short
 * by the end of the session. Failures of the transport and bad records go through Fail, which
 * keeps a text for problem() and returns a link status.
 */
#include "tovaro/core/link/link.h"

#include "tovaro/core/link/record_format.h"
#include "tovaro/core/link/status_codes.h"

#include <algorithm>
#include <cstring>

namespace quillory::tovaro {

namespace {
constexpr size_t kReadPiece = 64 * 1024; // a record's buffer grows by what arrives
}

Link::Link(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {}

Link::~Link() { Close(); }

int Link::Open(std::string_view host, uint16_t port, StatusCallback callback, void* user,
               std::unique_ptr<Link>* link) {
  std::unique_ptr<SocketTransport> transport;
  const int status = SocketTransport::Connect(host, port, callback, user, &transport);
  // On failure *link is left as it was.
  if (status != kNetOk) return LinkStatusFromNet(status);
  *link = std::make_unique<Link>(std::move(transport));
  return kLinkOk;
}

int Link::InstallKey(std::span<const uint8_t> key) {
  cipher_ = BlowfishCipher::ForKey(key);
  if (!cipher_) {
    // ForKey gives null for both causes, so the key is looked at again to word the problem.
    problem_ = key.empty() ? "the key (the password) is empty" : "Blowfish is unavailable (OpenSSL's legacy provider)";
    return kLinkNoRecordMemory;
  }
  return kLinkOk;
}

int Link::Fail(int netStatus, std::string problem) {
  problem_ = std::move(problem);
  return LinkStatusFromNet(netStatus);
}

Deadline Link::Bounded(Deadline deadline) const {
  // Without a session limit the deadline passes unchanged; with one, the earlier moment wins.
  return endOfSession_ ? std::min(deadline, *endOfSession_) : deadline;
}

int Link::Send(std::span<const uint8_t> bytes) {
  if (!transport_) return kLinkNoLink;
  // There is no reason for a send to wait longer than a receive would.
  const Deadline deadline = Bounded(DeadlineIn(std::max(readTimeoutTenths_, kShortestReadTimeoutTenths)));
  if (!cipher_) {
    if (const int status = transport_->Send(bytes, deadline); status != kNetOk)
      return Fail(status, "sending to the peer failed");
    return kLinkOk;
  }
  const uint64_t cipherLength = CipherLengthFor(bytes.size());
  // Both lengths travel as 32-bit numbers, so this check must come before the casts below.
  if (cipherLength > UINT32_MAX) return kLinkNoRecordMemory;
  // Zero-filled, which supplies the padding: 5 bytes give a cipher length of 8 and a record of 18
  // bytes, 16 give 24 and 34, and an empty send still makes one block, 18 bytes in all.
  std::vector<uint8_t> record(kRecordHeaderSize + cipherLength, 0);
  const auto header = EncodeRecordHeader({static_cast<uint32_t>(cipherLength), static_cast<uint32_t>(bytes.size())});
  std::copy(header.begin(), header.end(), record.begin());
  if (!bytes.empty()) std::memcpy(record.data() + kRecordHeaderSize, bytes.data(), bytes.size());
  // Only the part after the header is enciphered, since the receiver must read the lengths before
  // it can decipher.
  if (!cipher_->Encipher(std::span(record).subspan(kRecordHeaderSize))) return kLinkNoRecordMemory;
  if (const int status = transport_->Send(record, deadline); status != kNetOk)
    return Fail(status, "sending to the peer failed");
  return kLinkOk;
}

int Link::ReadRecord(Deadline deadline) {
  std::array<uint8_t, kRecordHeaderSize> head{};
  if (transport_->Receive(head, deadline) != kNetOk)
    return Fail(kNetReceiveShort, "no record header arrived in time (time-out or connection closed)");
  const RecordHeader header = DecodeRecordHeader(head);
  // Checked before any buffer is sized: the cipher works on whole blocks, and the plain length
  // must not exceed what was deciphered.
  switch (CheckRecordHeader(header, largestRecord_)) {
  case RecordProblem::None: break;
  case RecordProblem::CipherNotWholeBlocks:
    return Fail(kNetReceiveShort, "a record's cipher length " + std::to_string(header.cipherLength) +
                                      " is not a whole number of blocks");
  case RecordProblem::PlainLongerThanCipher:
    return Fail(kNetReceiveShort, "a record's plain length " + std::to_string(header.plainLength) +
                                      " exceeds its cipher length " + std::to_string(header.cipherLength));
  case RecordProblem::TooLarge:
    return Fail(kNetReceiveShort, "a record announces " + std::to_string(header.cipherLength) +
                                      " bytes, more than the limit of " + std::to_string(largestRecord_));
  }
  // The buffer grows as the bytes arrive: an announced length costs nothing
  // until the peer really sends that much.
  received_.clear();
  readAt_ = 0;
  // A cipher length of 200000 is read in three pieces of 65536 bytes and one of 3392, all under
  // the same deadline.
  while (received_.size() < header.cipherLength) {
    const size_t piece = std::min(kReadPiece, header.cipherLength - received_.size());
    const size_t at = received_.size();
    received_.resize(at + piece);
    if (transport_->Receive(std::span(received_).subspan(at), deadline) != kNetOk) {
      // Dropped so that Receive never hands out bytes that are still enciphered; with readAt_ at 0
      // the buffer counts as used up.
      received_.clear();
      return Fail(kNetReceiveShort, "a record ended early (time-out or connection closed)");
    }
  }
  if (!cipher_->Decipher(received_)) {
    received_.clear();
    return Fail(kNetReceiveShort, "a record could not be deciphered");
  }
  // Cuts off the padding. The header check made sure this can only shrink the buffer.
  received_.resize(header.plainLength);
  return kLinkOk;
}

int Link::Receive(std::span<uint8_t> into, int timeoutTenths) {
  if (!transport_) return kLinkNoLink;
  const Deadline deadline = Bounded(DeadlineIn(std::max(timeoutTenths, kShortestReadTimeoutTenths)));
  if (!cipher_) {
    if (transport_->Receive(into, deadline) != kNetOk)
      return Fail(kNetReceiveShort, "fewer bytes arrived than expected (time-out or connection closed)");
    return kLinkOk;
  }
  while (!into.empty()) {
    // Nothing unread is left. The loop tests again after reading, because a record may have a
    // plain length of 0 and then another one is needed.
    if (readAt_ == received_.size()) {
      if (const int status = ReadRecord(deadline); status != kLinkOk) return status;
      continue;
    }
    // Takes what both sides allow: with 3 bytes unread and 10 wanted, 3 are copied and the other 7
    // come from the next record. What was copied stays in the caller's buffer if that record
    // fails.
    const size_t n = std::min(into.size(), received_.size() - readAt_);
    std::memcpy(into.data(), received_.data() + readAt_, n);
    readAt_ += n;
    into = into.subspan(n);
  }
  return kLinkOk;
}

void Link::Close() {
  if (transport_) transport_->Close();
}

} // namespace quillory::tovaro
