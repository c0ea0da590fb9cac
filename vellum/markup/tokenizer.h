#pragma once
// Splits report markup into tags and text. Tag and attribute names come out
// in lower case (the markup writes <I>, <IMG SRC> and <PAGEHEADER>); text and
// attribute values come out as UTF-16, read from the device's code page (or
// UTF-8 when the markup declares it) with
// the character references decoded. A tag cut off by the end of the input is
// dropped; a "<" that starts no tag is text.
#include "vellum/markup/byte_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::vellum {

struct Attribute {
  std::string name;     // lower case
  std::u16string value; // decoded
};

struct Token {
  enum class Kind { kStartTag, kEndTag, kText, kEnd };
  Kind kind = Kind::kEnd;
  std::string name; // tags: lower case
  std::vector<Attribute> attributes;
  std::u16string text; // kText: never empty

  // The attribute's value, or null when the tag has none of that name.
  const std::u16string* Find(std::string_view attribute) const;
};

class Tokenizer {
public:
  explicit Tokenizer(ByteReader& reader) : reader_(reader), utf8_(reader.Utf8()) {}

  // The next token; kEnd once the input is used up. A long text comes as
  // several text tokens.
  Token Next();

  // For elements whose content is taken as it stands (raw printer text, the
  // title): the bytes up to the element's end tag, which is consumed too.
  // The end of the input ends the content as well.
  std::string ReadContentUntilEndTag(std::string_view name);

  // Bytes of the markup as text: UTF-8 when the markup says so, else the
  // device's code page.
  std::u16string Decode(std::string_view bytes) const;
  bool utf8() const { return utf8_; }

private:
  std::optional<Token> ReadTag();
  bool ReadAttribute(Token* tag);
  // A value up to its closing quote (quote 0: up to white space or ">");
  // false when the input ends inside quotes.
  bool ReadValue(int quote, std::u16string* value);
  void SkipPast(std::string_view terminator);
  void ReadEntity(std::string* pending, std::u16string* out);
  void FlushBytes(std::string* pending, std::u16string* out);

  ByteReader& reader_;
  bool utf8_;
};

// The code point of a character reference ("amp", "quot", "#65", "#x41"),
// or -1 when the name is not one this markup knows.
long DecodeCharacterReference(std::string_view name);

} // namespace quillory::vellum
