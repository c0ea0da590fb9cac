// A report builder that records what it is asked, for the application's
// binding tests. Built three times: complete, without FormworkCreate, and
// without FormworkEnd, FormworkExecute and FormworkDestroy. Each entry is
// defined against the real declarations, so the application calls it
// through the very type it has.
#include "formwork/formwork.h"
#include "platform/text.h"

#include <string>
#include <vector>

// Answers the report builder's C entry points by appending one line of text per call to a shared
// log, in call order. Creating hands out the address of one static object, and the other calls
// ignore the report they are given, so every report writes to the same log. The entries at the end
// let a test count and read the lines, empty the log and choose what FormworkExecute returns. The
// log grows until that reset, so a test that compares a whole recording resets first.
struct FormworkReport {};

namespace {
// Nothing refers to this object when FormworkCreate is compiled out, hence the attribute.
[[maybe_unused]] FormworkReport g_report;
std::vector<std::string> g_log;
int g_result = 0;
} // namespace

extern "C" {

#ifndef QY_STUB_NO_CREATE
QY_EXPORT FormworkReport* FormworkCreate() {
  g_log.push_back("create");
  return &g_report;
}
#endif

QY_EXPORT int FormworkBegin(FormworkReport*, const WCHAR* title) {
  g_log.push_back("begin " + quillory::ToUtf8(quillory::WideView(title)));
  return 0;
}

QY_EXPORT void FormworkAddText(FormworkReport*, const WCHAR* text, int alignment, const WCHAR* face, unsigned size,
                               int bold, int italic) {
  // Plain text in size 10 gives "text Hi|0|Times New Roman|10|00", the last two digits being bold
  // and italic. StubLibrary::Lines cuts at exactly that ending, so the field order must stay.
  g_log.push_back("text " + quillory::ToUtf8(quillory::WideView(text)) + "|" + std::to_string(alignment) + "|" +
                  quillory::ToUtf8(quillory::WideView(face)) + "|" + std::to_string(size) + "|" +
                  std::to_string(bold) + std::to_string(italic));
}

QY_EXPORT void FormworkBeginTable(FormworkReport*, unsigned widthPercent, int border) {
  g_log.push_back("table " + std::to_string(widthPercent) + "|" + std::to_string(border));
}
QY_EXPORT void FormworkBeginTableRow(FormworkReport*) { g_log.push_back("row"); }
QY_EXPORT void FormworkAddTableCell(FormworkReport*, const WCHAR* text, unsigned widthPercent, int alignment,
                                    const WCHAR* face, unsigned size, int bold, int italic, int border) {
  g_log.push_back("cell " + quillory::ToUtf8(quillory::WideView(text)) + "|" + std::to_string(widthPercent) + "|" +
                  std::to_string(alignment) + "|" + quillory::ToUtf8(quillory::WideView(face)) + "|" +
                  std::to_string(size) + "|" + std::to_string(bold) + std::to_string(italic) + "|" +
                  std::to_string(border));
}
QY_EXPORT void FormworkEndTableRow(FormworkReport*) { g_log.push_back("end row"); }
QY_EXPORT void FormworkEndTable(FormworkReport*) { g_log.push_back("end table"); }

#ifndef QY_STUB_NO_EXECUTE
QY_EXPORT int FormworkEnd(FormworkReport*) {
  g_log.push_back("end");
  return 0;
}
QY_EXPORT int FormworkExecute(FormworkReport*) {
  g_log.push_back("execute");
  // Begin and End return 0 whatever happens; this is the one result a test can choose.
  return g_result;
}
QY_EXPORT void FormworkDestroy(FormworkReport*) { g_log.push_back("destroy"); }
#endif

// The recording's own entries.
QY_EXPORT int FormworkStubCount() { return static_cast<int>(g_log.size()); }
// The pointer belongs to the log entry, so copy the text before the next recorded call or reset.
// An index out of range, negative ones included, makes at() throw.
QY_EXPORT const char* FormworkStubEntry(int i) { return g_log.at(static_cast<size_t>(i)).c_str(); }
QY_EXPORT void FormworkStubReset(int result) {
  g_log.clear();
  g_result = result;
}
}
