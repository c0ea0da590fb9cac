// The registry file's text: what it reads, what it refuses (with the line),
// and that what it writes reads back the same.
#include "platform/com/registry_document.h"

#include <gtest/gtest.h>

namespace {

using quillory::com::RegistryDocument;

TEST(RegistryDocument, ReadsKeysValuesEscapesAndComments) {
  const std::string text =
      "; a comment\r\n"
      "# another\n"
      "\n"
      "[HKEY_CLASSES_ROOT\\A.B]\n"
      "@=\"A Class\"\n"
      "  \"ThreadingModel\" = \"Free\"  \n"
      "\"Quoted\"=\"say \\\"hi\\\"\\\\ \\n\\t\\x01\"\n"
      "[HKEY_CLASSES_ROOT\\Empty]\n"
      "[hkey_classes_root\\a.b]\n"
      "@=\"Again\"\n";
  RegistryDocument::ParseError error;
  auto document = RegistryDocument::Parse(text, &error);
  ASSERT_TRUE(document) << error.line << ": " << error.reason;
  // Three key lines give two keys, because the last one names the first key again in lower case
  // and reopens it.
  EXPECT_EQ(document->keys().size(), 2u);
  // The later default value replaces "A Class", while the key's other values survive the
  // reopening, as the next checks show.
  EXPECT_EQ(*document->Value("HKEY_CLASSES_ROOT\\a.b", ""), "Again");
  EXPECT_EQ(*document->Value("HKEY_CLASSES_ROOT\\A.B", "threadingmodel"), "Free");
  // The backslashes above are doubled for C++, so the file itself holds the escapes as text and
  // the parser has to turn them into characters.
  EXPECT_EQ(*document->Value("HKEY_CLASSES_ROOT\\A.B", "Quoted"), "say \"hi\"\\ \n\t\x01");
  // A key without values exists, yet asking for its default value gives null rather than an empty
  // text.
  EXPECT_EQ(document->Value("HKEY_CLASSES_ROOT\\Empty", ""), nullptr);
  EXPECT_TRUE(document->HasKey("HKEY_CLASSES_ROOT\\Empty"));
  // The parent has no line of its own and is not among the two counted keys, but it exists through
  // the keys below it. Part of a name, as in the next check, does not count as a parent.
  EXPECT_TRUE(document->HasKey("HKEY_CLASSES_ROOT"));
  EXPECT_FALSE(document->HasKey("HKEY_CLASSES_ROOT\\Emp"));
}

TEST(RegistryDocument, RefusesBrokenTextNamingTheLine) {
  struct Case {
    std::string text;
    int line;
    std::string reason;
  };
  // The NUL case passes an explicit length, since a plain literal would end at the NUL and lose
  // the rest. The last case puts its bad key after two blank lines to show that blank lines count
  // towards the line number.
  const Case cases[] = {
      {"@=\"x\"\n", 1, "a value must follow a [key] line"},
      {"[A]\nname=\"x\"\n", 2, "expected [key], @=\"value\" or \"name\"=\"value\""},
      {"[A\n", 1, "a key line must end with \"]\""},
      {"[A\\\\B]\n", 1, "\"A\\\\B\" is not a valid key path"},
      {"[]\n", 1, "\"\" is not a valid key path"},
      {"[\\A]\n", 1, "\"\\A\" is not a valid key path"},
      {"[A]\n@=\"open\n", 2, "the closing double quote is missing"},
      {"[A]\n@=\"x\" trailing\n", 2, "unexpected text after the value"},
      {"[A]\n@ \"x\"\n", 2, "\"=\" was expected after the value name"},
      {"[A]\n@=x\n", 2, "a text in double quotes was expected"},
      {"[A]\n\"\"=\"x\"\n", 2, "a value name may not be empty (write @ for the default value)"},
      {"[A]\n@=\"\\q\"\n", 2, "unknown escape \\q"},
      {"[A]\n@=\"\\x0\"\n", 2, "\\x must be followed by two hex digits other than 00"},
      {"[A]\n@=\"\\x00\"\n", 2, "\\x must be followed by two hex digits other than 00"},
      {std::string("[A]\n@=\"a\0b\"\n", 11), 2, "the line holds a NUL byte"},
      {"[A]\n\n\n[" + std::string(256, 'k') + "]\n", 4, "\"" + std::string(256, 'k') + "\" is not a valid key path"},
  };
  for (const auto& c : cases) {
    // A fresh error for each case keeps the line and reason of an earlier one from satisfying the
    // checks.
    RegistryDocument::ParseError error;
    EXPECT_FALSE(RegistryDocument::Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.reason, c.reason) << c.text;
  }
}

TEST(RegistryDocument, WhatItWritesReadsBackTheSame) {
  RegistryDocument document;
  // A bracket inside a key path must not be taken for the end or start of the key line when the
  // text is read back.
  ASSERT_TRUE(document.SetValue("HKEY_CLASSES_ROOT\\X]", "", "brackets"));
  // Names need escaping as much as data: an unescaped quote would end the name early, and a raw
  // line break would split the line.
  ASSERT_TRUE(document.SetValue("HKEY_CLASSES_ROOT\\X]", "with \"quotes\"\n", "line\r\nbreak\\ \x7f\x1f end"));
  ASSERT_TRUE(document.SetValue("HKEY_CLASSES_ROOT\\[Y", "", ""));
  ASSERT_TRUE(document.CreateKey("HKEY_CLASSES_ROOT\\CLSID\\{1}\\Programmable"));
  // Refused calls must leave nothing behind, or the text written below could not be parsed.
  EXPECT_FALSE(document.SetValue("HKEY_CLASSES_ROOT\\\\Bad", "", "x"));
  EXPECT_FALSE(document.CreateKey("Line\nBreak"));

  RegistryDocument::ParseError error;
  auto back = RegistryDocument::Parse(document.Serialize(), &error);
  ASSERT_TRUE(back) << error.line << ": " << error.reason << "\n" << document.Serialize();
  EXPECT_EQ(back->Serialize(), document.Serialize());
  EXPECT_EQ(*back->Value("HKEY_CLASSES_ROOT\\X]", "with \"quotes\"\n"), "line\r\nbreak\\ \x7f\x1f end");
  EXPECT_TRUE(back->HasKey("HKEY_CLASSES_ROOT\\CLSID\\{1}\\Programmable"));
}

TEST(RegistryDocument, DeletingAKeyTakesWhatIsBelowItAndNothingElse) {
  RegistryDocument document;
  document.SetValue("R\\CLSID\\{1}", "", "one");
  document.SetValue("R\\CLSID\\{1}\\InprocServer32", "", "lib");
  document.SetValue("R\\CLSID\\{10}", "", "ten");
  document.SetValue("R\\CLSID", "", "root");
  // The path is given in lower case to show that deletion ignores case too. {10} is a sibling
  // whose name merely begins like {1}, and it must stay.
  document.DeleteTree("r\\clsid\\{1}");
  EXPECT_FALSE(document.HasKey("R\\CLSID\\{1}"));
  EXPECT_FALSE(document.HasKey("R\\CLSID\\{1}\\InprocServer32"));
  EXPECT_EQ(*document.Value("R\\CLSID\\{10}", ""), "ten");
  EXPECT_EQ(*document.Value("R\\CLSID", ""), "root");
  document.DeleteTree("R\\Missing");
  // R\CLSID and R\CLSID\{10} remain. R is not counted, since it was never set itself, and deleting
  // a missing key changes nothing.
  EXPECT_EQ(document.keys().size(), 2u);
}

} // namespace
