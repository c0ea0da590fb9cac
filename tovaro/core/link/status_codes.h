#pragma once
// The three layers of status on the conversion link and what each becomes on
// its way up: transport statuses (NetStatus) turn into link statuses, link
// statuses and server statuses into the result codes a user reads as text.
#include <cstdint>

namespace quillory::tovaro {

// Transport statuses.
enum NetStatus : int {
  kNetOk = 0,
  kNetNoMemory = 1,
  kNetSendFailed = 4,
  kNetNotConnected = 5,        // no connection after every attempt
  kNetReceiveShort = 6,        // fewer bytes than asked: time-out, closed connection, bad record
  kNetSocketsUnavailable = 10,
  kNetNoSocket = 11,
  kNetNoLink = 12,
  kNetHostNotResolved = 13,
  kNetNonBlockingFailed = 21,
  kNetCancelled = 22,          // the status callback answered 0
};

// Link statuses the link and request layers give of their own; the others are
// translations of transport statuses (LinkStatusFromNet).
enum LinkStatus : int {
  kLinkOk = 0,
  kLinkUnknown = 1,
  kLinkNoLink = 2,
  kLinkNoRecordMemory = 3,
  kLinkNotConnected = 5,
  kLinkWrongLoginReply = 8,
  kLinkCancelled = 23,          // cancelled while connecting or uploading
  kLinkEndNotAcknowledged = 24,
  kLinkServerBusy = 25,         // the login reply said every place is taken
};

// Result codes of the requests (the user sees their texts).
enum ResultCode : int {
  kResultOk = 0,
  kResultUnknown = 1,
  kResultNoMemory = 2,
  kResultFileNotFoundOnDevice = 5,
  kResultAuthorizationFailed = 8,
  kResultInvalidAddress = 10,
  kResultCreateFileFailed = 14,
  kResultCannotConnect = 18,
  kResultRetrieveFailed = 21,
  kResultIncompatibleVersion = 24,
  kResultReadError = 54,
  kResultCancelled = 59,
  kResultServerBusy = 61,
};

// Statuses a conversion server sends for a request or a returned file.
enum ServerStatus : uint32_t {
  kServerOk = 0,
  kServerFileNotFound = 1,
  kServerSharingViolation = 2,
  kServerTranslationError = 4,
  kServerComponentNotLoaded = 101,
  kServerTranslationFailed = 102,
  kServerDocumentCorrupted = 103,
  kServerTypeNotSupported = 104,
  kServerDocumentEncrypted = 105,
  kServerPdfPassword = 106,
  kServerTranslatorLocked = 107,
};

int LinkStatusFromNet(int netStatus);
int ResultFromLinkStatus(int linkStatus);
int ResultFromServerStatus(uint32_t serverStatus);

// The text a user reads for a result code ("Unknown Error" for codes without
// a text of their own).
const char* ResultText(int resultCode);

} // namespace quillory::tovaro
