/*
 * Runs two requests against the server, one that reads the users and one that makes a user, each
 * within a session opened and ended here. The public functions reset their output, open the
 * session, pass the link to a helper that talks over it, and end the session before reporting a
 * failed exchange. The helpers return a result code and put the failure text in `detail`.
 */
#include "tovaro/core/user_requests.h"

#include "platform/text.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/link/wire_messages.h"
#include "tovaro/core/server_session.h"

namespace quillory::tovaro {

namespace {

// Records are appended as they arrive, so a failure at entry 3 of 5 leaves two in `users`;
// FetchUserList clears them. A count of 0 succeeds with an empty list.
int ReadUsers(Link& link, std::vector<UserRecord>* users, std::string* detail) {
  std::array<uint8_t, wire::kUserListHeadSize> head{};
  int status = link.Send(wire::EncodeCommand(wire::kUserListRequest));
  if (status == kLinkOk) status = link.Receive(head);
  if (status != kLinkOk) {
    *detail = "asking for the user list: " + link.problem();
    return ResultFromLinkStatus(status);
  }
  const int count = wire::DecodeUserListCount(head);
  for (int i = 0; i < count; ++i) {
    std::array<uint8_t, wire::kUserEntrySize> entry{};
    if (const int read = link.Receive(entry); read != kLinkOk) {
      *detail = "reading user " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + link.problem();
      return ResultFromLinkStatus(read);
    }
    const wire::UserEntry user = wire::DecodeUserEntry(entry);
    users->push_back({static_cast<int32_t>(user.id), FromCodePage(user.name)});
  }
  return kResultOk;
}

int CreateUser(Link& link, std::u16string_view name, std::u16string_view password, int32_t* newId,
               std::string* detail) {
  std::array<uint8_t, wire::kCreateUserReplySize> reply{};
  int status = link.Send(wire::EncodeCommand(wire::kCreateUserRequest));
  // Each step runs only while the status is still kLinkOk, so the first one to fail decides the
  // returned code.
  if (status == kLinkOk) status = link.Send(wire::EncodeCreateUser(ToCodePage(name), ToCodePage(password)));
  if (status == kLinkOk) status = link.Receive(reply);
  if (status != kLinkOk) {
    *detail = "creating user \"" + ToUtf8(name) + "\": " + link.problem();
    return ResultFromLinkStatus(status);
  }
  const uint32_t id = wire::DecodeCreateUserReply(reply);
  // The exchange itself worked here, so there is no link status to convert; `newId` keeps the 0
  // its caller stored.
  if (id == 0) {
    *detail = "the server made no user \"" + ToUtf8(name) + "\" (a user of that name may exist already)";
    return kResultUnknown;
  }
  *newId = static_cast<int32_t>(id);
  return kResultOk;
}

} // namespace

int FetchUserList(ServerSettings& settings, std::vector<UserRecord>* users) {
  users->clear();
  std::unique_ptr<Link> link = OpenServerSession(settings);
  if (!link) return settings.lastResult;
  std::string detail;
  const int result = ReadUsers(*link, users, &detail);
  // The link is given away here, which is why `detail` had to take link.problem() earlier, inside
  // the helper.
  EndServerSession(std::move(link), result == kResultOk);
  if (result != kResultOk) {
    users->clear();
    return ReportFailure(settings, result, ServerName(settings) + ": " + detail);
  }
  return result;
}

int CreateServerUser(ServerSettings& settings, std::u16string_view name, std::u16string_view password, int32_t* newId) {
  *newId = 0;
  std::unique_ptr<Link> link = OpenServerSession(settings);
  if (!link) return settings.lastResult;
  std::string detail;
  const int result = CreateUser(*link, name, password, newId, &detail);
  EndServerSession(std::move(link), result == kResultOk);
  if (result != kResultOk) return ReportFailure(settings, result, ServerName(settings) + ": " + detail);
  return result;
}

} // namespace quillory::tovaro
