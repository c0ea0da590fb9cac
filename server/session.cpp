/*
 * Serves one client connection from its login to its end. ServeSession builds a Session and calls
 * Run, which logs the client in and then reads one command head after another, handing each to the
 * method for its type. These methods share the link and the log, and return false with the reason
 * in *ending when the session cannot go on. A request that merely fails, such as a refused user
 * name or document, is answered and the loop continues. When an admission is present, the session
 * holds a guest's place until the login is decided and a session's place after it was accepted.
 */
#include "server/session.h"

#include "tovaro/core/link/byte_order.h"
#include "tovaro/core/link/link.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/link/wire_messages.h"

#include "platform/system.h"

#include <openssl/crypto.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace quillory::server {

namespace {

namespace wire = tovaro::wire;
using tovaro::kLinkOk;
using tovaro::Link;

// In tenths of a second, like the link's read timeouts: 20 is two seconds.
constexpr int kGoodbyeTenths = 20;     // how long a refused client may take to say goodbye
constexpr size_t kLongestName = 32767; // an uploaded document's name
constexpr size_t kUploadPiece = 64 * 1024;

// A view without a copy: the text must outlive the span.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Equal texts, compared in time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b) {
  // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both texts.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// An uploaded document in the work folder, removed when done.
class UploadFile {
public:
  // mkstemp writes the chosen name over the X's, hence the local string that can be changed. path_
  // is set only on success, so the destructor never unlinks a file that was not created here.
  explicit UploadFile(const std::filesystem::path& folder) {
    std::string pattern = (folder / "upload-XXXXXX").string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ >= 0) path_ = pattern;
  }
  ~UploadFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // A copy would close the descriptor and remove the file a second time.
  UploadFile(const UploadFile&) = delete;
  UploadFile& operator=(const UploadFile&) = delete;
  bool valid() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  // write may take fewer bytes than offered, so the loop goes on with the rest until nothing is
  // left.
  bool Write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n <= 0) return false;
      bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
  }
  // Gives up the descriptor before closing it, so the destructor does not close it again. The
  // result matters: close can be the first to report that data could not be written. The file
  // itself stays until the destructor.
  bool Finish() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
  int fd_ = -1;
  std::filesystem::path path_;
};

