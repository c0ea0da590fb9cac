/*
 * Turns the raw bytes of an IMAP session into typed results, keeping no state between calls.
 * ResponseLength comes first: on a buffer that begins at a response it says how many bytes to cut
 * off. ParseTagged then tests the piece for the end of a command, and ParseItems breaks an
 * untagged one into a tree of Items. ParseList, ParseFetch and ParseExists test that tree for one
 * kind of response and give std::nullopt for another, so a caller can offer them whatever arrives.
 * Quote serves the other direction, names going out.
 */
#include "tovaro/core/mail/imap_protocol.h"

#include <cstring>
#include <ctime>

namespace quillory::tovaro::mail::imap {

namespace {

// Folds ASCII letters alone, so other bytes compare as they are and the locale plays no part.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// The literal length announced at the end of a line ("{123}" or "{123+}"
// before the CRLF), if there is one.
std::optional<size_t> TrailingLiteral(std::string_view line) {
  if (line.empty() || line.back() != '}') return std::nullopt;
  size_t open = line.rfind('{');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view digits = line.substr(open + 1, line.size() - open - 2);
  if (!digits.empty() && digits.back() == '+') digits.remove_suffix(1);
  // Twelve digits at most keep the sum below within a 64-bit size_t; a longer number counts as no
  // literal.
  if (digits.empty() || digits.size() > 12) return std::nullopt;
  size_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  return n;
}

// Walks one response from left to right; the methods share pos_, and Items picks the reader by the
// first byte of what comes next.
class ItemParser {
 public:
  explicit ItemParser(std::string_view text) : text_(text) {}

  std::vector<Item> Items(int depth, bool inList) {
    std::vector<Item> items;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ' ') {
        ++pos_;
      } else if (c == ')') {
        if (inList) ++pos_;
        if (inList) return items;
        ++pos_; // a stray ')' is skipped
      } else if (c == '(') {
        ++pos_;
        Item list;
        list.kind = Item::Kind::List;
        // Bounds the recursion. Sixteen nested lists are read; a seventeenth '(' gives an empty
        // list and moves pos_ to the end, which stops the outer levels too.
        if (depth < 16) {
          list.items = Items(depth + 1, true);
        } else {
          pos_ = text_.size();
        }
        items.push_back(std::move(list));
      } else if (c == '"') {
        items.push_back(Quoted());
      } else if (c == '{') {
        auto literal = Literal();
        // A failed Literal leaves pos_ on the '{', so the enclosing lists meet it again, fail as
        // well and return what they have.
        if (!literal) return items;
        items.push_back(std::move(*literal));
      } else {
        items.push_back(Atom());
      }
    }
    return items;
  }

 private:
  Item Quoted() {
    Item item;
    item.kind = Item::Kind::String;
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      // The byte after a backslash is taken as it is, so an escaped quote does not end the string.
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
      item.text += text_[pos_++];
    }
    // A string with no closing quote has taken the rest of the text, and there is nothing to step
    // over.
    if (pos_ < text_.size()) ++pos_;
    return item;
  }

  std::optional<Item> Literal() {
    const size_t close = text_.find('}', pos_);
    if (close == std::string_view::npos) return std::nullopt;
    auto length = TrailingLiteral(text_.substr(pos_, close - pos_ + 1));
    if (!length || close + 3 > text_.size() || text_.compare(close + 1, 2, "\r\n") != 0) return std::nullopt;
    const size_t start = close + 3;
    // start is at most the size here, so the subtraction cannot wrap, while start + *length could.
    if (*length > text_.size() - start) return std::nullopt;
    Item item;
    item.kind = Item::Kind::String;
    item.text = std::string(text_.substr(start, *length));
    // The content is skipped by count, so quotes, parentheses and line breaks in it are never read
    // as syntax.
    pos_ = start + *length;
    return item;
  }

  Item Atom() {
    Item item;
    int brackets = 0;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '[') ++brackets;
      // A ']' without its '[' is plain text and must not take the count below zero.
      if (c == ']' && brackets > 0) --brackets;
      if (brackets == 0 && (c == ' ' || c == '(' || c == ')' || c == '"' || c == '{')) break;
      if (c == '\r' || c == '\n') break;
      item.text += c;
      ++pos_;
    }
    // Without this step Items would call Atom on the same byte forever. The empty atom is still
    // added to the items.
    if (item.text.empty()) ++pos_; // a lone CR or LF
    return item;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

bool IsNumber(std::string_view text) {
  // Ten digits hold any 32-bit value and cannot overflow Number, but they can exceed 32 bits, so
  // callers check the range.
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

uint64_t Number(std::string_view text) {
  uint64_t n = 0;
  for (char c : text) n = n * 10 + static_cast<uint64_t>(c - '0');
  return n;
}

} // namespace

// A line that announces a literal does not end the response. For "* 1 FETCH (BODY[] {5}" the CRLF
// is at 21, so the search goes on at 21 + 2 + 5 = 28; the line ")" then ends at 29 and the result
// is 31.
std::optional<size_t> ResponseLength(std::string_view bytes, size_t limit) {
  size_t pos = 0;
  for (;;) {
    const size_t end = bytes.find("\r\n", pos);
    if (end == std::string_view::npos) {
      if (bytes.size() > limit) return std::nullopt;
      return 0;
    }
    auto literal = TrailingLiteral(bytes.substr(pos, end - pos));
    if (!literal) {
      if (end + 2 > limit) return std::nullopt;
      return end + 2;
    }
    // The announced size is tested, so an oversized literal is refused before its bytes are
    // collected. Testing *literal alone first keeps the sum from wrapping.
    if (*literal > limit || end + 2 + *literal > limit) return std::nullopt;
    if (bytes.size() < end + 2 + *literal) return 0;
    pos = end + 2 + *literal;
  }
}

