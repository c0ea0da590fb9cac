/*
 * Parses registry text into a list of keys with their values, answers lookups and edits on that
 * list, and writes it back as text. Names are compared without regard to ASCII case, and every
 * added key passes IsValidKeyPath first. Parse builds its result through the same CreateKey and
 * SetValue that callers use, so repeated keys merge and a repeated value takes the last data.
 * Serialize relies on Quote to escape quotes, backslashes and control characters, and Unquote is
 * its counterpart on the way in.
 */
#include "platform/com/registry_document.h"

#include <algorithm>
#include <cstdio>

namespace quillory::com {

namespace {

constexpr size_t kMaxNameBytes = 255;
constexpr size_t kMaxPathBytes = 4096;

// Folds A to Z alone, so the bytes of other UTF-8 letters must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Lower(x) == Lower(y);
         });
}

// `path` is `parent` or lies below it.
bool IsWithin(std::string_view path, std::string_view parent) {
  if (path.size() < parent.size() || !EqualNoCase(path.substr(0, parent.size()), parent)) return false;
  // The next character must be a backslash, so A\BC is not taken to lie below A\B.
  return path.size() == parent.size() || path[parent.size()] == '\\';
}

// Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and count as
// control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '"': out += "\\\""; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (IsControl(c)) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        out += hex;
      } else {
        out += c;
      }
    }
  }
  return out + "\"";
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string at text[*at]; advances past its closing quote.
bool Unquote(std::string_view text, size_t* at, std::string* out, std::string* reason) {
  if (*at >= text.size() || text[*at] != '"') {
    *reason = "a text in double quotes was expected";
    return false;
  }
  out->clear();
  for (size_t i = *at + 1; i < text.size(); ++i) {
    char c = text[i];
    // The position moves only on success; after a failure *at still marks where the text was
    // expected.
    if (c == '"') {
      *at = i + 1;
      return true;
    }
    if (c != '\\') {
      *out += c;
      continue;
    }
    // A backslash at the very end has nothing to escape and leads to the missing-quote error.
    if (++i >= text.size()) break;
    switch (text[i]) {
    case '\\': *out += '\\'; break;
    case '"': *out += '"'; break;
    case 'n': *out += '\n'; break;
    case 'r': *out += '\r'; break;
    case 't': *out += '\t'; break;
    case 'x': {
      // The bounds tests keep a text cut off after \x from being read past its end. For \x1F high
      // is 1 and low is 15, giving 31.
      int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0 || (high == 0 && low == 0)) {
        *reason = "\\x must be followed by two hex digits other than 00";
        return false;
      }
      *out += static_cast<char>(high * 16 + low);
      i += 2;
      break;
    }
    default:
      *reason = std::string("unknown escape \\") + text[i];
      return false;
    }
  }
  *reason = "the closing double quote is missing";
  return false;
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

std::string_view Trim(std::string_view line) {
  size_t a = SkipBlanks(line, 0);
  // Carriage returns at the end go too, so files with CRLF line ends parse the same.
  size_t b = line.size();
  while (b > a && (line[b - 1] == ' ' || line[b - 1] == '\t' || line[b - 1] == '\r')) --b;
  return line.substr(a, b - a);
}

// `@="data"` or `"name"="data"`.
bool ParseValueLine(std::string_view line, RegistryValue* value, std::string* reason) {
  size_t at = 0;
  // The line must not be empty; Parse skips empty lines before it gets here.
  if (line[0] == '@') {
    value->name.clear();
    at = 1;
  } else if (!Unquote(line, &at, &value->name, reason)) {
    return false;
  } else if (value->name.empty()) {
    *reason = "a value name may not be empty (write @ for the default value)";
    return false;
  }
  at = SkipBlanks(line, at);
  if (at >= line.size() || line[at] != '=') {
    *reason = "\"=\" was expected after the value name";
    return false;
  }
  at = SkipBlanks(line, at + 1);
  if (!Unquote(line, &at, &value->data, reason)) return false;
  if (SkipBlanks(line, at) != line.size()) {
    *reason = "unexpected text after the value";
    return false;
  }
  return true;
}

} // namespace