class Session {
public:
  // The address is the peer up to its last colon: "host:41000" gives "host". The context is kept
  // by reference and must outlive the session.
  Session(std::unique_ptr<tovaro::Transport> connection, const std::string& peer, const ServerContext& context)
      : link_(std::move(connection)), log_(peer), context_(context), address_(peer.substr(0, peer.rfind(':'))),
        guest_(context.admission != nullptr) {
    const ServerLimits& limits = context.config.limits;
    // Until the login checked out, the whole of it must fit in the login
    // time: a stranger holds its place no longer.
    const int loginSeconds = std::min(limits.loginSeconds, limits.idleSeconds);
    // The timeout counts tenths of a second, so the default 5 seconds become 50. LogIn replaces
    // both this and the end of the session once the login is accepted.
    link_.SetReadTimeout(loginSeconds * 10);
    link_.SetLargestRecord(limits.maxRecordBytes);
    link_.SetEndOfSession(tovaro::Clock::now() + std::chrono::seconds(std::min(loginSeconds, limits.sessionSeconds)));
  }
  // Gives back whichever place is still held. The two flags are never set together: guest_ stays
  // true only when the login broke off before a verdict, and inSession_ is set only after guest_
  // was cleared.
  ~Session() {
    if (!context_.admission) return;
    if (guest_) context_.admission->GuestLeft(address_);
    if (inSession_) context_.admission->SessionEnded();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Returns how the session ended, for the log line.
  std::string Run();
  SessionLog& log() { return log_; }

private:
  // For this and the methods below, false means that the session is over and *ending says why;
  // true lets Run read the next command.
  bool LogIn(std::string* ending);
  bool Reply(std::span<const uint8_t> bytes, std::string* ending);
  bool ListUsers(std::string* ending);
  bool CreateUser(std::string* ending);
  bool Translate(std::string* ending);
  bool SendFiles(const Conversion& conversion, std::string* ending);
  std::string Lost(std::string_view doing) const { return "connection lost " + std::string(doing) + ": " + link_.problem(); }

  Link link_;
  SessionLog log_;
  const ServerContext& context_;
  std::string address_; // the peer's address without its port
  bool guest_;          // holds a guest's place of the admission
  bool inSession_ = false;
};

bool Session::Reply(std::span<const uint8_t> bytes, std::string* ending) {
  if (link_.Send(bytes) == kLinkOk) return true;
  *ending = Lost("while replying");
  return false;
}

bool Session::LogIn(std::string* ending) {
  const ServerConfig& config = context_.config;
  // The key must be in place before the first Receive, because the login request arrives
  // enciphered under the password.
  if (link_.InstallKey(Bytes(config.password)) != kLinkOk) {
    *ending = "no session: " + link_.problem();
    return false;
  }
  std::array<uint8_t, wire::kLoginRequestSize> request{};
  if (link_.Receive(request) != kLinkOk) {
    *ending = "no login: " + link_.problem();
    return false;
  }
  // An undecipherable request and a wrong password get the same status and differ only in the log;
  // an unknown login has a status of its own.
  uint16_t status = wire::kLoginAccepted;
  const auto login = wire::DecodeLoginRequest(request);
  // The configured texts are cut to the width of a login field, so a longer one is compared only
  // by the part that fits there. The key above is made from the whole password.
  const std::string_view expectedLogin = std::string_view(config.login).substr(0, wire::kLoginFieldWidth);
  const std::string_view expectedPassword = std::string_view(config.password).substr(0, wire::kLoginFieldWidth);
  if (!login) {
    status = wire::kLoginRefused;
    log_.Add("login refused: the request does not decipher under the server's password");
  } else if (!SameSecret(login->login, expectedLogin)) {
    status = wire::kLoginUserNameInvalid;
    log_.Add("login \"" + Printable(login->login) + "\" refused: unknown login");
  } else if (!SameSecret(login->password, expectedPassword)) {
    status = wire::kLoginRefused;
    log_.Add("login \"" + Printable(login->login) + "\" refused: wrong password");
  } else if (context_.admission && !context_.admission->BeginSession(address_)) {
    guest_ = false;
    status = wire::kLoginServerBusy;
    log_.Add("login \"" + Printable(login->login) + "\" turned away: the server is busy (" +
             std::to_string(config.limits.maxSessions) + " sessions under way)");
  } else {
    if (context_.admission) {
      guest_ = false;
      inSession_ = true;
      context_.admission->LoginSucceeded(address_);
    }
    const ServerLimits& limits = config.limits;
    // The tight login limits give way to those of a session. The session's time starts now, so the
    // time spent on the login does not count.
    link_.SetReadTimeout(limits.idleSeconds * 10);
    link_.SetEndOfSession(tovaro::Clock::now() + std::chrono::seconds(limits.sessionSeconds));
    log_.Add("login \"" + Printable(login->login) + "\" accepted");
  }
  // A failed login is answered later the more often its address failed, so
  // guessing from one address is slow; a good login is never held back.
  bool delayed = false;
  // A busy server is no failed login: the password was right, so that client is neither counted
  // nor delayed.
  if (status != wire::kLoginAccepted && status != wire::kLoginServerBusy && context_.admission) {
    guest_ = false;
    delayed = true;
    const uint32_t delayMs = context_.admission->LoginFailed(address_);
    log_.Add("refusal held back " + std::to_string(delayMs) + " ms");
    // Must come before the sleep, or the login's deadline could pass meanwhile and the refusal
    // could not be sent. With a delay of 8000 ms and 5 login seconds the end moves to 13 seconds
    // from now, leaving 5 for the reply.
    link_.SetEndOfSession(tovaro::Clock::now() + std::chrono::milliseconds(delayMs) +
                          std::chrono::seconds(config.limits.loginSeconds));
    qySleep(delayMs);
  }
  std::array<uint8_t, wire::kMessageHeadSize + 2> reply{};
  const auto head = wire::EncodeMessageHead(wire::kMessageHeadSize, wire::kLoginReply);
  std::copy(head.begin(), head.end(), reply.begin());
  tovaro::PutU16(std::span(reply).subspan(wire::kMessageHeadSize), status);
  const bool replied = Reply(reply, ending);
  // Pairs with LoginFailed and therefore runs before the return below, even when the reply did not
  // get through.
  if (delayed) context_.admission->RefusalSent(address_);
  if (!replied) return false;
  if (status != wire::kLoginAccepted) {
    // Let the client say goodbye before the connection closes, so the
    // refusal is not lost to a reset.
    std::array<uint8_t, wire::kMessageHeadSize> goodbye{};
    // The result is ignored: whether a goodbye, silence or a lost connection follows, the session
    // ends here.
    link_.Receive(goodbye, kGoodbyeTenths);
    *ending = status == wire::kLoginServerBusy ? "busy" : "refused";
    return false;
  }
  return true;
}

bool Session::ListUsers(std::string* ending) {
  std::string why;
  const auto listed = context_.users.List(&why);
  if (!listed) {
    // The reply has no status: ending the session fails the client's
    // request rather than showing it an empty list.
    *ending = "users not listed: " + why;
    return false;
  }
  const std::vector<StoredUser>& users = *listed;
  std::vector<uint8_t> reply;
  const auto head = wire::EncodeUserListHead(static_cast<int16_t>(users.size()));
  reply.insert(reply.end(), head.begin(), head.end());
  for (const StoredUser& user : users) {
    const auto entry = wire::EncodeUserEntry({user.id, user.name});
    reply.insert(reply.end(), entry.begin(), entry.end());
  }
  log_.Add("users listed: " + std::to_string(users.size()));
  return Reply(reply, ending);
}

// The block is read whole before the name is judged, so after a refusal the next command starts
// where Run expects it. A block without its proper length ends the session instead.
bool Session::CreateUser(std::string* ending) {
  std::array<uint8_t, wire::kCreateUserSize> block{};
  if (link_.Receive(block) != kLinkOk) {
    *ending = Lost("reading a new user");
    return false;
  }
  const auto request = wire::DecodeCreateUser(block);
  if (!request) {
    *ending = "protocol error: a new user's block does not start with its length 102";
    return false;
  }
  // 0 stands for "not created", both in the reply and in the log line below.
  uint32_t id = 0;
  std::string why;
  const std::string& name = request->name;
  // The first test that fails supplies the reason, and the store is reached only when none does.
  // The cast to unsigned char matters where char is signed: a byte such as 0xE9 would otherwise be
  // negative, fall below 0x20 and be taken for a control character.
  if (name.find_first_not_of(' ') == std::string::npos)
    why = "the name is empty";
  else if (name.size() > wire::kLongestListedName)
    why = "the name is longer than " + std::to_string(wire::kLongestListedName) + " bytes";
  else if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    why = "the name holds control characters";
  else if (auto created = context_.users.Create(name, request->password, &why))
    id = *created;
  log_.Add(id ? "user " + std::to_string(id) + " \"" + Printable(name) + "\" created"
              : "user \"" + Printable(name) + "\" not created: " + why);
  return Reply(wire::EncodeCreateUserReply(id), ending);
}

// Sends the status and the number of files, then for each file a head with its size followed by
// its bytes in chunks. A file of two and a half chunks takes three sends after its head, an empty
// one none. A refusal made up in Translate has no files, so its reply is all the client gets.
bool Session::SendFiles(const Conversion& conversion, std::string* ending) {
  const wire::TranslateReply reply{conversion.status, static_cast<int16_t>(conversion.files.size())};
  if (!Reply(wire::EncodeTranslateReply(reply), ending)) return false;
  for (const ConvertedFile& file : conversion.files) {
    if (!Reply(wire::EncodeFileHead(tovaro::kServerOk, file.name, static_cast<uint32_t>(file.bytes.size())), ending))
      return false;
    const std::span<const uint8_t> bytes = Bytes(file.bytes);
    for (size_t at = 0; at < bytes.size(); at += wire::kTransferChunk)
      if (!Reply(bytes.subspan(at, std::min(wire::kTransferChunk, bytes.size() - at)), ending)) return false;
  }
  return true;
}

// Reads the header, the name and the document in the order they arrive, then converts and answers.
// Once the header is accepted the whole upload is read even if it is already bound to be refused;
// otherwise its remaining bytes would be taken for the next command.
bool Session::Translate(std::string* ending) {
  std::array<uint8_t, wire::kTranslateHeaderSize> headerBytes{};
  if (link_.Receive(headerBytes) != kLinkOk) {
    *ending = Lost("reading a translate request");
    return false;
  }
  const auto header = wire::DecodeTranslateHeader(headerBytes);
  // The name's length is checked before it sizes the string below.
  if (!header || header->nameLength > kLongestName) {
    *ending = "protocol error: a malformed translate request";
    return false;
  }
  std::string name(header->nameLength, '\0');
  if (link_.Receive(std::span(reinterpret_cast<uint8_t*>(name.data()), name.size())) != kLinkOk) {
    *ending = Lost("reading the document's name");
    return false;
  }
  const std::string what = "translate \"" + Printable(name) + "\" (type " + std::to_string(header->conversionType) +
                           ", " + std::to_string(header->fileSize) + " bytes, user " + std::to_string(header->userId) +
                           ")";
  const ServerLimits& limits = context_.config.limits;
  const bool tooLarge = header->fileSize > limits.maxDocumentBytes;
  UploadFile upload(context_.workFolder);
  bool stored = upload.valid();
  std::vector<uint8_t> piece(kUploadPiece);
  // A document of 150000 bytes arrives as pieces of 65536, 65536 and 18928 bytes.
  for (uint64_t left = header->fileSize; left > 0;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), left));
    if (link_.Receive(std::span(piece).first(want)) != kLinkOk) {
      // The outcome line at the end is not reached from here, so the request is logged now.
      log_.Add(what);
      *ending = Lost("during the upload");
      return false;
    }
    // After a failed write stored stays false and the remaining pieces are received but dropped.
    if (!tooLarge && stored) stored = upload.Write(std::span(piece).first(want));
    left -= want;
  }
  // Finish closes the file before the converter opens it by its path, and a failure to close
  // counts as a failed upload.
  stored = stored && upload.Finish();

  std::string why;
  // kFound here also means that no lookup was needed: the request has already failed, or it names
  // user 0, which is accepted without asking the store.
  const UserLookup user = tooLarge || !stored || header->userId == 0 ? UserLookup::kFound
                                                                     : context_.users.Find(header->userId, &why);
  Conversion conversion;
  // The order decides which reason is reported: size, then storage, then the user. The converter
  // runs only when none of them applies.
  if (tooLarge)
    conversion = {tovaro::kServerTranslationError, {},
                  "the document is larger than " + std::to_string(limits.maxDocumentBytes) + " bytes"};
  else if (!stored)
    conversion = {tovaro::kServerTranslationError, {}, "the upload cannot be stored in " + context_.workFolder.string()};
  else if (user == UserLookup::kMissing)
    conversion = {tovaro::kServerTranslationError, {}, "no user has id " + std::to_string(header->userId)};
  else if (user == UserLookup::kFailed)
    conversion = {tovaro::kServerTranslationError, {}, "the user cannot be looked up: " + why};
  else
    conversion = context_.converter.Convert(header->conversionType, upload.path(), header->fileSize, name);

  std::string outcome = what + ": ";
  if (conversion.status == tovaro::kServerOk) {
    for (size_t i = 0; i < conversion.files.size(); ++i)
      outcome += (i ? ", " : "sent ") + Printable(conversion.files[i].name) + " (" +
                 std::to_string(conversion.files[i].bytes.size()) + " bytes)";
  } else {
    // The note goes to the log alone; the client sees just the status.
    outcome += "status " + std::to_string(conversion.status) + ", " + conversion.note;
  }
  log_.Add(outcome);
  // The upload is removed when this method returns, so the file exists until the answer has been
  // sent.
  return SendFiles(conversion, ending);
}