std::vector<Item> ParseItems(std::string_view response) {
  if (response.size() >= 2 && response.substr(response.size() - 2) == "\r\n") response.remove_suffix(2);
  return ItemParser(response).Items(0, false);
}

std::optional<TaggedResult> ParseTagged(std::string_view response, std::string_view tag) {
  // The space after the tag matters: without it "Q1" would also match "Q10 OK".
  if (response.size() <= tag.size() || response.compare(0, tag.size(), tag) != 0 || response[tag.size()] != ' ')
    return std::nullopt;
  std::string_view rest = response.substr(tag.size() + 1);
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  const size_t space = rest.find(' ');
  TaggedResult result;
  // With no space in the rest, substr takes all of it as the status and the text stays empty.
  result.status = std::string(rest.substr(0, space));
  for (char& c : result.status)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (space != std::string_view::npos) result.text = std::string(rest.substr(space + 1));
  return result;
}

std::optional<ListEntry> ParseList(const std::vector<Item>& items) {
  if (items.size() < 5 || items[0].text != "*" || !EqualNoCase(items[1].text, "LIST") ||
      items[2].kind != Item::Kind::List)
    return std::nullopt;
  ListEntry entry;
  for (const Item& attribute : items[2].items)
    if (attribute.kind == Item::Kind::Atom) entry.attributes.push_back(attribute.text);
  // A bare NIL means no delimiter; a quoted "NIL" is a String item and is kept as text.
  if (!(items[3].kind == Item::Kind::Atom && EqualNoCase(items[3].text, "NIL"))) entry.delimiter = items[3].text;
  if (items[4].kind == Item::Kind::List) return std::nullopt;
  entry.name = items[4].text;
  return entry;
}

std::optional<FetchEntry> ParseFetch(const std::vector<Item>& items) {
  if (items.size() < 4 || items[0].text != "*" || !IsNumber(items[1].text) || !EqualNoCase(items[2].text, "FETCH") ||
      items[3].kind != Item::Kind::List)
    return std::nullopt;
  FetchEntry entry;
  bool haveBody = false;
  const auto& fields = items[3].items;
  // The fields are name and value in turn; a last name without a value is left out.
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    const Item& name = fields[i];
    const Item& value = fields[i + 1];
    if (name.kind != Item::Kind::Atom) break;
    if (EqualNoCase(name.text, "UID") && IsNumber(value.text)) {
      const uint64_t uid = Number(value.text);
      // Out of range leaves uid at 0, which drops the entry at the end.
      if (uid > 0 && uid <= 0xFFFFFFFFu) entry.uid = static_cast<uint32_t>(uid);
    } else if (EqualNoCase(name.text, "INTERNALDATE") && value.kind == Item::Kind::String) {
      entry.internalDate = ParseInternalDate(value.text);
    } else if (StartsWithNoCase(name.text, "BODY[") && !haveBody && value.kind == Item::Kind::String) {
      // A NIL section is an Atom, not a String, so it does not come here and the body stays empty.
      entry.body = value.text;
      haveBody = true;
    }
  }
  // A server may send a FETCH unasked, for a changed flag say, with no UID; it cannot be matched
  // to a message key.
  if (entry.uid == 0) return std::nullopt;
  return entry;
}

std::optional<uint32_t> ParseExists(const std::vector<Item>& items) {
  if (items.size() != 3 || items[0].text != "*" || !IsNumber(items[1].text) || !EqualNoCase(items[2].text, "EXISTS"))
    return std::nullopt;
  const uint64_t n = Number(items[1].text);
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<uint32_t>(n);
}

std::optional<std::string> Quote(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // A line break would end the command early and turn the rest of the name into another one.
    if (c == '\r' || c == '\n' || c == '\0') return std::nullopt;
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::optional<int64_t> ParseInternalDate(std::string_view text) {
  // dd-Mon-yyyy hh:mm:ss +zzzz, the day may be space-padded.
  std::string s(text);
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  std::tm parts{};
  const char* rest = strptime(s.c_str(), "%d-%b-%Y %H:%M:%S", &parts);
  if (!rest) return std::nullopt;
  while (*rest == ' ') ++rest;
  int offset = 0;
  if ((rest[0] == '+' || rest[0] == '-') && std::strlen(rest) >= 5) {
    for (int i = 1; i <= 4; ++i)
      if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
    const int hours = (rest[1] - '0') * 10 + (rest[2] - '0');
    const int minutes = (rest[3] - '0') * 10 + (rest[4] - '0');
    // The offset is taken off the time read as UTC: "-0700" gives (7 * 60 + 0) * 60 * -1 = -25200,
    // so 02:44:25 becomes 09:44:25 UTC. With no zone the offset stays 0.
    offset = (hours * 60 + minutes) * 60 * (rest[0] == '-' ? -1 : 1);
  }
  // timegm takes the fields as UTC; mktime would apply this machine's own zone.
  const std::time_t utc = timegm(&parts);
  if (utc == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(utc) - offset;
}

} // namespace quillory::tovaro::mail::imap
