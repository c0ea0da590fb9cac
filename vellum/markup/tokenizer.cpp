#include "vellum/markup/tokenizer.h"

#include "platform/text.h"

#include <charconv>

namespace quillory::vellum {

namespace {

// Limits that keep a hostile file from turning a few bytes into much memory:
// names and references are short, a tag has few attributes, and a text token
// is handed on in pieces.
constexpr size_t kMaxNameLength = 64;
constexpr size_t kMaxAttributes = 64;
constexpr size_t kMaxValueLength = 64 * 1024;
constexpr size_t kMaxReferenceLength = 10;
constexpr size_t kTextPiece = 64 * 1024;

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsNameChar(int c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.'; }
char Lower(int c) { return static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c); }

void AppendCodePoint(std::u16string* out, long cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(cp));
  }
}

} // namespace

const std::u16string* Token::Find(std::string_view attribute) const {
  for (const auto& a : attributes)
    if (a.name == attribute) return &a.value;
  return nullptr;
}

long DecodeCharacterReference(std::string_view name) {
  struct Named {
    std::string_view name;
    long cp;
  };
  // The builder writes quot, rsquo, lt and gt for the characters it must
  // not leave bare, and leaves "&" itself alone; rsquo stands for the
  // apostrophe the application passed.
  static constexpr Named kNamed[] = {{"quot", '"'}, {"rsquo", '\''}, {"lt", '<'},       {"gt", '>'},
                                     {"amp", '&'},  {"apos", '\''},  {"nbsp", 0xA0}, {"lsquo", '\''}};
  for (const auto& n : kNamed)
    if (name == n.name) return n.cp;
  if (name.size() < 2 || name[0] != '#') return -1;
  std::string_view digits = name.substr(1);
  int base = 10;
  if (digits[0] == 'x' || digits[0] == 'X') {
    base = 16;
    digits.remove_prefix(1);
  }
  long cp = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, base);
  if (error != std::errc() || end != digits.data() + digits.size()) return -1;
  // Control characters, surrogates and values beyond Unicode are no text.
  if (cp < 0x20 || cp == 0x7F || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return -1;
  return cp;
}

void Tokenizer::FlushBytes(std::string* pending, std::u16string* out) {
  if (pending->empty()) return;
  *out += Decode(*pending);
  pending->clear();
}

std::u16string Tokenizer::Decode(std::string_view bytes) const { return utf8_ ? FromUtf8(bytes) : FromCodePage(bytes); }

void Tokenizer::ReadEntity(std::string* pending, std::u16string* out) {
  // At "&": a reference is a short run of letters, digits or "#" up to ";".
  // Anything else leaves the ampersand as text.
  std::string name;
  size_t i = 1;
  for (int c = reader_.Peek(i); c != ';'; c = reader_.Peek(++i)) {
    if (c < 0 || name.size() >= kMaxReferenceLength || !(IsNameChar(c) || c == '#')) {
      name.clear();
      break;
    }
    name.push_back(static_cast<char>(c));
  }
  long cp = name.empty() ? -1 : DecodeCharacterReference(name);
  if (cp < 0) {
    pending->push_back('&');
    reader_.Advance();
    return;
  }
  FlushBytes(pending, out);
  AppendCodePoint(out, cp);
  reader_.Advance(i + 1);
}

void Tokenizer::SkipPast(std::string_view terminator) {
  while (!reader_.AtEnd()) {
    if (reader_.LookingAt(terminator)) {
      reader_.Advance(terminator.size());
      return;
    }
    reader_.Advance();
  }
}

bool Tokenizer::ReadValue(int quote, std::u16string* value) {
  std::string pending;
  for (int c = reader_.Peek();; c = reader_.Peek()) {
    if (c < 0) {
      FlushBytes(&pending, value);
      return quote == 0;
    }
    if (quote ? c == quote : (IsSpace(c) || c == '>')) break;
    if (value->size() + pending.size() >= kMaxValueLength) {
      reader_.Advance(); // the rest of an overlong value is dropped
    } else if (c == '&') {
      ReadEntity(&pending, value);
    } else {
      pending.push_back(static_cast<char>(c));
      reader_.Advance();
    }
  }
  if (quote) reader_.Advance(); // the closing quote
  FlushBytes(&pending, value);
  return true;
}

