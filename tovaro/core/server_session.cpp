/*
 * Opens and closes a session with the server and holds helpers that the requests share. Opening
 * follows a fixed order: make the link, set its limits, install the key and log in, then compare
 * versions unless the VersionCheck in use is already done. A step that fails leaves a detail text,
 * the link is ended if there is one, and ReportFailure stores the text and raises the error event.
 * The caller owns the returned link and gives it back through EndServerSession.
 */
#include "tovaro/core/server_session.h"

#include "platform/system.h"
#include "platform/text.h"
#include "tovaro/core/link/byte_order.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/link/wire_messages.h"

#include <vector>

namespace quillory::tovaro {

namespace {

constexpr uint32_t kEndOfSessionWaitMs = 500;
constexpr const char* kIncompatibleServer =
    "Client is incompatible with server component. Please upgrade server. Current server version: ";

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Returns either a link status or, once the exchange has worked, the server's own login status.
// The caller maps both through ResultFromLinkStatus, so the two sets of numbers must not clash.
int LogIn(Link& link, const ServerSettings& settings, std::string* detail) {
  const std::string login = ToCodePage(settings.login);
  const std::string password = ToCodePage(settings.password);
  // The key is made from the password's code-page bytes and must be in place before the login
  // request goes out. That is why a reply of the wrong type is reported below as a possible wrong
  // password.
  if (const int status = link.InstallKey(Bytes(password)); status != kLinkOk) {
    *detail = link.problem();
    return status;
  }
  if (const int status = link.Send(wire::EncodeLoginRequest(login, password)); status != kLinkOk) {
    *detail = "sending the login: " + link.problem();
    return status;
  }
  if (const int status = ReadMessage(link, wire::kLoginReply); status != kLinkOk) {
    *detail = status == kLinkWrongLoginReply ? "the server's answer to the login is not a login reply (a wrong password?)"
                                             : "reading the login reply: " + link.problem();
    return status;
  }
  // The status comes after the login reply, whose body ReadMessage has already consumed.
  std::array<uint8_t, 2> status{};
  if (const int read = link.Receive(status); read != kLinkOk) {
    *detail = "reading the login status: " + link.problem();
    return read;
  }
  const uint16_t loginStatus = GetU16(status);
  if (loginStatus == wire::kLoginServerBusy)
    *detail = "the server is busy: every place for a connection is taken";
  else if (loginStatus != wire::kLoginAccepted)
    *detail = "the server refused the login (status " + std::to_string(loginStatus) + ")";
  return loginStatus;
}

// The version exchange; kResultOk or kResultIncompatibleVersion.
int CheckVersion(Link& link, ServerSettings& settings, std::string* detail) {
  std::array<uint8_t, wire::kVersionReplyHeadSize> head{};
  if (link.Send(wire::EncodeCommand(wire::kVersionRequest)) != kLinkOk || link.Receive(head) != kLinkOk) {
    *detail = "asking the server's version: " + link.problem();
    return kResultIncompatibleVersion;
  }
  std::string text(wire::DecodeVersionTextLength(head), '\0');
  if (link.Receive(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size())) != kLinkOk) {
    *detail = "reading the server's version: " + link.problem();
    return kResultIncompatibleVersion;
  }
  // A reply without a version value is compared as empty text rather than handled as a separate
  // error.
  const std::string value = wire::FindVersionValue(text).value_or("");
  if (value != wire::kServerVersion) {
    const std::u16string message = FromUtf8(kIncompatibleServer) + FromCodePage(value);
    // This event names the server's version; ReportFailure later raises another with the general
    // text for the result.
    RaiseEvent(settings, kEventError, message.c_str());
    *detail = "the server's version is \"" + ToUtf8(FromCodePage(value)) + "\", this client speaks " +
              std::string(wire::kServerVersion);
    return kResultIncompatibleVersion;
  }
  return kResultOk;
}

} // namespace

