// Which print path each file takes, and the steps of each path.
#include "tovaro/core/document_dispatch.h"

#include <gtest/gtest.h>

namespace quillory::tovaro {
namespace {

// Case does not matter, as c.PSW shows, but the extension has to match whole: docx is not doc and
// gives kNone. A name that is nothing but an extension, .txt, still counts as text, and a path
// ending in a slash leaves no file name to judge.
TEST(DocumentDispatchTest, TheLastExtensionOfTheFileNameDecides) {
  const std::pair<const char*, DocumentKind> cases[] = {
      {"/home/me/A.doc", DocumentKind::kWordDocument},
      {"/home/me/b.txt", DocumentKind::kText},
      {"/home/me/c.PSW", DocumentKind::kDocument},
      {"/home/me/d.pdf", DocumentKind::kPdfDocument},
      {"/home/me/e.pxl", DocumentKind::kSpreadsheet},
      {"/home/me/f.ods", DocumentKind::kSpreadsheet},
      {"/home/me/g.xlsx", DocumentKind::kSpreadsheet},
      {"/home/me/h.xls", DocumentKind::kSpreadsheet},
      {"/home/me/i.csv", DocumentKind::kSpreadsheet},
      {"/home/me/j.gnumeric", DocumentKind::kSpreadsheet},
      // The folders never decide: a text file in a folder named like a PDF.
      {"/home/me/x.pdf/notes.txt", DocumentKind::kText},
      {"\\My Documents\\x.doc\\notes.txt", DocumentKind::kText},
      // Only the last extension counts.
      {"/home/me/report.doc.txt", DocumentKind::kText},
      {"/home/me/report.txt.bak", DocumentKind::kNone},
      {"/home/me/letter.docx", DocumentKind::kNone},
      {"/home/me/notes.bak", DocumentKind::kNone},
      {"/home/me/doc", DocumentKind::kNone},
      {"/home/me/.txt", DocumentKind::kText},
      {"/home/me/x.pdf/", DocumentKind::kNone},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(ClassifyDocument(path), kind) << path;
}

// Takes the place of the real actions and writes each call down as one text with its arguments, so
// a single comparison covers both the order and the values.
class RecordingActions : public DocumentActions {
public:
  bool convertSucceeds = true;
  std::vector<std::string> steps;
  void EnsureDefaultAccount() override { steps.push_back("account"); }
  bool ConvertDocument(const std::string& path, uint16_t type, std::vector<std::string>* files) override {
    steps.push_back("convert " + path + " " + std::to_string(type));
    // The step is already recorded here, so a failed conversion still shows in the list, and files
    // stays untouched.
    if (!convertSucceeds) return false;
    *files = {"\\QYTTemp\\first.out", "\\QYTTemp\\second.out"};
    // Two files are handed back, yet the expected steps name only first.out: the dialog gets the
    // first one.
    return true;
  }
  void RunDocumentDialog(const std::string& shown, const std::string& printed, bool textMode) override {
    steps.push_back("dialog130 " + shown + " " + printed + (textMode ? " text" : " document"));
  }
  void RunSpreadsheetDialog(const std::string& path) override { steps.push_back("dialog129 " + path); }
  void ClearDownloadFolder() override { steps.push_back("clear"); }
};

TEST(DocumentDispatchTest, EachKindRunsItsSteps) {
  struct Case {
    const char* path;
    bool convertSucceeds;
    std::vector<std::string> steps;
  };
  // A failed conversion skips the dialog but still clears. Kinds printed without conversion pass
  // the same path twice or go to the spreadsheet dialog, and neither ask for the account nor
  // clear. An unknown extension runs no step.
  const Case cases[] = {
      {"/d/a.doc", true, {"account", "convert /d/a.doc 1", "dialog130 /d/a.doc \\QYTTemp\\first.out document", "clear"}},
      {"/d/a.doc", false, {"account", "convert /d/a.doc 1", "clear"}},
      {"/d/a.pdf", true, {"account", "convert /d/a.pdf 2", "dialog130 /d/a.pdf \\QYTTemp\\first.out text", "clear"}},
      {"/d/a.pdf", false, {"account", "convert /d/a.pdf 2", "clear"}},
      {"/d/a.txt", true, {"dialog130 /d/a.txt /d/a.txt text"}},
      {"/d/a.psw", true, {"dialog130 /d/a.psw /d/a.psw document"}},
      {"/d/a.pxl", true, {"dialog129 /d/a.pxl"}},
      {"/d/a.xlsx", true, {"dialog129 /d/a.xlsx"}},
      {"/d/a.bak", true, {}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the steps of earlier cases do not pile up.
    RecordingActions actions;
    actions.convertSucceeds = c.convertSucceeds;
    OpenDocumentFile(c.path, actions);
    EXPECT_EQ(actions.steps, c.steps) << c.path << " " << c.convertSucceeds;
  }
}

} // namespace
} // namespace quillory::tovaro
