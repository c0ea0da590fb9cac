#pragma once
// A conversion server that does exactly what a test tells it, right or
// wrong: the client's requests are tested against misbehaving servers and
// checked byte for byte on the server's side.
#include "tovaro/core/link/link.h"
#include "tovaro/core/link/wire_messages.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillory::test {

struct Upload {
  tovaro::wire::TranslateHeader header;
  std::string name;
  std::string content;
  std::vector<uint32_t> recordSizes; // plain lengths of the document's records
};

// One accepted connection, with the session's key installed.
class ScriptedPeer {
public:
  ScriptedPeer(conduit::UniqueFd socket, const std::string& password);
  tovaro::Link& link() { return link_; }
  int fd() const { return fd_; }

  // Reads the login and answers {4, replyType} and the status.
  bool AcceptLogin(uint16_t status = 0, uint16_t replyType = tovaro::wire::kLoginReply);
  // Reads a version request and answers with the value in its tag.
  bool AnswerVersion(const std::string& value = "1.00");
  // Reads the next command's type (0 when none came).
  uint16_t ReadCommand();
  // Reads the next request's command, answering a version request first
  // when the client asks (0 when none came).
  uint16_t ReadRequest();
  // Reads a whole translate request with its command (see ReadRequest).
  std::optional<Upload> ReadTranslate();
  bool Send(std::span<const uint8_t> bytes) { return link_.Send(bytes) == 0; }
  bool Send(std::string_view bytes) {
    return Send(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  // Bytes straight onto the socket, outside any record.
  void SendRaw(std::span<const uint8_t> bytes);
  // Sends the translate reply and the files' heads and contents.
  bool SendFiles(uint32_t status, const std::vector<std::pair<std::string, std::string>>& files);
  // Reads the end of the session and acknowledges it.
  bool EndSession();

private:
  std::vector<uint8_t> ReadRecord();
  int fd_;
  tovaro::Link link_;
  std::string password_;
};

class ScriptedServer {
public:
  using Script = std::function<void(ScriptedPeer&)>;
  // Serves one connection after another with the script.
  ScriptedServer(std::string password, Script script);
  ~ScriptedServer();
  uint16_t port() const { return port_; }
  int sessions() const { return sessions_.load(); }

private:
  std::string password_;
  Script script_;
  conduit::UniqueFd listener_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> sessions_{0};
  std::thread thread_;
};

} // namespace quillory::test
