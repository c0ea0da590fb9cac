#include "tovaro/app/document_conversion_entry.h"

#include "tovaro/core/print_result.h"

namespace quillory::tovaro::app {

void EnsureDefaultAccount(QWidget*) {}

// Conversion is not part of this build yet: the user is told, and nothing
// is printed.
bool ConvertDocument(QWidget*, const std::string&, uint16_t, std::vector<std::string>*) {
  ShowApplicationMessage(u"Document conversion is not available.");
  return false;
}

} // namespace quillory::tovaro::app
