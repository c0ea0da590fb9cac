#pragma once
// The parts of the IMAP protocol (RFC 3501) the read-only mail reader
// speaks once libcurl has logged in: splitting what the server sends into
// whole responses (literals included), reading their items, and the
// responses it asks for (LIST, FETCH, tagged results).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro::mail::imap {

// One item of a response: an atom (NIL, numbers and flags included), a
// string (quoted or literal), or a parenthesised list.
struct Item {
  enum class Kind { Atom, String, List } kind = Kind::Atom;
  std::string text;        // atom or string
  std::vector<Item> items; // list
};

// The length of the first whole response in `bytes` (its final CRLF
// included, literals followed), or 0 when more bytes are needed. A response
// larger than `limit` gives std::nullopt.
std::optional<size_t> ResponseLength(std::string_view bytes, size_t limit);

// The items of one response, without its final CRLF. An atom that holds a
// bracketed section keeps it whole: "BODY[HEADER.FIELDS (SUBJECT)]". Parsing
// never fails: what is malformed ends the items.
std::vector<Item> ParseItems(std::string_view response);

// A tagged result: its status ("OK", "NO", "BAD") and text, when `response`
// carries `tag`.
struct TaggedResult {
  std::string status;
  std::string text;
};
std::optional<TaggedResult> ParseTagged(std::string_view response, std::string_view tag);

// "* LIST (attributes) delimiter name".
struct ListEntry {
  std::vector<std::string> attributes;
  std::string delimiter; // empty for NIL
  std::string name;
};
std::optional<ListEntry> ParseList(const std::vector<Item>& items);

// "* n FETCH (UID u INTERNALDATE "..." BODY[...] {n}...)".
struct FetchEntry {
  uint32_t uid = 0;
  std::optional<int64_t> internalDate; // seconds since 1970
  std::string body;                    // the first BODY[...] section's bytes
};
std::optional<FetchEntry> ParseFetch(const std::vector<Item>& items);

// "* n EXISTS".
std::optional<uint32_t> ParseExists(const std::vector<Item>& items);

// A mailbox name as a quoted string; std::nullopt for a name that cannot be
// sent safely (a line break or NUL in it).
std::optional<std::string> Quote(std::string_view text);

// An INTERNALDATE ("17-Jul-1996 02:44:25 -0700") in seconds since 1970.
std::optional<int64_t> ParseInternalDate(std::string_view text);

} // namespace quillory::tovaro::mail::imap
