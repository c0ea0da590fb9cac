#pragma once
// Printing a report markup file (".htm") through the renderer, into the
// command's open job.
#include "vellum/print/markup_document.h"

#include <memory>
#include <string>

namespace quillory::cli {

// Reads the report at `path` for printing; nullptr with the reason in *error
// (naming the file as `shown`) when it cannot be read or holds nothing that
// prints.
std::unique_ptr<vellum::MarkupDocument> OpenReport(const std::string& path, const std::string& shown,
                                                   std::string* error);

// Which printer the configuration names and how it is reached.
std::string DescribePrinter();

// The words for a renderer result, as the application shows them.
const char* RendererResultText(int result);

} // namespace quillory::cli
