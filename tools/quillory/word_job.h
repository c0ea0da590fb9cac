#pragma once
// A Word ".doc" made printable here, as the conversion server does it:
// antiword takes its text out, and the text prints as a document.
#include "tools/quillory/print_inputs.h"

#include <string>

namespace quillory::cli {

// Writes the document's text (UTF-8) to a new temporary file; its path in
// *textPath. False with the reason (antiword missing, the document damaged
// or encrypted, no text in it).
bool WordDocumentText(const std::string& path, TemporaryFiles& temporaries, std::string* textPath,
                      std::string* reason);

} // namespace quillory::cli
