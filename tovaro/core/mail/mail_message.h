#pragma once
// One e-mail message as the mail printer needs it: the six texts it prints,
// read from the message's bytes (RFC 5322, MIME) with GMime.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::tovaro::mail {

struct MailMessage {
  std::u16string subject;
  std::u16string date;  // local date and time in the user's format; empty when unknown
  std::u16string from;  // the sender's address
  std::u16string to;    // the To addresses, joined with "; "
  std::u16string cc;    // the Cc addresses, joined with "; "
  std::u16string body;  // the text, line feeds as the message has them
};

// What to read of a message: the headers only (for a listing) or the body too.
enum class MailPart { Headers, Whole };

// Reads a message from its bytes. The date comes from the Date header, else
// from `fallbackTime` (seconds since 1970: when the store received or last
// changed the message); neither gives an empty date. The body is the first
// text/plain part that is not an attachment, else an HTML part reduced to its
// text; quoted-printable and base64 are decoded and every charset converted.
// Bytes that are not a message at all give empty texts, never a failure.
MailMessage ParseMailMessage(std::string_view bytes, MailPart part,
                             std::optional<int64_t> fallbackTime = std::nullopt);

// The headers of a message: its bytes up to and including the blank line that
// ends them (all of it when there is none).
std::string_view MessageHeaders(std::string_view bytes);

// A time as local date-and-time text in the user's locale ("%x %X").
std::u16string FormatMailDate(int64_t secondsSince1970);

} // namespace quillory::tovaro::mail
