/*
 * Turns session messages into bytes and back with functions that keep no state and do no input or
 * output. The fixed-size encoders start from a zeroed array and store fields at set offsets, so
 * bytes they leave alone go out as zero. Their decoders read the same offsets, so a layout change
 * has to be made in both halves of a pair. The decoders that return an optional check the leading
 * length first. Messages of varying size are read in steps: the version head gives the text
 * length, and the text, once received, goes to FindVersionValue.
 */
#include "tovaro/core/link/wire_messages.h"

#include "tovaro/core/link/byte_order.h"

#include <algorithm>
#include <cstring>

namespace quillory::tovaro::wire {

// A command is a message head with nothing after it, so its length is the head's own 4 bytes.
std::array<uint8_t, kCommandSize> EncodeCommand(MessageType type) {
  return EncodeMessageHead(static_cast<uint16_t>(kCommandSize), type);
}

MessageHead DecodeMessageHead(std::span<const uint8_t, kMessageHeadSize> bytes) {
  return {GetU16(bytes), GetU16(bytes.subspan(2))};
}

std::array<uint8_t, kMessageHeadSize> EncodeMessageHead(uint16_t length, uint16_t type) {
  std::array<uint8_t, kMessageHeadSize> bytes{};
  PutU16(bytes, length);
  PutU16(std::span(bytes).subspan(2), type);
  return bytes;
}

// A field filled to its last byte has no zero; find then returns the end and the whole field is
// the text.
std::string ReadTextField(std::span<const uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

// Zeroes the field first so that a short text is terminated. A text as long as the field or longer
// leaves no zero: 20 characters in a 16-byte login field keep the first 16.
void WriteTextField(std::span<uint8_t> field, std::string_view text) {
  std::fill(field.begin(), field.end(), uint8_t{0});
  std::memcpy(field.data(), text.data(), std::min(text.size(), field.size()));
}

// The layout is 4 bytes of head, then two fields of 16, which makes 36.
std::array<uint8_t, kLoginRequestSize> EncodeLoginRequest(std::string_view login, std::string_view password) {
  std::array<uint8_t, kLoginRequestSize> bytes{};
  PutU16(bytes, static_cast<uint16_t>(kLoginRequestSize));
  PutU16(std::span(bytes).subspan(2), kLoginRequest);
  WriteTextField(std::span(bytes).subspan(4, kLoginFieldWidth), login);
  WriteTextField(std::span(bytes).subspan(4 + kLoginFieldWidth, kLoginFieldWidth), password);
  return bytes;
}

// Both head values are checked before the fields are read, so a message of another type is not
// taken for a login.
std::optional<LoginRequest> DecodeLoginRequest(std::span<const uint8_t, kLoginRequestSize> bytes) {
  if (GetU16(bytes) != kLoginRequestSize || GetU16(bytes.subspan(2)) != kLoginRequest) return std::nullopt;
  return LoginRequest{ReadTextField(bytes.subspan(4, kLoginFieldWidth)),
                      ReadTextField(bytes.subspan(4 + kLoginFieldWidth, kLoginFieldWidth))};
}

// Unlike a login request, this block has no type after its length: 2 + 50 + 50 = 102, and the name
// starts at byte 2.
std::array<uint8_t, kCreateUserSize> EncodeCreateUser(std::string_view name, std::string_view password) {
  std::array<uint8_t, kCreateUserSize> bytes{};
  PutU16(bytes, static_cast<uint16_t>(kCreateUserSize));
  WriteTextField(std::span(bytes).subspan(2, kUserFieldWidth), name);
  WriteTextField(std::span(bytes).subspan(2 + kUserFieldWidth, kUserFieldWidth), password);
  return bytes;
}

std::optional<CreateUser> DecodeCreateUser(std::span<const uint8_t, kCreateUserSize> bytes) {
  if (GetU16(bytes) != kCreateUserSize) return std::nullopt;
  return CreateUser{ReadTextField(bytes.subspan(2, kUserFieldWidth)),
                    ReadTextField(bytes.subspan(2 + kUserFieldWidth, kUserFieldWidth))};
}

// The id takes bytes 2 to 5; the last four of the 10 bytes stay zero.
std::array<uint8_t, kCreateUserReplySize> EncodeCreateUserReply(uint32_t id) {
  std::array<uint8_t, kCreateUserReplySize> bytes{};
  PutU16(bytes, static_cast<uint16_t>(kCreateUserReplySize));
  PutU32(std::span(bytes).subspan(2), id);
  return bytes;
}

uint32_t DecodeCreateUserReply(std::span<const uint8_t, kCreateUserReplySize> bytes) { return GetU32(bytes.subspan(2)); }

std::array<uint8_t, kUserListHeadSize> EncodeUserListHead(int16_t count) {
  std::array<uint8_t, kUserListHeadSize> bytes{};
  // A negative count adds no entries to the length, though it is still sent as given. Two entries
  // make 4 + 2 * 54 = 112.
  const size_t length = kUserListHeadSize + kUserEntrySize * static_cast<size_t>(std::max<int16_t>(count, 0));
  // The length field holds 16 bits and stops at 65535, which happens from 1214 entries on (4 +
  // 1214 * 54 = 65560). For such lists the count, not the length, tells how many entries follow.
  PutU16(bytes, static_cast<uint16_t>(std::min<size_t>(length, UINT16_MAX)));
  PutU16(std::span(bytes).subspan(2), static_cast<uint16_t>(count));
  return bytes;
}

int16_t DecodeUserListCount(std::span<const uint8_t, kUserListHeadSize> bytes) {
  return static_cast<int16_t>(GetU16(bytes.subspan(2)));
}

std::array<uint8_t, kUserEntrySize> EncodeUserEntry(const UserEntry& entry) {
  std::array<uint8_t, kUserEntrySize> bytes{};
  PutU32(bytes, entry.id);
  // Writing at most 49 of the 50 name bytes leaves the last one zero, so a listed name is always
  // terminated.
  WriteTextField(std::span(bytes).subspan(4, kLongestListedName), entry.name);
  return bytes;
}

UserEntry DecodeUserEntry(std::span<const uint8_t, kUserEntrySize> bytes) {
  return {GetU32(bytes), ReadTextField(bytes.subspan(4, kUserFieldWidth))};
}

std::vector<uint8_t> EncodeVersionReply(std::string_view version) {
  // Version "1.00" gives a text of 22 bytes, so the reply has 26 and its head reads {26, 22}.
  const std::string text = "<" + std::string(kVersionTag) + "=" + std::string(version) + ">";
  std::vector<uint8_t> bytes(kVersionReplyHeadSize + text.size());
  PutU16(bytes, static_cast<uint16_t>(bytes.size()));
  PutU16(std::span(bytes).subspan(2), static_cast<uint16_t>(text.size()));
  std::memcpy(bytes.data() + kVersionReplyHeadSize, text.data(), text.size());
  return bytes;
}

// Tells the caller how many text bytes to receive after the head.
uint16_t DecodeVersionTextLength(std::span<const uint8_t, kVersionReplyHeadSize> bytes) { return GetU16(bytes.subspan(2)); }

std::optional<std::string> FindVersionValue(std::string_view text) {
  // A "<" that does not open the tag is passed over and the search resumes one character later, so
  // other text or tags may come before it.
  for (size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
    const std::string_view rest = text.substr(open + 1);
    if (rest.substr(0, kVersionTag.size()) != kVersionTag) continue;
    // The size test comes first because it guards the index. Asking for "=" right after the tag
    // also rejects longer names that merely begin with it.
    if (rest.size() <= kVersionTag.size() || rest[kVersionTag.size()] != '=') continue;
    const std::string_view value = rest.substr(kVersionTag.size() + 1);
    // Without a ">" find gives npos, and substr then takes all that is left.
    return std::string(value.substr(0, value.find('>')));
  }
  return std::nullopt;
}

// Bytes 6 to 9 and 12 to 15 are not set from the header and go out as zero.
std::array<uint8_t, kTranslateHeaderSize> EncodeTranslateHeader(const TranslateHeader& header) {
  std::array<uint8_t, kTranslateHeaderSize> bytes{};
  const std::span<uint8_t> at(bytes);
  PutU16(at, static_cast<uint16_t>(kTranslateHeaderSize));
  PutU32(at.subspan(2), header.userId);
  PutU16(at.subspan(10), header.conversionType);
  PutU16(at.subspan(16), header.nameLength);
  PutU32(at.subspan(18), header.fileSize);
  return bytes;
}

std::optional<TranslateHeader> DecodeTranslateHeader(std::span<const uint8_t, kTranslateHeaderSize> bytes) {
  if (GetU16(bytes) != kTranslateHeaderSize) return std::nullopt;
  return TranslateHeader{GetU32(bytes.subspan(2)), GetU16(bytes.subspan(10)), GetU16(bytes.subspan(16)),
                         GetU32(bytes.subspan(18))};
}

// The status sits at byte 6 and the count at byte 10; bytes 2 to 5 and 12 to 15 stay zero.
std::array<uint8_t, kTranslateReplySize> EncodeTranslateReply(const TranslateReply& reply) {
  std::array<uint8_t, kTranslateReplySize> bytes{};
  const std::span<uint8_t> at(bytes);
  PutU16(at, static_cast<uint16_t>(kTranslateReplySize));
  PutU32(at.subspan(6), reply.status);
  PutU16(at.subspan(10), static_cast<uint16_t>(reply.fileCount));
  return bytes;
}

TranslateReply DecodeTranslateReply(std::span<const uint8_t, kTranslateReplySize> bytes) {
  // The cast restores the sign: 0xFFFF on the wire is a count of -1.
  return {GetU32(bytes.subspan(6)), static_cast<int16_t>(GetU16(bytes.subspan(10)))};
}

std::vector<uint8_t> EncodeFileHead(uint32_t status, std::string_view name, uint32_t size) {
  // The name is cut to what its 16-bit length field can express, so the length sent and the name
  // bytes agree.
  const size_t nameLength = std::min<size_t>(name.size(), UINT16_MAX);
  std::vector<uint8_t> bytes(kFileStatusSize + kFileNameLengthSize + nameLength + kFileSizeSize);
  const std::span<uint8_t> at(bytes);
  PutU32(at, status);
  PutU16(at.subspan(4), static_cast<uint16_t>(nameLength));
  std::memcpy(bytes.data() + 6, name.data(), nameLength);
  // The size follows the name directly, so its offset varies: a 5-byte name puts it at byte 11 of
  // 15.
  PutU32(at.subspan(6 + nameLength), size);
  return bytes;
}

} // namespace quillory::tovaro::wire
