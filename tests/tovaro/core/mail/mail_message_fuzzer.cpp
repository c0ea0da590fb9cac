// A mail file's bytes, as a Maildir message and as an mbox file, to the texts
// the mail printer lists and prints.
#include "tovaro/core/mail/body_lines.h"
#include "tovaro/core/mail/html_text.h"
#include "tovaro/core/mail/imap_protocol.h"
#include "tovaro/core/mail/mail_message.h"
#include "tovaro/core/mail/mbox_format.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace quillory::tovaro::mail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ParseMailMessage(bytes, MailPart::Headers, 0);
  const MailMessage message = ParseMailMessage(bytes, MailPart::Whole);
  BodyLines(message.body);
  for (const MboxMessage& m : SplitMbox(bytes)) {
    if (m.offset > bytes.size() || m.length > bytes.size() - m.offset) __builtin_trap();
    ParseMailMessage(UnquoteFromLines(bytes.substr(m.offset, m.length)), MailPart::Whole, m.received);
  }
  HtmlToText(bytes);
  // The same bytes as a server's answer.
  if (auto length = imap::ResponseLength(bytes, 1 << 20); length && *length > 0) {
    const auto items = imap::ParseItems(bytes.substr(0, *length));
    imap::ParseList(items);
    imap::ParseFetch(items);
    imap::ParseExists(items);
  }
  return 0;
}
