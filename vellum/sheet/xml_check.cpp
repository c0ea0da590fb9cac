/*
 * Runs text through an expat parser piece by piece and keeps the first failure with its reason. An
 * observer set with Observe gets the elements and text from expat's callbacks during Feed, so it
 * must be set before the first Feed to see the whole document. Finish comes last, and only its
 * result says that the document is complete.
 */
#include "vellum/sheet/xml_check.h"

#include <expat.h>

#include <climits>

namespace quillory::vellum {

// Handed to expat as user data, so its address must not change while the parser lives.
struct XmlCheck::Parser {
  XML_Parser parser = nullptr;
  bool doctype = false;
  XmlObserver* observer = nullptr;
  ~Parser() {
    if (parser) XML_ParserFree(parser);
  }
};

namespace {

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto* p = static_cast<XmlCheck::Parser*>(data);
  p->doctype = true;
  // Not resumable, so XML_Parse returns an error and Fail runs; the flag set above tells it why.
  XML_StopParser(p->parser, XML_FALSE);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  static_cast<XmlCheck::Parser*>(data)->observer->Start(name, attributes);
}

void XMLCALL OnEnd(void* data, const XML_Char* name) { static_cast<XmlCheck::Parser*>(data)->observer->End(name); }

// The text is not null-terminated and may be only a piece of a run, so an observer has to collect
// the pieces itself.
void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  static_cast<XmlCheck::Parser*>(data)->observer->Text(std::string_view(text, static_cast<size_t>(length)));
}

} // namespace

void XmlCheck::Observe(XmlObserver* observer) {
  if (!parser_->parser || !observer) return;
  // Set before the handlers are installed, since they use it without a null check.
  parser_->observer = observer;
  XML_SetElementHandler(parser_->parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser_->parser, OnText);
}

XmlCheck::XmlCheck() : parser_(std::make_unique<Parser>()) {
  parser_->parser = XML_ParserCreateNS("UTF-8", ' '); // names checked against their namespaces
  if (!parser_->parser) {
    // Keeps Feed and Finish from ever using the null parser.
    failed_ = true;
    reason_ = "out of memory";
    return;
  }
  XML_SetUserData(parser_->parser, parser_.get());
  XML_SetStartDoctypeDeclHandler(parser_->parser, OnDoctype);
}

XmlCheck::~XmlCheck() = default;

void XmlCheck::Fail() {
  failed_ = true;
  // Checked first, because expat itself would only report that parsing was aborted.
  if (parser_->doctype) {
    reason_ = "the XML has a document type declaration";
    return;
  }
  reason_ = "line " + std::to_string(XML_GetCurrentLineNumber(parser_->parser)) + ": " +
            XML_ErrorString(XML_GetErrorCode(parser_->parser));
}

bool XmlCheck::Feed(std::string_view text) {
  if (!started_ && !text.empty()) {
    started_ = true;
    // A byte-order mark of UTF-16 would make the parser read UTF-16, which
    // the readers cannot.
    if (text[0] == '\xFF' || text[0] == '\xFE' || text[0] == '\0') {
      failed_ = true;
      reason_ = "the XML is not UTF-8";
    }
  }
  while (!failed_ && !text.empty()) {
    // XML_Parse takes its length as an int, so larger text goes in several calls.
    const size_t n = std::min<size_t>(text.size(), INT_MAX / 2);
    if (XML_Parse(parser_->parser, text.data(), static_cast<int>(n), XML_FALSE) != XML_STATUS_OK) Fail();
    text.remove_prefix(n);
  }
  return !failed_;
}

// The empty final call tells expat that the text has ended, which is when an unclosed element or a
// document without any element fails. Call it once, as expat refuses more input afterwards.
bool XmlCheck::Finish() {
  if (!failed_ && XML_Parse(parser_->parser, "", 0, XML_TRUE) != XML_STATUS_OK) Fail();
  return !failed_;
}

bool IsWellFormedXml(std::string_view text, std::string* reason) {
  XmlCheck check;
  const bool ok = check.Feed(text) && check.Finish();
  if (!ok && reason) *reason = check.reason();
  return ok;
}

} // namespace quillory::vellum