std::string Session::Run() {
  std::string ending;
  if (!LogIn(&ending)) return ending;
  for (;;) {
    std::array<uint8_t, wire::kMessageHeadSize> headBytes{};
    if (link_.Receive(headBytes) != kLinkOk) return "the client left without ending the session: " + link_.problem();
    const wire::MessageHead head = wire::DecodeMessageHead(headBytes);
    // Every command has a head of the same length; what belongs to a request follows it and is
    // read by its own method.
    if (head.length != wire::kCommandSize)
      return "protocol error: a command of length " + std::to_string(head.length);
    bool goOn = false;
    switch (head.type) {
    case wire::kEndSession:
      // A client that ends after a failure does not wait for the answer.
      Reply(wire::EncodeMessageHead(wire::kMessageHeadSize, wire::kEndSessionAck), &ending);
      // The result is "ended" whether or not the acknowledgement was sent; a reason that Reply
      // left in ending is dropped.
      return "ended";
    case wire::kVersionRequest:
      log_.Add("version asked");
      goOn = Reply(wire::EncodeVersionReply(wire::kServerVersion), &ending);
      break;
    case wire::kUserListRequest: goOn = ListUsers(&ending); break;
    case wire::kCreateUserRequest: goOn = CreateUser(&ending); break;
    case wire::kTranslateRequest: goOn = Translate(&ending); break;
    default: return "protocol error: unknown message type " + std::to_string(head.type);
    }
    if (!goOn) return ending;
  }
}

} // namespace

// Writes the session's collected lines once, after Run has returned. The Session is destroyed only
// after that, so its place in the admission is given back when the log is already written.
void ServeSession(std::unique_ptr<tovaro::Transport> connection, const std::string& peer, const ServerContext& context) {
  Session session(std::move(connection), peer, context);
  const std::string ending = session.Run();
  context.log.Write(session.log().Finish(ending));
}

} // namespace quillory::server
