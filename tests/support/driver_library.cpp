#include "tests/support/driver_library.h"

#include "tests/support/test_support.h"

namespace quillory::test {

std::vector<std::string> ExportedOptionalEntries(const DriverLibrary& library) {
  std::vector<std::string> exported;
  for (const char* name : {"PrnGetPrinterStatus", "PrnSetOption", "PrnSetFontEx", "PrnRead", "PrnReadMagCard"})
    if (library.Entry<void*>(name)) exported.emplace_back(name);
  return exported;
}

std::vector<std::u16string> Items(const QyStringList* list) {
  std::vector<std::u16string> items;
  for (int i = 0; i < qyStringListCount(list); ++i) items.emplace_back(qyStringListAt(list, i));
  return items;
}

DriverInfo ReadDriverInfo(PFN_DrvGetDriverInfo entry) {
  DriverInfo info;
  if (!entry) return info;
  QyString* name = qyStringCreate();
  QyString* version = qyStringCreate();
  QyStringList* papers = qyStringListCreate();
  QyStringList* margins = qyStringListCreate();
  QyStringList* modes = qyStringListCreate();
  info.result = entry(name, version, papers, margins, modes);
  info.name = qyStringGet(name);
  info.version = qyStringGet(version);
  info.papers = Items(papers);
  info.margins = Items(margins);
  info.modes = Items(modes);
  qyStringDestroy(name);
  qyStringDestroy(version);
  qyStringListDestroy(papers);
  qyStringListDestroy(margins);
  qyStringListDestroy(modes);
  return info;
}

PrintCapValues ValuesOf(const PrnPrintCap& cap) {
  return {cap.graphical, cap.rasterPage, cap.capabilityMask, cap.xResolution, cap.yResolution, cap.capabilityFlag};
}

void PrintTo(const PrintCapValues& v, std::ostream* out) {
  *out << "{graphical " << v.graphical << ", rasterPage " << v.rasterPage << ", capabilityMask " << v.capabilityMask
       << ", resolution " << v.xResolution << " x " << v.yResolution << ", capabilityFlag " << v.capabilityFlag
       << "}";
}

void WriteLoopbackConfig(const std::u16string& driver, int port, const std::u16string& paper,
                         const std::u16string& margin) {
  WriteTestConfig({.driver = driver, .portType = 2, .paper = paper, .margin = margin, .address = u"127.0.0.1",
                   .port = U16(std::to_string(port))});
}

} // namespace quillory::test