// The default answer lets unattended work go on: ReceiveFile takes 1 as leave to replace a file,
// and Progress takes it as not cancelled.
uint16_t RaiseEvent(const ServerSettings& settings, int code, const void* payload) {
  if (!settings.eventCallback) return 1;
  return settings.eventCallback(code, payload, settings.eventUser);
}

// The detail is stored before the event is raised, so a callback that looks at the settings finds
// it. lastResult is left alone.
int ReportFailure(ServerSettings& settings, int result, std::string detail) {
  settings.lastDetail = std::move(detail);
  const std::u16string text = FromUtf8(ResultText(result));
  RaiseEvent(settings, kEventError, text.c_str());
  return result;
}

std::string ServerName(const ServerSettings& settings) {
  return ToUtf8(settings.host) + ":" + std::to_string(settings.port);
}

int ReadMessage(Link& link, uint16_t type) {
  std::array<uint8_t, wire::kMessageHeadSize> bytes{};
  if (const int status = link.Receive(bytes); status != kLinkOk) return status;
  const wire::MessageHead head = wire::DecodeMessageHead(bytes);
  // The announced length includes the head: with a 4-byte head, a length of 10 leaves 6 bytes to
  // read. The lower bound keeps the subtraction below from wrapping to a huge size.
  if (head.type != type || head.length < wire::kMessageHeadSize) return kLinkWrongLoginReply;
  std::vector<uint8_t> rest(head.length - wire::kMessageHeadSize);
  return link.Receive(rest);
}

std::unique_ptr<Link> OpenServerSession(ServerSettings& settings) {
  settings.lastDetail.clear();
  std::unique_ptr<Link> link;
  std::string detail;
  int result = ResultFromLinkStatus(
      settings.openLink
          ? settings.openLink(&link)
          : Link::Open(ToUtf8(settings.host), settings.port, settings.statusCallback, settings.statusUser, &link));
  // An opener may report success yet deliver no link; this turns that into a failure before the
  // link is dereferenced.
  if (result == kResultOk && !link) result = ResultFromLinkStatus(kLinkNoLink);
  if (result != kResultOk) {
    detail = result == kResultCancelled      ? "cancelled while connecting"
             : result == kResultCannotConnect ? "no connection after " + std::to_string(kConnectAttempts) + " attempts"
             : result == kResultInvalidAddress ? "the host name has no IPv4 address"
                                              : "cannot connect";
  } else {
    // Both limits must be set before LogIn, which reads the first replies.
    link->SetReadTimeout(settings.readTimeoutTenths);
    link->SetLargestRecord(settings.limits.maxRecordBytes);
    result = ResultFromLinkStatus(LogIn(*link, settings, &detail));
  }
  VersionCheck& version = settings.versionCheck ? *settings.versionCheck : VersionCheck::Process();
  if (result == kResultOk && !version.done()) {
    result = CheckVersion(*link, settings, &detail);
    // Marked only after a match, so a failed check is repeated by the next session.
    if (result == kResultOk) version.MarkDone();
  }
  settings.lastResult = result;
  if (result == kResultOk) return link;
  // The link can be open although the login or version check failed. It is closed before the
  // failure is reported, and no acknowledgement is awaited.
  if (link) EndServerSession(std::move(link), false);
  ReportFailure(settings, result, ServerName(settings) + ": " + detail);
  return nullptr;
}

int EndServerSession(std::unique_ptr<Link> link, bool succeeded) {
  if (!link) return kLinkNoLink;
  int status = link->Send(wire::EncodeCommand(wire::kEndSession));
  // After a failed request, unread reply data may still lie ahead of the acknowledgement, so it is
  // not looked for.
  if (succeeded && status == kLinkOk && ReadMessage(*link, wire::kEndSessionAck) != kLinkOk)
    status = kLinkEndNotAcknowledged;
  // Blocks the calling thread for half a second, even when the send above failed.
  qySleep(kEndOfSessionWaitMs);
  link->Close();
  return status;
}

} // namespace quillory::tovaro