bool Tokenizer::ReadAttribute(Token* tag) {
  std::string name;
  for (int c = reader_.Peek(); c >= 0 && !IsSpace(c) && c != '=' && c != '>' && c != '/'; c = reader_.Peek()) {
    if (name.size() < kMaxNameLength) name.push_back(Lower(c));
    reader_.Advance();
  }
  if (name.empty()) { // a stray "/" or "=": step over it
    reader_.Advance();
    return !reader_.AtEnd();
  }
  while (IsSpace(reader_.Peek())) reader_.Advance();
  std::u16string value;
  if (reader_.Peek() == '=') {
    reader_.Advance();
    while (IsSpace(reader_.Peek())) reader_.Advance();
    int quote = reader_.Peek();
    if (quote == '"' || quote == '\'') {
      reader_.Advance();
      if (!ReadValue(quote, &value)) return false; // cut off inside the value
    } else {
      ReadValue(0, &value);
    }
  }
  if (tag->attributes.size() < kMaxAttributes && !tag->Find(name))
    tag->attributes.push_back({std::move(name), std::move(value)});
  return true;
}

std::optional<Token> Tokenizer::ReadTag() {
  // At "<" followed by a letter, or "</" followed by a letter.
  Token tag;
  reader_.Advance();
  tag.kind = Token::Kind::kStartTag;
  if (reader_.Peek() == '/') {
    tag.kind = Token::Kind::kEndTag;
    reader_.Advance();
  }
  for (int c = reader_.Peek(); c >= 0 && IsNameChar(c); c = reader_.Peek()) {
    if (tag.name.size() < kMaxNameLength) tag.name.push_back(Lower(c));
    reader_.Advance();
  }
  for (;;) {
    while (IsSpace(reader_.Peek())) reader_.Advance();
    int c = reader_.Peek();
    if (c < 0) return std::nullopt; // cut off: the tag is dropped
    if (c == '>') {
      reader_.Advance();
      return tag;
    }
    if (c == '/' && reader_.Peek(1) == '>') {
      reader_.Advance(2);
      return tag;
    }
    if (tag.kind == Token::Kind::kEndTag) { // an end tag carries nothing more
      reader_.Advance();
      continue;
    }
    if (!ReadAttribute(&tag)) return std::nullopt;
  }
}

Token Tokenizer::Next() {
  std::string pending;
  Token text;
  text.kind = Token::Kind::kText;
  for (;;) {
    int c = reader_.Peek();
    if (c < 0) break;
    if (c == '<') {
      int next = reader_.Peek(1);
      bool startsTag = IsLetter(next) || (next == '/' && IsLetter(reader_.Peek(2)));
      bool startsOther = next == '!' || next == '?' || next == '/';
      if ((startsTag || startsOther) && (!pending.empty() || !text.text.empty())) break; // text first
      if (startsTag) {
        if (auto tag = ReadTag()) return std::move(*tag);
        continue; // cut off at the end of the input
      }
      if (startsOther) {
        SkipPast(reader_.LookingAt("<!--") ? "-->" : ">");
        continue;
      }
    }
    if (c == '&') {
      ReadEntity(&pending, &text.text);
    } else {
      pending.push_back(static_cast<char>(c));
      reader_.Advance();
    }
    // A long text is handed on in pieces, never inside a UTF-8 character.
    if (pending.size() + text.text.size() >= kTextPiece && !(utf8_ && (reader_.Peek() & 0xC0) == 0x80)) break;
  }
  FlushBytes(&pending, &text.text);
  if (text.text.empty()) return Token{};
  return text;
}

std::string Tokenizer::ReadContentUntilEndTag(std::string_view name) {
  std::string content;
  const std::string endTag = "</" + std::string(name);
  while (!reader_.AtEnd()) {
    if (reader_.LookingAt(endTag)) {
      int after = reader_.Peek(endTag.size());
      if (after < 0 || after == '>' || IsSpace(after)) {
        SkipPast(">");
        break;
      }
    }
    content.push_back(static_cast<char>(reader_.Peek()));
    reader_.Advance();
  }
  return content;
}

} // namespace quillory::vellum
