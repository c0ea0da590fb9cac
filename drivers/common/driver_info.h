#pragma once
// Fills the DrvGetDriverInfo outputs from fixed lists.
#include "platform/string_list.h"

#include <initializer_list>

namespace quillory {

struct DriverInfoLists {
  const WCHAR* printerName;
  std::initializer_list<const WCHAR*> papers;
  std::initializer_list<const WCHAR*> margins;
};

// Version "1.0" and the single mode "Standard", as every driver reports.
inline int FillDriverInfo(const DriverInfoLists& info, QyString* printerName, QyString* version,
                          QyStringList* papers, QyStringList* margins, QyStringList* modes) {
  if (printerName) qyStringSet(printerName, info.printerName);
  if (version) qyStringSet(version, u"1.0");
  if (papers)
    for (const WCHAR* paper : info.papers) qyStringListAppend(papers, paper);
  if (margins)
    for (const WCHAR* margin : info.margins) qyStringListAppend(margins, margin);
  if (modes) qyStringListAppend(modes, u"Standard");
  return 0;
}

} // namespace quillory
