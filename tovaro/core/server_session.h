#pragma once
// One conversion session: open the link, log in, check the server's version
// (once per process), and at the end say goodbye and close. Every request runs
// in a session of its own.
#include "tovaro/core/link/link.h"
#include "tovaro/core/server_settings.h"

#include <memory>
#include <string>

namespace quillory::tovaro {

// The open, logged-in link, or null: the failure has then been reported
// through the event callback (code 4) and its result code is in lastResult.
std::unique_ptr<Link> OpenServerSession(ServerSettings& settings);

// Sends the end of the session; after a successful request waits for the
// server's acknowledgement. Closes the link. Returns a link status that is
// never shown to the user.
int EndServerSession(std::unique_ptr<Link> link, bool succeeded);

// Shared by the requests.

// Asks the event callback (answer 1 without one).
uint16_t RaiseEvent(const ServerSettings& settings, int code, const void* payload);
// Sets lastDetail, reports the result's text through event 4, returns result.
int ReportFailure(ServerSettings& settings, int result, std::string detail);
// "host:port" of the settings, for messages.
std::string ServerName(const ServerSettings& settings);
// Reads a whole message from the server whose type must be `type`: its head,
// then the rest of its announced length, which is dropped. A link status
// (kLinkWrongLoginReply for another type or a length below 4).
int ReadMessage(Link& link, uint16_t type);

} // namespace quillory::tovaro
