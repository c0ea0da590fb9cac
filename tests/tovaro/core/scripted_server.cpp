/*
 * Plays the server's side of the conversion protocol for tests. A background thread accepts
 * loopback connections one after another and hands each, with its key installed, to the test's
 * script. The script calls the peer's methods in the order the client speaks: login, requests, end
 * of session; a failed read comes back as false, 0 or nothing. Most bytes pass through the link,
 * but a document's records and raw bytes use the same socket directly. The link must therefore
 * hold no unread bytes when a document begins.
 */
#include "tests/tovaro/core/scripted_server.h"

#include "tests/tovaro/core/memory_transport.h"
#include "tovaro/core/link/byte_order.h"
#include "tovaro/core/link/record_format.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillory::test {

namespace wire = tovaro::wire;

// fd_ is declared before link_ and so is copied before the socket is moved away. It is only
// borrowed: the link's transport owns the descriptor.
ScriptedPeer::ScriptedPeer(conduit::UniqueFd socket, const std::string& password)
    : fd_(socket.get()), link_(std::make_unique<tovaro::SocketTransport>(std::move(socket))), password_(password) {
  link_.SetReadTimeout(50);
  // The password is itself the key, so a client with another password sends records that do not
  // decipher here.
  link_.InstallKey(AsBytes(password_));
}

// Answers with three 16-bit numbers: the length 4, the reply type and the status. The length
// covers only the first two; the status comes on top. A malformed login fails the test but is
// still answered, so the client is not left waiting.
bool ScriptedPeer::AcceptLogin(uint16_t status, uint16_t replyType) {
  std::array<uint8_t, wire::kLoginRequestSize> request{};
  if (link_.Receive(request) != 0) return false;
  const auto login = wire::DecodeLoginRequest(request);
  EXPECT_TRUE(login) << "the login request starts {36, 4}";
  std::array<uint8_t, 6> reply{};
  tovaro::PutU16(reply, 4);
  tovaro::PutU16(std::span(reply).subspan(2), replyType);
  tovaro::PutU16(std::span(reply).subspan(4), status);
  return Send(reply);
}

uint16_t ScriptedPeer::ReadCommand() {
  std::array<uint8_t, 4> command{};
  if (link_.Receive(command) != 0) return 0;
  EXPECT_EQ(tovaro::GetU16(command), 4u) << "a command is 4 bytes long";
  return tovaro::GetU16(std::span(command).subspan(2));
}

bool ScriptedPeer::AnswerVersion(const std::string& value) {
  if (ReadCommand() != wire::kVersionRequest) return false;
  return Send(wire::EncodeVersionReply(value));
}

// Reads one record from the socket without the link, which would join records and hide where the
// client cut them. An empty result means a failed read or an empty record.
std::vector<uint8_t> ScriptedPeer::ReadRecord() {
  std::array<uint8_t, tovaro::kRecordHeaderSize> head{};
  size_t got = 0;
  auto readAll = [&](uint8_t* into, size_t count) {
    got = 0;
    while (got < count) {
      pollfd p{fd_, POLLIN, 0};
      // A client that sends nothing for five seconds ends the read, so the script cannot block the
      // server's thread for good.
      if (::poll(&p, 1, 5000) <= 0) return false;
      const ssize_t n = ::read(fd_, into + got, count - got);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  };
  if (!readAll(head.data(), head.size())) return {};
  const tovaro::RecordHeader header = tovaro::DecodeRecordHeader(head);
  std::vector<uint8_t> body(header.cipherLength);
  if (!readAll(body.data(), body.size())) return {};
  auto cipher = tovaro::BlowfishCipher::ForKey(AsBytes(password_));
  if (!cipher || !cipher->Decipher(body)) return {};
  // Cuts off the padding: of 40 deciphered bytes, 36 may be the message.
  body.resize(header.plainLength);
  return body;
}

// The client may ask for the version before a request or go straight to it, so a script using this
// works in both cases.
uint16_t ScriptedPeer::ReadRequest() {
  const uint16_t command = ReadCommand();
  if (command != wire::kVersionRequest) return command;
  return Send(wire::EncodeVersionReply("1.00")) ? ReadCommand() : 0;
}

std::optional<Upload> ScriptedPeer::ReadTranslate() {
  if (ReadRequest() != wire::kTranslateRequest) return std::nullopt;
  std::array<uint8_t, wire::kTranslateHeaderSize> head{};
  if (link_.Receive(head) != 0) return std::nullopt;
  const auto header = wire::DecodeTranslateHeader(head);
  if (!header) return std::nullopt;
  Upload upload{*header, std::string(header->nameLength, '\0'), {}, {}};
  if (link_.Receive(std::span(reinterpret_cast<uint8_t*>(upload.name.data()), upload.name.size())) != 0)
    return std::nullopt;
  // The document's records are read one by one to see how it was cut.
  while (upload.content.size() < header->fileSize) {
    const std::vector<uint8_t> record = ReadRecord();
    // An empty record would add nothing, and the loop could then run on without nearing the file
    // size.
    if (record.empty()) return std::nullopt;
    upload.recordSizes.push_back(static_cast<uint32_t>(record.size()));
    upload.content.append(record.begin(), record.end());
  }
  return upload;
}

// MSG_NOSIGNAL keeps a client that has already hung up from killing the test process with SIGPIPE.
// The result is dropped because such a client is an expected case.
void ScriptedPeer::SendRaw(std::span<const uint8_t> bytes) {
  (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

bool ScriptedPeer::SendFiles(uint32_t status, const std::vector<std::pair<std::string, std::string>>& files) {
  if (!Send(wire::EncodeTranslateReply({status, static_cast<int16_t>(files.size())}))) return false;
  for (const auto& [name, content] : files) {
    if (!Send(wire::EncodeFileHead(0, name, static_cast<uint32_t>(content.size())))) return false;
    // An empty file is complete with its head, which gives the size 0, so no content record
    // follows.
    if (!content.empty() && !Send(content)) return false;
  }
  return true;
}

bool ScriptedPeer::EndSession() {
  if (ReadCommand() != wire::kEndSession) return false;
  return Send(wire::EncodeMessageHead(4, wire::kEndSessionAck));
}

ScriptedServer::ScriptedServer(std::string password, Script script)
    : password_(std::move(password)), script_(std::move(script)) {
  listener_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_.get(), 8) != 0) {
    ADD_FAILURE() << "cannot listen on loopback";
    return;
  }
  // The port was left at 0, which makes the system pick a free one; this asks which it was. It has
  // to be known before the constructor returns, as clients are pointed at port().
  socklen_t length = sizeof address;
  ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] {
    while (!stop_) {
      pollfd p{listener_.get(), POLLIN, 0};
      // Waits 50 ms at a time so that stop_ is noticed soon even when no client comes.
      if (::poll(&p, 1, 50) <= 0) continue;
      conduit::UniqueFd socket(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!socket.valid()) continue;
      ++sessions_;
      // The peer lives for one pass of the loop, so the connection closes as soon as the script
      // returns.
      ScriptedPeer peer(std::move(socket), password_);
      script_(peer);
    }
  });
}

ScriptedServer::~ScriptedServer() {
  // The thread uses the members, so it has to finish before they go. A script still running is
  // waited for. If listening failed, no thread was started and there is nothing to join.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

} // namespace quillory::test
