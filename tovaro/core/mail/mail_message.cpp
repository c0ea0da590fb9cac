/*
 * Parses the bytes of one message with GMime and fills in the texts that a listing or a printout
 * needs. ParseMailMessage leads the work: it cuts the input to the headers when only those are
 * wanted, parses it and collects subject, date and addresses. For a whole message it also picks a
 * text part, undoes its transfer encoding and brings its charset to UTF-8, then UTF-16. Plain text
 * is preferred to HTML.
 */
#include "tovaro/core/mail/mail_message.h"

#include "platform/text.h"
#include "tovaro/core/mail/html_text.h"

#include <gmime/gmime.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace quillory::tovaro::mail {

namespace {

// GMime must be initialised before its other functions are used; call_once keeps this to a single
// run even when several threads parse at once.
void InitGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

// Releases one reference, so it suits only objects this code owns. Pointers from GMime getters,
// such as the message's MIME part, are borrowed and must not be wrapped in it.
struct ObjectUnref {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct GFree {
  void operator()(void* p) const { g_free(p); }
};

std::u16string Wide(const char* utf8) { return utf8 ? FromUtf8(utf8) : std::u16string(); }

// Every mailbox address of a list, groups opened, in order.
void CollectAddresses(InternetAddressList* list, std::vector<std::string>* out) {
  if (!list) return;
  const int count = internet_address_list_length(list);
  for (int i = 0; i < count; ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
      const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
      // Only the bare address is kept, without the display name. Empty ones are skipped, so
      // JoinAddresses produces no stray separators.
      if (addr && *addr) out->emplace_back(addr);
    } else if (INTERNET_ADDRESS_IS_GROUP(address)) {
      // The group's members are added at the group's own place, which keeps the order of the
      // header.
      CollectAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
    }
  }
}

std::u16string JoinAddresses(InternetAddressList* list) {
  std::vector<std::string> addresses;
  CollectAddresses(list, &addresses);
  std::string joined;
  for (const std::string& a : addresses) {
    if (!joined.empty()) joined += "; ";
    joined += a;
  }
  return FromUtf8(joined);
}

// The decoded bytes of a leaf part (transfer encoding undone).
std::string DecodedContent(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (!content) return {};
  GObjectPtr<GMimeStream> sink(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(content, sink.get());
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.get()));
  // The array belongs to the stream, so its bytes are copied before sink is released. Copying by
  // length also keeps zero bytes.
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// A part's text as UTF-8: from its declared charset, else as UTF-8 when it
// is that, else from the 8-bit charset that fits it best.
std::string TextAsUtf8(GMimePart* part) {
  std::string raw = DecodedContent(part);
  const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
  // Parts labelled utf-8 or us-ascii are not converted but judged by their bytes below, so a
  // Latin-1 text with a wrong utf-8 label still reaches the 8-bit guess.
  if (charset && *charset && g_ascii_strcasecmp(charset, "utf-8") != 0 && g_ascii_strcasecmp(charset, "us-ascii") != 0) {
    gsize written = 0;
    GError* error = nullptr;
    const char* iconvName = g_mime_charset_iconv_name(charset);
    std::unique_ptr<char, GFree> converted(
        g_convert_with_fallback(raw.data(), static_cast<gssize>(raw.size()), "UTF-8", iconvName, "?", nullptr, &written, &error));
    // A failed conversion, for example from an unknown charset, is not final: the raw bytes go on
    // to the UTF-8 test.
    if (error) g_error_free(error);
    if (converted) return std::string(converted.get(), written);
  }
  if (g_utf8_validate(raw.data(), static_cast<gssize>(raw.size()), nullptr)) return raw;
  std::unique_ptr<char, GFree> guessed(g_mime_utils_decode_8bit(nullptr, raw.data(), raw.size()));
  return guessed ? std::string(guessed.get()) : std::string();
}

bool IsType(GMimeObject* object, const char* type, const char* subtype) {
  GMimeContentType* contentType = g_mime_object_get_content_type(object);
  return contentType && g_mime_content_type_is_type(contentType, type, subtype);
}

bool IsAttachment(GMimeObject* object) {
  GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
  return disposition && g_mime_content_disposition_is_attachment(disposition);
}

// Finds the first plain-text part, and the first HTML part, that are not
// attachments; a forwarded message's parts are not looked into.
void FindTextParts(GMimeObject* object, GMimePart** plain, GMimePart** html, int depth) {
  // Levels 0 to 32 are searched; the bound keeps deeply nested multiparts from exhausting the
  // stack. A plain part already found ends the search.
  if (!object || depth > 32 || *plain) return;
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count && !*plain; ++i) FindTextParts(g_mime_multipart_get_part(multipart, i), plain, html, depth + 1);
    return;
  }
  if (!GMIME_IS_PART(object) || IsAttachment(object)) return;
  // An HTML part is only remembered, because a plain part may still follow. With HTML first and
  // plain text second, both are found and BodyText takes the plain one.
  if (IsType(object, "text", "plain")) {
    *plain = GMIME_PART(object);
  } else if (IsType(object, "text", "html") && !*html) {
    *html = GMIME_PART(object);
  }
}

std::u16string BodyText(GMimeMessage* message) {
  GMimePart* plain = nullptr;
  GMimePart* html = nullptr;
  // Both results are borrowed from the message and stay valid only while it lives.
  FindTextParts(g_mime_message_get_mime_part(message), &plain, &html, 0);
  if (plain) return FromUtf8(TextAsUtf8(plain));
  if (html) return FromUtf8(HtmlToText(TextAsUtf8(html)));
  return {};
}

} // namespace

std::string_view MessageHeaders(std::string_view bytes) {
  // The result is a view into the caller's bytes. For "A: b\n\nText" the first line feed is at 4,
  // so the view covers 6 bytes.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') return bytes.substr(0, i + 2);
    if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') return bytes.substr(0, i + 3);
  }
  return bytes;
}

std::u16string FormatMailDate(int64_t secondsSince1970) {
  const std::time_t time = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  if (!localtime_r(&time, &local)) return {};
  char text[128];
  // strftime returns 0 when the text does not fit, which gives an empty date.
  const size_t n = std::strftime(text, sizeof text, "%x %X", &local);
  return FromUtf8(std::string_view(text, n));
}

MailMessage ParseMailMessage(std::string_view bytes, MailPart part, std::optional<int64_t> fallbackTime) {
  InitGMime();
  MailMessage out;
  if (part == MailPart::Headers) bytes = MessageHeaders(bytes);
  // GMime reads from its own copy of the bytes.
  GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
  GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  // The fallback goes in first and stays unless the message has a Date header that GMime can read.
  std::optional<int64_t> when = fallbackTime;
  if (message) {
    out.subject = Wide(g_mime_message_get_subject(message.get()));
    if (GDateTime* date = g_mime_message_get_date(message.get())) when = g_date_time_to_unix(date);
    std::vector<std::string> senders;
    CollectAddresses(g_mime_message_get_from(message.get()), &senders);
    // Sender counts only when From yields no address. If From lists several, the first one is
    // used.
    if (senders.empty()) CollectAddresses(g_mime_message_get_sender(message.get()), &senders);
    if (!senders.empty()) out.from = FromUtf8(senders.front());
    out.to = JoinAddresses(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO));
    out.cc = JoinAddresses(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_CC));
    if (part == MailPart::Whole) out.body = BodyText(message.get());
  }
  if (when) out.date = FormatMailDate(*when);
  return out;
}

} // namespace quillory::tovaro::mail