bool IsValidKeyPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathBytes) return false;
  size_t start = 0;
  while (true) {
    size_t end = path.find('\\', start);
    std::string_view name = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (name.empty() || name.size() > kMaxNameBytes || std::any_of(name.begin(), name.end(), IsControl)) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::optional<RegistryDocument> RegistryDocument::Parse(std::string_view text, ParseError* error) {
  RegistryDocument document;
  RegistryKey* current = nullptr;
  int lineNumber = 0;
  // Captures lineNumber by reference, so the error names the line being read when it is called.
  auto fail = [&](std::string reason) {
    if (error) *error = {lineNumber, std::move(reason)};
    return std::nullopt;
  };
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.find('\0') != std::string_view::npos) return fail("the line holds a NUL byte");
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // A lone [ fails here as well, which keeps size() - 2 from wrapping below zero.
      if (line.back() != ']') return fail("a key line must end with \"]\"");
      std::string_view path = line.substr(1, line.size() - 2);
      if (!IsValidKeyPath(path)) return fail("\"" + std::string(path) + "\" is not a valid key path");
      document.CreateKey(path);
      current = document.Find(path);
      continue;
    }
    if (line[0] != '@' && line[0] != '"') return fail("expected [key], @=\"value\" or \"name\"=\"value\"");
    if (!current) return fail("a value must follow a [key] line");
    RegistryValue value;
    std::string reason;
    if (!ParseValueLine(line, &value, &reason)) return fail(reason);
    document.SetValue(current->path, value.name, value.data);
    current = document.Find(current->path); // SetValue may have moved the keys
  }
  return document;
}

// Keys and values come out in the order they were added; comments and spacing of a parsed text are
// not kept. Paths need no escaping because IsValidKeyPath keeps line breaks out.
std::string RegistryDocument::Serialize() const {
  std::string out =
      "; Registry of this device: one [key] per key with its values below it; @ is the key's default value.\n";
  for (const auto& key : keys_) {
    out += "\n[" + key.path + "]\n";
    for (const auto& value : key.values)
      out += (value.name.empty() ? std::string("@") : Quote(value.name)) + "=" + Quote(value.data) + "\n";
  }
  return out;
}

// The pointer is good until a key is added or deleted, as that may move the vector's elements.
RegistryKey* RegistryDocument::Find(std::string_view path) {
  auto it = std::find_if(keys_.begin(), keys_.end(), [&](const RegistryKey& k) { return EqualNoCase(k.path, path); });
  return it == keys_.end() ? nullptr : &*it;
}

const RegistryKey* RegistryDocument::Find(std::string_view path) const {
  return const_cast<RegistryDocument*>(this)->Find(path);
}

bool RegistryDocument::HasKey(std::string_view path) const {
  // A parent exists through its children: with just A\B stored, HasKey of A is true although Find
  // gives null.
  return std::any_of(keys_.begin(), keys_.end(), [&](const RegistryKey& k) { return IsWithin(k.path, path); });
}

const std::string* RegistryDocument::Value(std::string_view path, std::string_view name) const {
  const RegistryKey* key = Find(path);
  if (!key) return nullptr;
  for (const auto& value : key->values)
    if (EqualNoCase(value.name, name)) return &value.data;
  return nullptr;
}

bool RegistryDocument::CreateKey(std::string_view path) {
  if (!IsValidKeyPath(path)) return false;
  // An existing key keeps its values and its first spelling.
  if (!Find(path)) keys_.push_back({std::string(path), {}});
  return true;
}

bool RegistryDocument::SetValue(std::string_view path, std::string_view name, std::string_view data) {
  if (!CreateKey(path)) return false;
  RegistryKey* key = Find(path);
  for (auto& value : key->values) {
    if (EqualNoCase(value.name, name)) {
      // Just the data changes; the name keeps the spelling it was first stored with.
      value.data = data;
      return true;
    }
  }
  key->values.push_back({std::string(name), std::string(data)});
  return true;
}

void RegistryDocument::DeleteTree(std::string_view path) {
  // One pass is enough because keys are stored flat by full path, so descendants are found
  // wherever they stand in the list.
  std::erase_if(keys_, [&](const RegistryKey& k) { return IsWithin(k.path, path); });
}

} // namespace quillory::com
