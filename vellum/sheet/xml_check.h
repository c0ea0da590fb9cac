#pragma once
// Checks that a spreadsheet's XML is well formed before a reader parses it:
// the readers assume as much, and stop the process on some malformed input.
// UTF-8 only, and no document type declarations (spreadsheets have none;
// they are where entity expansion attacks live). Text is fed in pieces, as
// it is unpacked.
#include <memory>
#include <string>
#include <string_view>

namespace quillory::vellum {

// Follows the elements of a document as it is checked, so a reader of our
// own reads it in the same pass. Names come as "namespace-uri local-name".
class XmlObserver {
public:
  virtual ~XmlObserver() = default;
  virtual void Start(std::string_view name, const char** attributes) = 0; // name, value, ..., null
  virtual void End(std::string_view name) = 0;
  virtual void Text(std::string_view text) = 0;
};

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

  // From now on, hands every element and text to the observer (kept by
  // the caller while the check lives).
  void Observe(XmlObserver* observer);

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
