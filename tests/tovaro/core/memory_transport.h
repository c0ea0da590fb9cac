#pragma once
// A transport over bytes in memory, and records sealed the way a peer writes
// them: parsers of the conversion link are driven with them without sockets.
#include "tovaro/core/link/blowfish.h"
#include "tovaro/core/link/record_format.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/link/transport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace quillory::test {

class MemoryTransport final : public tovaro::Transport {
public:
  explicit MemoryTransport(std::vector<uint8_t> incoming) : incoming_(std::move(incoming)) {}
  int Send(std::span<const uint8_t> bytes, tovaro::Deadline) override {
    sent_.insert(sent_.end(), bytes.begin(), bytes.end());
    return tovaro::kNetOk;
  }
  int Receive(std::span<uint8_t> into, tovaro::Deadline) override {
    if (into.size() > incoming_.size() - at_) {
      at_ = incoming_.size();
      return tovaro::kNetReceiveShort;
    }
    if (!into.empty()) std::memcpy(into.data(), incoming_.data() + at_, into.size());
    at_ += into.size();
    return tovaro::kNetOk;
  }
  void Close() override {}
  const std::vector<uint8_t>& sent() const { return sent_; }

private:
  std::vector<uint8_t> incoming_;
  size_t at_ = 0;
  std::vector<uint8_t> sent_;
};

// One record holding `plain`, enciphered under the key.
inline std::vector<uint8_t> SealRecord(std::span<const uint8_t> plain, std::span<const uint8_t> key) {
  const auto cipherLength = static_cast<uint32_t>(tovaro::CipherLengthFor(plain.size()));
  const auto header = tovaro::EncodeRecordHeader({cipherLength, static_cast<uint32_t>(plain.size())});
  std::vector<uint8_t> body(cipherLength, 0);
  if (!plain.empty()) std::memcpy(body.data(), plain.data(), plain.size());
  if (auto cipher = tovaro::BlowfishCipher::ForKey(key)) cipher->Encipher(body);
  std::vector<uint8_t> record(header.begin(), header.end());
  record.insert(record.end(), body.begin(), body.end());
  return record;
}

// The bytes cut into records of `piece` plain bytes each (at least 1).
inline std::vector<uint8_t> SealStream(std::span<const uint8_t> plain, std::span<const uint8_t> key, size_t piece) {
  std::vector<uint8_t> stream;
  piece = std::max<size_t>(piece, 1);
  for (size_t at = 0; at < plain.size(); at += piece) {
    const auto record = SealRecord(plain.subspan(at, std::min(piece, plain.size() - at)), key);
    stream.insert(stream.end(), record.begin(), record.end());
  }
  return stream;
}

inline std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace quillory::test
