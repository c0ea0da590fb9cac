#pragma once
// The report builder, loaded by name at the start of every report job and
// released at its end. Every export is looked up by name; a call whose
// export is missing (or made while nothing is bound) does nothing:
// FormworkCreate then yields null, FormworkBegin and FormworkExecute 2.
//
// One job at a time in the process, on the user-interface thread.
#include "formwork/formwork.h"
#include "platform/loader.h"

#include <string>
#include <string_view>

namespace quillory::tovaro {

// The library's module handle and one entry per export (null when missing).
struct FormworkBinding {
  QyLibrary module = nullptr;
  decltype(&::FormworkGetPageExtent) getPageExtent = nullptr;
  decltype(&::FormworkCreate) create = nullptr;
  decltype(&::FormworkDestroy) destroy = nullptr;
  decltype(&::FormworkBegin) begin = nullptr;
  decltype(&::FormworkSkipLines) skipLines = nullptr;
  decltype(&::FormworkAddText) addText = nullptr;
  decltype(&::FormworkAddBitmap) addBitmap = nullptr;
  decltype(&::FormworkAddImage) addImage = nullptr;
  decltype(&::FormworkBeginTable) beginTable = nullptr;
  decltype(&::FormworkEndTable) endTable = nullptr;
  decltype(&::FormworkBeginTableRow) beginTableRow = nullptr;
  decltype(&::FormworkEndTableRow) endTableRow = nullptr;
  decltype(&::FormworkAddTableCell) addTableCell = nullptr;
  decltype(&::FormworkAddTableCellBitmap) addTableCellBitmap = nullptr;
  decltype(&::FormworkAddTableCellImage) addTableCellImage = nullptr;
  decltype(&::FormworkAddRaw) addRaw = nullptr;
  decltype(&::FormworkAddBarcode) addBarcode = nullptr;
  decltype(&::FormworkEnd) end = nullptr;
  decltype(&::FormworkExecute) execute = nullptr;
  decltype(&::FormworkSetOption) setOption = nullptr;
  decltype(&::FormworkPagebreak) pagebreak = nullptr;
  decltype(&::FormworkAddLogo) addLogo = nullptr;
  decltype(&::FormworkBeginHeader) beginHeader = nullptr;
  decltype(&::FormworkEndHeader) endHeader = nullptr;
  decltype(&::FormworkBeginFooter) beginFooter = nullptr;
  decltype(&::FormworkEndFooter) endFooter = nullptr;
};

// The library a job binds: "QYFormwork.dll" unless a test names another
// (an empty name restores it).
void SetFormworkLibraryName(std::string name);

// Loads the library and resolves every export. A library that cannot be
// loaded shows "Could not find QYFormwork.dll!" (caption "QYFormwork") and
// gives 24, leaving nothing bound. 0 when bound.
int BindFormwork();
// Releases the library and the binding.
void UnbindFormwork();
// The current binding, or null.
const FormworkBinding* CurrentFormworkBinding();

// The forwarders every report job calls through.
namespace formwork {
FormworkReport* Create();
int Begin(FormworkReport* report, const char16_t* title);
// alignment 0, "Times New Roman" 10, not bold, not italic: the one text
// style the application prints with.
void AddText(FormworkReport* report, const char16_t* text);
void BeginTable(FormworkReport* report, unsigned widthPercent, int border);
void BeginTableRow(FormworkReport* report);
// Same style as AddText, no border.
void AddTableCell(FormworkReport* report, const char16_t* text, unsigned widthPercent);
void EndTableRow(FormworkReport* report);
void EndTable(FormworkReport* report);
int End(FormworkReport* report);
int Execute(FormworkReport* report);
void Destroy(FormworkReport* report);
} // namespace formwork

// A report job: Begin binds the library and creates and begins the report.
// When the library is missing the job goes on unbound (every call does
// nothing, so it ends with 2). When the library is there but no report can
// be made, "Failed to initiate Print Job" is shown and Begin gives false,
// with nothing left bound. End ends and prints the report, shows the result
// (ShowPrintResult), destroys the report and releases the library.
class ReportJob {
public:
  ReportJob() = default;
  ~ReportJob();
  ReportJob(const ReportJob&) = delete;
  ReportJob& operator=(const ReportJob&) = delete;

  bool Begin(const char16_t* title);
  FormworkReport* report() const { return report_; }
  // The print result (also shown); 2 when the job ran unbound.
  int End();

private:
  FormworkReport* report_ = nullptr;
  bool open_ = false;
};

} // namespace quillory::tovaro
