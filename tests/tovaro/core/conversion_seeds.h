#pragma once
// Well-formed conversations for the conversion fuzzers' seed corpora.
#include "tovaro/core/link/wire_messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillory::test {

inline void Append(std::vector<uint8_t>& to, std::span<const uint8_t> bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// What a server says to a client: login accepted, its version, then the
// answer to `request` (a user list, a new user, two converted files), then
// the end of the session.
inline std::vector<uint8_t> ServerSide(uint16_t request) {
  namespace wire = tovaro::wire;
  std::vector<uint8_t> bytes = {0, 4, 0, 1, 0, 0};
  Append(bytes, wire::EncodeVersionReply("1.00"));
  if (request == wire::kUserListRequest) {
    Append(bytes, wire::EncodeUserListHead(2));
    Append(bytes, wire::EncodeUserEntry({1, "jane"}));
    Append(bytes, wire::EncodeUserEntry({2, "bob"}));
  } else if (request == wire::kCreateUserRequest) {
    Append(bytes, wire::EncodeCreateUserReply(7));
  } else {
    Append(bytes, wire::EncodeTranslateReply({0, 2}));
    Append(bytes, wire::EncodeFileHead(0, "a.txt", 5));
    Append(bytes, std::span(reinterpret_cast<const uint8_t*>("hello"), 5));
    Append(bytes, wire::EncodeFileHead(0, "b.psw", 3));
    Append(bytes, std::span(reinterpret_cast<const uint8_t*>("<p>"), 3));
  }
  Append(bytes, wire::EncodeMessageHead(4, wire::kEndSessionAck));
  return bytes;
}

// What a client says to a server: its login, then version, user list, new
// user and translate requests, then the end of the session.
inline std::vector<uint8_t> ClientSide(const std::string& login, const std::string& password) {
  namespace wire = tovaro::wire;
  std::vector<uint8_t> bytes;
  Append(bytes, wire::EncodeLoginRequest(login, password));
  Append(bytes, wire::EncodeCommand(wire::kVersionRequest));
  Append(bytes, wire::EncodeCommand(wire::kUserListRequest));
  Append(bytes, wire::EncodeCommand(wire::kCreateUserRequest));
  Append(bytes, wire::EncodeCreateUser("jane", "pw"));
  Append(bytes, wire::EncodeCommand(wire::kTranslateRequest));
  const std::string name = "doc.pdf", content = "%PDF-1.4 tiny";
  Append(bytes, wire::EncodeTranslateHeader({0, wire::kPdfDocument, static_cast<uint16_t>(name.size()),
                                             static_cast<uint32_t>(content.size())}));
  Append(bytes, std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
  Append(bytes, std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
  Append(bytes, wire::EncodeCommand(wire::kEndSession));
  return bytes;
}

} // namespace quillory::test
