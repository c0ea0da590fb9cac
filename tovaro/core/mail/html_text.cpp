/*
 * Reduces HTML to plain text in one forward pass, without building a tree. Run looks at the
 * current character and hands tags to Tag and references to DecodeEntity; both tell how far to
 * advance. Output goes through Text and Break, which share a pending-space flag: white space is
 * noted when seen and written once more text follows on the same line. That collapses runs and
 * keeps spaces away from line starts. Inside "pre" elements, counted by depth, white space is kept
 * and line feeds break lines.
 */
#include "tovaro/core/mail/html_text.h"

#include "platform/text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quillory::tovaro::mail {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The prefix must already be lower case, since the text alone is lowered. The position must not
// exceed the text's size, or the unsigned subtraction wraps.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[at + i]) != prefix[i]) return false;
  return true;
}

// A character reference as UTF-8; a reference to nothing printable (NUL, a
// surrogate, past U+10FFFF) becomes the replacement character.
void AppendCharacter(std::string& out, uint32_t c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  AppendUtf8(out, c);
}

struct NamedEntity {
  const char* name;
  uint32_t code;
};
constexpr std::array<NamedEntity, 28> kEntities{{{"auml", 0xE4}, {"ouml", 0xF6}, {"uuml", 0xFC}, {"Auml", 0xC4},
                                                 {"Ouml", 0xD6}, {"Uuml", 0xDC}, {"szlig", 0xDF}, {"eacute", 0xE9},
                                                 {"egrave", 0xE8}, {"agrave", 0xE0}, {"ccedil", 0xE7}, {"aring", 0xE5},
                                                 {"amp", '&'},      {"lt", '<'},        {"gt", '>'},
                                                 {"quot", '"'},     {"apos", '\''},     {"nbsp", 0xA0},
                                                 {"copy", 0xA9},    {"reg", 0xAE},      {"euro", 0x20AC},
                                                 {"ndash", 0x2013}, {"mdash", 0x2014},  {"hellip", 0x2026},
                                                 {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"ldquo", 0x201C},
                                                 {"rdquo", 0x201D}}};

// Decodes the entity at html[at] ('&'); returns the bytes it took, 0 when it
// is not one (the '&' is then text).
size_t DecodeEntity(std::string_view html, size_t at, uint32_t* code) {
  // Looks for the ";" after at most 10 name characters, so a stray "&" in long text costs little.
  // White space, "<" or another "&" ends the search early.
  size_t end = at + 1;
  while (end < html.size() && end - at <= 10 && html[end] != ';' && !IsSpace(html[end]) && html[end] != '&' &&
         html[end] != '<')
    ++end;
  if (end >= html.size() || html[end] != ';') return 0;
  std::string_view name = html.substr(at + 1, end - at - 1);
  if (name.size() >= 2 && name[0] == '#') {
    uint32_t value = 0;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    // Seven digits keep the value within 32 bits even in hex (0xFFFFFFF). Values beyond Unicode
    // still pass here and are replaced in AppendCharacter.
    if (digits.empty() || digits.size() > 7) return 0;
    for (char d : digits) {
      // Gives the digit's value, or -1 for a character outside the base: "&#x41;" gives 4 * 16 + 1
      // = 65, while "&#4A;" is not a reference.
      int v = (d >= '0' && d <= '9') ? d - '0' : (hex && Lower(d) >= 'a' && Lower(d) <= 'f') ? Lower(d) - 'a' + 10 : -1;
      if (v < 0) return 0;
      value = value * (hex ? 16 : 10) + static_cast<uint32_t>(v);
    }
    *code = value;
    return end - at + 1;
  }
  // Names are compared with their case, because "auml" and "Auml" are different letters.
  for (const auto& entity : kEntities) {
    if (name == entity.name) {
      *code = entity.code;
      return end - at + 1;
    }
  }
  return 0;
}

// Tags whose content is not text.
bool IsHiddenElement(std::string_view name) { return name == "script" || name == "style" || name == "title" || name == "head"; }

// Tags that start or end a line of their own.
bool IsBlockElement(std::string_view name) {
  static constexpr const char* kBlocks[] = {"p",  "div", "tr",  "li", "h1", "h2", "h3",         "h4",
                                            "h5", "h6",  "ul",  "ol", "table", "blockquote", "pre", "hr",
                                            "dt", "dd",  "address", "section", "article", "header", "footer"};
  for (const char* block : kBlocks)
    if (name == block) return true;
  return false;
}

class Reducer {
 public:
  explicit Reducer(std::string_view html) : html_(html) {}

