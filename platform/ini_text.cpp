/*
 * Reads and edits INI text held in memory, without touching a file. Both public functions split
 * the text into lines and walk them in order, remembering the section they are in and classifying
 * each line as a header, a key or something else. Lookup stops at the first match. Setting
 * replaces one line or inserts new ones, then joins the list again, so comments and unknown lines
 * survive. The comment scan and the unescaping must agree on what counts as an escaped mark.
 */
#include "platform/ini_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace quillory {

namespace {

std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsCommentMark(char c) { return c == ';' || c == '#'; }

// Where the comment of a line part starts: at a ';' or '#' that begins it or
// follows a space or tab, unless a backslash escapes it. npos without one.
size_t CommentStart(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && IsCommentMark(text[i + 1])) {
      // Steps over the escaped mark so that it is not tested on the next round. In "a\;b ;c" the
      // comment starts at index 5, not 2.
      ++i;
    } else if (IsCommentMark(text[i]) && (i == 0 || IsBlank(text[i - 1]))) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The value of a line part: its comment removed, "\;" and "\#" turned into
// ';' and '#', and trimmed.
std::string ValueOf(std::string_view text) {
  text = text.substr(0, CommentStart(text));
  std::string value;
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops the backslash only before a mark, so one in a path such as C:\dir is kept.
    if (text[i] == '\\' && i + 1 < text.size() && IsCommentMark(text[i + 1])) ++i;
    value += text[i];
  }
  return Trim(value);
}

// The value as it is written into the file: a ';' or '#' that would start a
// comment is escaped.
std::string Escaped(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // Uses the same test as CommentStart: "a ;b" becomes "a \;b", while "a;b" is written
    // unchanged.
    if (IsCommentMark(value[i]) && (i == 0 || IsBlank(value[i - 1]))) out += '\\';
    out += value[i];
  }
  return out;
}

bool IsSection(const std::string& line, std::string* name) {
  // The comment is cut off first, so "[print] ; x" still names the section "print".
  std::string t = Trim(std::string_view(line).substr(0, CommentStart(line)));
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = Trim(std::string_view(t).substr(1, t.size() - 2));
  return true;
}

// A key line; *comment receives the line's comment with the blanks before
// it, so a rewritten line keeps it.
bool IsKey(const std::string& line, std::string* key, std::string* value, std::string* comment = nullptr) {
  std::string t = Trim(line);
  if (t.empty() || IsCommentMark(t[0])) return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(std::string_view(t).substr(0, eq));
  // The comment is looked for after the '=' only, so in "k=;x" the value is empty and the comment
  // is ";x".
  const std::string_view rest = std::string_view(t).substr(eq + 1);
  *value = ValueOf(rest);
  if (comment) {
    const size_t start = CommentStart(rest);
    comment->clear();
    if (start != std::string_view::npos) {
      size_t from = start;
      while (from > 0 && IsBlank(rest[from - 1])) --from;
      *comment = std::string(rest.substr(from));
    }
  }
  return true;
}

// A newline at the very end adds no empty line: "a\nb\n" gives two lines. Blank lines in between
// are kept, so rewriting the text preserves them.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

} // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section, std::string_view key) {
  std::string current, k, v;
  for (const auto& line : Lines(text)) {
    std::string name;
    if (IsSection(line, &name)) {
      // Sections that repeat a name are searched as one, because only the current name is
      // compared.
      current = name;
    } else if (EqualNoCase(current, section) && IsKey(line, &k, &v) && EqualNoCase(k, key)) {
      return v;
    }
  }
  return std::nullopt;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  std::vector<std::string> lines = Lines(text);
  const std::string line = std::string(key) + "=" + Escaped(value);
  std::string current, k, v;
  // Index just behind the last non-blank line of the last matching section, or -1 without one. For
  // "[a]", "x=1", "", "[b]" it is 2 for section a, so a new key goes above the blank line.
  int sectionEnd = -1;
  bool done = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name;
    if (IsSection(lines[i], &name)) {
      current = name;
      if (EqualNoCase(current, section)) sectionEnd = static_cast<int>(i) + 1;
    } else if (EqualNoCase(current, section)) {
      std::string comment;
      if (IsKey(lines[i], &k, &v, &comment) && EqualNoCase(k, key)) {
        // A comment that directly followed the '=' has no blank before it, and without one it
        // would become part of the new value: "k=;note" set to 5 must give "k=5 ;note".
        if (!comment.empty() && !IsBlank(comment[0])) comment.insert(0, " ");
        lines[i] = line + comment;
        done = true;
      } else if (!Trim(lines[i]).empty()) {
        sectionEnd = static_cast<int>(i) + 1;
      }
    }
  }
  if (!done) {
    if (sectionEnd < 0) {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(line);
    } else {
      lines.insert(lines.begin() + sectionEnd, line);
    }
  }
  std::string out;
  // Each line gets a newline, so text that lacked a final one gains it.
  for (const auto& l : lines) out += l + "\n";
  return out;
}

} // namespace quillory
