#pragma once
// Checks that a spreadsheet's XML is well formed before a reader parses it:
// the readers assume as much, and stop the process on some malformed input.
// UTF-8 only, and no document type declarations (spreadsheets have none;
// they are where entity expansion attacks live). Text is fed in pieces, as
// it is unpacked.
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quillory::vellum {

class XmlCheck {
public:
  XmlCheck();
  ~XmlCheck();
  XmlCheck(const XmlCheck&) = delete;
  XmlCheck& operator=(const XmlCheck&) = delete;

  // False once the text is known to be bad.
  bool Feed(std::string_view text);
  // True when everything fed was one well-formed document.
  bool Finish();
  // Why the text is bad ("line 3: mismatched tag").
  const std::string& reason() const { return reason_; }

  // From now on, records in `into` the number style each OpenDocument cell
  // style names (<style:style style:name="ce1" style:data-style-name="N1">),
  // which the readers do not pass on.
  void CollectDataStyles(std::map<std::string, std::string>* into);

  struct Parser;

private:
  std::unique_ptr<Parser> parser_;
  std::string reason_;
  bool failed_ = false;
  bool started_ = false;
  void Fail();
};

// The whole text at once.
bool IsWellFormedXml(std::string_view text, std::string* reason);

} // namespace quillory::vellum