  std::string Run() {
    size_t i = 0;
    while (i < html_.size()) {
      const char c = html_[i];
      if (c == '<') {
        i = Tag(i);
      } else if (c == '&') {
        uint32_t code = 0;
        if (size_t used = DecodeEntity(html_, i, &code)) {
          // A no-break space is written as an ordinary space but goes through Text, not the
          // pending flag, so two in a row stay two spaces.
          Text(code == 0xA0 ? std::string(" ") : Utf8(code));
          i += used;
        } else {
          Text("&");
          ++i;
        }
      } else if (IsSpace(c) && pre_ == 0) {
        pendingSpace_ = true;
        ++i;
      } else if (c == '\n' || c == '\r') {
        // Reached only inside "pre". The carriage return is dropped, so CR LF makes one break.
        if (c == '\n') Break();
        ++i;
      } else {
        // Copies byte by byte. The characters tested above are ASCII, so the bytes of a UTF-8
        // sequence all arrive here and stay in order.
        Text(std::string_view(&html_[i], 1));
        ++i;
      }
    }
    while (!out_.empty() && out_.back() == '\n') out_.pop_back();
    return out_;
  }

 private:
  static std::string Utf8(uint32_t code) {
    std::string s;
    AppendCharacter(s, code);
    return s;
  }

  void Text(std::string_view text) {
    // A pending space is dropped at the start of the output or of a line. For "a", blanks and "b"
    // it gives "a b".
    if (pendingSpace_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
    pendingSpace_ = false;
    out_ += text;
  }

  // Spaces at the end of the line are removed before the line feed, including those that came from
  // no-break spaces or "pre" text.
  void Break() {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    out_ += '\n';
    pendingSpace_ = false;
  }

  // Breaks only when the current line has content, so nested or adjacent blocks leave no blank
  // lines: "<div><p>a</p></div><p>b</p>" gives "a" and "b" on two lines.
  void EnsureLineStart() {
    if (!out_.empty() && out_.back() != '\n') Break();
    pendingSpace_ = false;
  }

  // The tag at html_[at] ('<'); returns where the text after it starts.
  size_t Tag(size_t at) {
    if (html_.compare(at, 4, "<!--") == 0) {
      size_t end = html_.find("-->", at + 4);
      // A comment without its end swallows the rest of the input.
      return end == std::string_view::npos ? html_.size() : end + 3;
    }
    size_t i = at + 1;
    const bool closing = i < html_.size() && html_[i] == '/';
    if (closing) ++i;
    std::string name;
    while (i < html_.size() && ((html_[i] >= 'a' && html_[i] <= 'z') || (html_[i] >= 'A' && html_[i] <= 'Z') ||
                                (html_[i] >= '0' && html_[i] <= '9')))
      name += Lower(html_[i++]);
    // Declarations such as "<!DOCTYPE" and "<?" have no name either, but they go on to be skipped
    // like tags. In "a < b" the "<" is kept, and Run continues right after it.
    if (name.empty() && !(i < html_.size() && (html_[i] == '!' || html_[i] == '?'))) {
      Text("<"); // a lone "<" is text
      return at + 1;
    }
    // The end of the tag, past quoted attribute values.
    char quote = 0;
    while (i < html_.size()) {
      const char c = html_[i++];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (!closing && IsHiddenElement(name)) {
      // Skip to the matching end tag.
      const std::string end = "</" + name;
      size_t j = i;
      while (j < html_.size() && !StartsWithNoCase(html_, j, end)) ++j;
      // With no end tag the hidden content runs to the end of the input and nothing more is
      // written.
      if (j >= html_.size()) return html_.size();
      size_t close = html_.find('>', j);
      return close == std::string_view::npos ? html_.size() : close + 1;
    }
    if (name == "br") {
      Break();
    } else if (name == "td" || name == "th") {
      // An opening cell asks for a space, which puts the cells of a row on one line:
      // "<td>a</td><td>b</td>" gives "a b". The first cell of a row gets none because its line is
      // still empty.
      if (!closing) pendingSpace_ = true;
    } else if (IsBlockElement(name)) {
      EnsureLineStart();
      // The depth allows for nested "pre" elements, and a surplus end tag leaves it at 0 rather
      // than below.
      if (name == "pre") pre_ = closing ? (pre_ > 0 ? pre_ - 1 : 0) : pre_ + 1;
    }
    return i;
  }

  // A view, so the caller's text must outlive the Reducer.
  std::string_view html_;
  std::string out_;
  // White space was seen but not yet written; Text settles it, and Break or EnsureLineStart
  // discards it.
  bool pendingSpace_ = false;
  int pre_ = 0;
};

} // namespace

std::string HtmlToText(std::string_view html) { return Reducer(html).Run(); }

} // namespace quillory::tovaro::mail
