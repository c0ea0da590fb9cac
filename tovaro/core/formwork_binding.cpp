/*
 * Forwards the calls that build and print a report to a library loaded at run time. BindFormwork
 * fills one process-wide binding with the library's exports, and the forwarders in namespace
 * formwork look their export up there on each call, falling back to a fixed result when it is
 * null. ReportJob puts the calls in order: bind, create and begin the report, let the caller add
 * content through report(), then end, execute, destroy and unbind. Because the binding is shared,
 * a second job begun before the first has ended would replace the library under it.
 */
#include "tovaro/core/formwork_binding.h"

#include "platform/message_box.h"
#include "tovaro/core/print_result.h"

#include <optional>

namespace quillory::tovaro {
namespace {

constexpr char kDefaultLibrary[] = "QYFormwork.dll";
constexpr char16_t kFace[] = u"Times New Roman";
constexpr unsigned kPointSize = 10;

// Read only by BindFormwork, so a new name takes effect at the next bind and leaves a library
// already loaded alone.
std::string g_libraryName = kDefaultLibrary;
// Empty while nothing is bound; the forwarders and UnbindFormwork test this rather than the module
// handle.
std::optional<FormworkBinding> g_binding;

// Entry is deduced from the field passed in, so the cast gets the signature that field was
// declared with, and a field paired with the wrong export name would still compile.
template <typename Entry> void Resolve(QyLibrary module, const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(qyGetProcAddress(module, name));
}

// The entry of the current binding, or null.
template <typename Entry> Entry Bound(Entry FormworkBinding::*member) {
  return g_binding ? (*g_binding).*member : nullptr;
}

} // namespace

void SetFormworkLibraryName(std::string name) { g_libraryName = name.empty() ? kDefaultLibrary : std::move(name); }

int BindFormwork() {
  // An earlier binding is released first, so its module handle is not lost, and a failed load
  // below leaves nothing bound instead of the old library.
  UnbindFormwork();
  QyLibrary module = qyLoadLibrary(g_libraryName.c_str());
  if (!module) {
    qyMessageBox(u"Could not find QYFormwork.dll!", u"QYFormwork", QY_MB_OK);
    return 24;
  }
  FormworkBinding& b = g_binding.emplace();
  b.module = module;
  Resolve(module, "FormworkGetPageExtent", b.getPageExtent);
  Resolve(module, "FormworkCreate", b.create);
  Resolve(module, "FormworkDestroy", b.destroy);
  Resolve(module, "FormworkBegin", b.begin);
  Resolve(module, "FormworkSkipLines", b.skipLines);
  Resolve(module, "FormworkAddText", b.addText);
  Resolve(module, "FormworkAddBitmap", b.addBitmap);
  Resolve(module, "FormworkAddImage", b.addImage);
  Resolve(module, "FormworkBeginTable", b.beginTable);
  Resolve(module, "FormworkEndTable", b.endTable);
  Resolve(module, "FormworkBeginTableRow", b.beginTableRow);
  Resolve(module, "FormworkEndTableRow", b.endTableRow);
  Resolve(module, "FormworkAddTableCell", b.addTableCell);
  Resolve(module, "FormworkAddTableCellBitmap", b.addTableCellBitmap);
  Resolve(module, "FormworkAddTableCellImage", b.addTableCellImage);
  Resolve(module, "FormworkAddRaw", b.addRaw);
  Resolve(module, "FormworkAddBarcode", b.addBarcode);
  Resolve(module, "FormworkEnd", b.end);
  Resolve(module, "FormworkExecute", b.execute);
  Resolve(module, "FormworkSetOption", b.setOption);
  Resolve(module, "FormworkPagebreak", b.pagebreak);
  Resolve(module, "FormworkAddLogo", b.addLogo);
  Resolve(module, "FormworkBeginHeader", b.beginHeader);
  Resolve(module, "FormworkEndHeader", b.endHeader);
  Resolve(module, "FormworkBeginFooter", b.beginFooter);
  Resolve(module, "FormworkEndFooter", b.endFooter);
  return 0;
}

void UnbindFormwork() {
  if (!g_binding) return;
  // The entries point into the module, so none of them may be called once it is freed; the reset
  // turns later forwarder calls into their fallbacks.
  qyFreeLibrary(g_binding->module);
  g_binding.reset();
}

// The pointer leads into g_binding itself and is good only until the next bind or unbind.
const FormworkBinding* CurrentFormworkBinding() { return g_binding ? &*g_binding : nullptr; }

namespace formwork {

FormworkReport* Create() {
  auto entry = Bound(&FormworkBinding::create);
  return entry ? entry() : nullptr;
}

int Begin(FormworkReport* report, const char16_t* title) {
  auto entry = Bound(&FormworkBinding::begin);
  return entry ? entry(report, title) : 2;
}

void AddText(FormworkReport* report, const char16_t* text) {
  if (auto entry = Bound(&FormworkBinding::addText)) entry(report, text, 0, kFace, kPointSize, 0, 0);
}

void BeginTable(FormworkReport* report, unsigned widthPercent, int border) {
  if (auto entry = Bound(&FormworkBinding::beginTable)) entry(report, widthPercent, border);
}

void BeginTableRow(FormworkReport* report) {
  if (auto entry = Bound(&FormworkBinding::beginTableRow)) entry(report);
}

void AddTableCell(FormworkReport* report, const char16_t* text, unsigned widthPercent) {
  if (auto entry = Bound(&FormworkBinding::addTableCell)) entry(report, text, widthPercent, 0, kFace, kPointSize, 0, 0, 0);
}

void EndTableRow(FormworkReport* report) {
  if (auto entry = Bound(&FormworkBinding::endTableRow)) entry(report);
}

void EndTable(FormworkReport* report) {
  if (auto entry = Bound(&FormworkBinding::endTable)) entry(report);
}

int End(FormworkReport* report) {
  auto entry = Bound(&FormworkBinding::end);
  // A missing end export counts as 0, unlike Begin and Execute, whose fallback is 2.
  return entry ? entry(report) : 0;
}

int Execute(FormworkReport* report) {
  auto entry = Bound(&FormworkBinding::execute);
  return entry ? entry(report) : 2;
}

void Destroy(FormworkReport* report) {
  if (auto entry = Bound(&FormworkBinding::destroy)) entry(report);
}

} // namespace formwork

ReportJob::~ReportJob() {
  // A job left without End (an early return) still frees its report.
  if (open_) {
    // The report has to go before the library: once unbound, Destroy finds no entry and does
    // nothing. Nothing is printed on this path.
    formwork::Destroy(report_);
    UnbindFormwork();
  }
}

bool ReportJob::Begin(const char16_t* title) {
  // Set before binding, so that a job whose library is missing still runs through End and reports
  // its result there.
  open_ = true;
  if (BindFormwork() == 0) {
    report_ = formwork::Create();
    // Reached only with the library loaded; a null here means either that the create export is
    // missing or that it made no report.
    if (!report_) {
      ShowApplicationMessage(u"Failed to initiate Print Job");
      UnbindFormwork();
      open_ = false;
      return false;
    }
  }
  formwork::Begin(report_, title);
  return true;
}

// With no library, report_ is null and each forwarder falls back: Execute gives 2, which is shown
// and returned. A second call finds open_ false and returns 2 without showing anything.
int ReportJob::End() {
  if (!open_) return 2;
  formwork::End(report_);
  const int result = formwork::Execute(report_);
  ShowPrintResult(result);
  formwork::Destroy(report_);
  report_ = nullptr;
  UnbindFormwork();
  open_ = false;
  return result;
}

} // namespace quillory::tovaro
