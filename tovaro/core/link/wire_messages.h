#pragma once
// The messages of a conversion session, as both ends write and read them.
// Numbers are big-endian; texts are single-byte text in fixed, zero-filled
// fields; a text longer than its field is cut at the field.
//
// A command is {u16 length = 4, u16 type}. A message from the server starts
// with {u16 length L, u16 type} and has L bytes in all.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro::wire {

enum MessageType : uint16_t {
  kLoginReply = 1,
  kEndSession = 2,
  kEndSessionAck = 3,
  kLoginRequest = 4,
  kTranslateRequest = 101,
  kVersionRequest = 102,
  kCreateUserRequest = 103,
  kUserListRequest = 104,
};

// Statuses of a login reply.
enum LoginStatus : uint16_t {
  kLoginAccepted = 0,
  kLoginUserNameInvalid = 6,
  kLoginRefused = 7,
  kLoginServerBusy = 25, // every place is taken: try again in a moment
};

// Conversion types of a translate request.
enum ConversionType : uint16_t {
  kWordDocument = 1,
  kPdfDocument = 2,
};

constexpr size_t kCommandSize = 4;
constexpr size_t kMessageHeadSize = 4;
constexpr size_t kLoginRequestSize = 36;
constexpr size_t kLoginFieldWidth = 16;
constexpr size_t kCreateUserSize = 102;
constexpr size_t kUserFieldWidth = 50;
constexpr size_t kCreateUserReplySize = 10;
constexpr size_t kUserListHeadSize = 4;
constexpr size_t kUserEntrySize = 54;
constexpr size_t kLongestListedName = 49; // a listed name keeps a terminating zero
constexpr size_t kVersionReplyHeadSize = 4;
constexpr size_t kTranslateHeaderSize = 22;
constexpr size_t kTranslateReplySize = 16;
constexpr size_t kFileStatusSize = 4;
constexpr size_t kFileNameLengthSize = 2;
constexpr size_t kFileSizeSize = 4;
constexpr size_t kTransferChunk = 5000; // files travel in records of at most this much
constexpr std::string_view kVersionTag = "QYServerVersion";
constexpr std::string_view kServerVersion = "1.00";

std::array<uint8_t, kCommandSize> EncodeCommand(MessageType type);

struct MessageHead {
  uint16_t length = 0;
  uint16_t type = 0;
};
MessageHead DecodeMessageHead(std::span<const uint8_t, kMessageHeadSize> bytes);
std::array<uint8_t, kMessageHeadSize> EncodeMessageHead(uint16_t length, uint16_t type);

// A fixed text field: the bytes up to the first zero, or all of them.
std::string ReadTextField(std::span<const uint8_t> field);
// Copies at most the field's width, zero-filling the rest.
void WriteTextField(std::span<uint8_t> field, std::string_view text);

struct LoginRequest {
  std::string login;
  std::string password;
};
std::array<uint8_t, kLoginRequestSize> EncodeLoginRequest(std::string_view login, std::string_view password);
// Null unless the message starts {36, 4}.
std::optional<LoginRequest> DecodeLoginRequest(std::span<const uint8_t, kLoginRequestSize> bytes);

struct CreateUser {
  std::string name;
  std::string password;
};
std::array<uint8_t, kCreateUserSize> EncodeCreateUser(std::string_view name, std::string_view password);
// Null unless the block starts with its length 102.
std::optional<CreateUser> DecodeCreateUser(std::span<const uint8_t, kCreateUserSize> bytes);
// The reply carries the new user's id at bytes 2..5; 0 means no user was made.
std::array<uint8_t, kCreateUserReplySize> EncodeCreateUserReply(uint32_t id);
uint32_t DecodeCreateUserReply(std::span<const uint8_t, kCreateUserReplySize> bytes);

struct UserEntry {
  uint32_t id = 0;
  std::string name;
};
// The list's head {u16 length, i16 count}; count entries of 54 bytes follow.
std::array<uint8_t, kUserListHeadSize> EncodeUserListHead(int16_t count);
int16_t DecodeUserListCount(std::span<const uint8_t, kUserListHeadSize> bytes);
std::array<uint8_t, kUserEntrySize> EncodeUserEntry(const UserEntry& entry);
UserEntry DecodeUserEntry(std::span<const uint8_t, kUserEntrySize> bytes);

// The version reply: {u16 length, u16 n} and n bytes of text holding the tag
// "<QYServerVersion=value>".
std::vector<uint8_t> EncodeVersionReply(std::string_view version);
uint16_t DecodeVersionTextLength(std::span<const uint8_t, kVersionReplyHeadSize> bytes);
// The tag's value: it runs from after "=" to the next ">" or the end of the
// text. Null when the text holds no such tag.
std::optional<std::string> FindVersionValue(std::string_view text);

struct TranslateHeader {
  uint32_t userId = 0;
  uint16_t conversionType = 0;
  uint16_t nameLength = 0;
  uint32_t fileSize = 0;
};
std::array<uint8_t, kTranslateHeaderSize> EncodeTranslateHeader(const TranslateHeader& header);
// Null unless the header starts with its length 22.
std::optional<TranslateHeader> DecodeTranslateHeader(std::span<const uint8_t, kTranslateHeaderSize> bytes);

struct TranslateReply {
  uint32_t status = 0;
  int16_t fileCount = 0;
};
std::array<uint8_t, kTranslateReplySize> EncodeTranslateReply(const TranslateReply& reply);
TranslateReply DecodeTranslateReply(std::span<const uint8_t, kTranslateReplySize> bytes);

// What comes before each returned file's content: {u32 status, u16 name
// length, name, u32 size}.
std::vector<uint8_t> EncodeFileHead(uint32_t status, std::string_view name, uint32_t size);

} // namespace quillory::tovaro::wire
