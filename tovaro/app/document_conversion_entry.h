#pragma once
// Converting a ".doc" or ".pdf" file on the conversion server of the
// default account, with the conversion's progress dialog.
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace quillory::tovaro::app {

// Makes sure a default account exists before a conversion.
void EnsureDefaultAccount(QWidget* parent);

// Converts the document (type 1 a word-processor document, 2 a PDF
// document); true when it succeeded, with the converted files' paths in the
// order received. Returns when the conversion has ended.
bool ConvertDocument(QWidget* parent, const std::string& path, uint16_t conversionType,
                     std::vector<std::string>* convertedFiles);

} // namespace quillory::tovaro::app
