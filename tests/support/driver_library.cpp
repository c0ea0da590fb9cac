/*
 * Calls the entries of a driver library through function pointers and turns the answers into plain
 * values a test can compare. Lookups by name go through DriverLibrary::Entry, and a null pointer
 * means that the entry is skipped. Strings and lists are copied out of the platform's objects
 * before these are destroyed, so the results outlive them. The remaining helpers make capability
 * records comparable and printable and write a loopback configuration.
 */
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

// Creates the five output objects, lets the entry fill them, copies their contents and destroys
// them. A null entry returns the defaults before anything is created, so result stays -1.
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

// Calls each listed entry that the library exports with a null job and records its return value;
// an absent entry leaves no key in the map. The outputs start with known values and are compared
// once after all the calls, so the flag tells that something was written, not by which entry.
NullJobAnswers AnswersWithoutAJob(const DriverLibrary& library) {
  NullJobAnswers answers;
  // A negative seed, since heights, widths and extents are not negative and a written result would
  // differ from it.
  constexpr int kUntouched = -7;
  int value = kUntouched, second = kUntouched;
  unsigned char buffer[4] = {};
  const unsigned char byte = 'A';
  const int type = 0;
  PrnFontEx font{};
  font.fontSizeType = 0;
  font.fontSize = 12;
  // Takes the entry as an untyped pointer so that one helper serves all signatures. Each lambda
  // casts it back to a function type, which must match the name beside it.
  auto call = [&](const char* name, auto invoke) {
    if (void* entry = library.Entry<void*>(name)) answers.results[name] = invoke(entry);
  };
  call("PrnClose", [](void* e) { return reinterpret_cast<PFN_PrnClose>(e)(nullptr); });
  call("PrnNewPage", [](void* e) { return reinterpret_cast<PFN_PrnNewPage>(e)(nullptr); });
  call("PrnDrawBitmap", [](void* e) { return reinterpret_cast<PFN_PrnDrawBitmap>(e)(nullptr, nullptr, 0, 0); });
  call("PrnDrawBitmapStretch",
       [](void* e) { return reinterpret_cast<PFN_PrnDrawBitmapStretch>(e)(nullptr, nullptr, 0, 0, 1, 1); });
  call("PrnDrawChars", [](void* e) { return reinterpret_cast<PFN_PrnDrawChars>(e)(nullptr, u"A", 0, 0); });
  call("PrnWrite", [&](void* e) { return reinterpret_cast<PFN_PrnWrite>(e)(nullptr, &byte, 1); });
  call("PrnDrawLine", [](void* e) { return reinterpret_cast<PFN_PrnDrawLine>(e)(nullptr, 0, 0, 1, 1); });
  call("PrnDrawRectangle", [](void* e) { return reinterpret_cast<PFN_PrnDrawRectangle>(e)(nullptr, 0, 0, 1, 1); });
  call("PrnDrawRectangleFrame",
       [](void* e) { return reinterpret_cast<PFN_PrnDrawRectangleFrame>(e)(nullptr, 0, 0, 1, 1); });
  call("PrnGetPageExtent",
       [&](void* e) { return reinterpret_cast<PFN_PrnGetPageExtent>(e)(nullptr, &value, &second); });
  call("PrnSetFont", [](void* e) { return reinterpret_cast<PFN_PrnSetFont>(e)(nullptr, 12, u"Courier"); });
  call("PrnSetOrientation", [](void* e) { return reinterpret_cast<PFN_PrnSetOrientation>(e)(nullptr, 1); });
  call("PrnGetCharHeight", [&](void* e) { return reinterpret_cast<PFN_PrnGetCharHeight>(e)(nullptr, &value); });
  call("PrnGetCharsWidth",
       [&](void* e) { return reinterpret_cast<PFN_PrnGetCharsWidth>(e)(nullptr, u"AB", 2, &value); });
  call("PrnSetFontOptions", [](void* e) { return reinterpret_cast<PFN_PrnSetFontOptions>(e)(nullptr, 1, 1, 1); });
  call("PrnDrawLogo", [](void* e) { return reinterpret_cast<PFN_PrnDrawLogo>(e)(nullptr, 0, 0, 1, 1, u"1"); });
  call("PrnDrawBarCode", [&](void* e) {
    return reinterpret_cast<PFN_PrnDrawBarCode>(e)(nullptr, 0, 0, &type, u"1", 50, 1, 2, 1);
  });
  call("PrnGetPrinterStatus",
       [&](void* e) { return reinterpret_cast<PFN_PrnGetPrinterStatus>(e)(nullptr, &value); });
  call("PrnSetOption", [](void* e) { return reinterpret_cast<PFN_PrnSetOption>(e)(nullptr, 1, 1); });
  call("PrnSetFontEx", [&](void* e) { return reinterpret_cast<PFN_PrnSetFontEx>(e)(nullptr, &font); });
  call("PrnRead", [&](void* e) {
    int length = sizeof buffer;
    return reinterpret_cast<PFN_PrnRead>(e)(nullptr, buffer, &length, 10);
  });
  call("PrnReadMagCard",
       [](void* e) { return reinterpret_cast<PFN_PrnReadMagCard>(e)(nullptr, 0, 0, 0, 0, 0, 0, 0, 0); });
  // `value` is shared by the extent, height, width and status calls, while `second` belongs to the
  // extent call. The font is passed by pointer too, hence the check against the 12 set above.
  answers.outputsTouched = value != kUntouched || second != kUntouched || font.fontSize != 12;
  return answers;
}

PrintCapValues ValuesOf(const PrnPrintCap& cap) {
  // Filled by position, so the order here has to follow the member order of PrintCapValues.
  return {cap.graphical, cap.rasterPage, cap.capabilityMask, cap.xResolution, cap.yResolution, cap.capabilityFlag};
}

// GoogleTest finds this by argument-dependent lookup and uses it to print the values when a
// comparison fails.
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
