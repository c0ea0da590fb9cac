#pragma once
// `quillory print FILE`: prints a document through the print manager.
namespace quillory::cli {
int RunPrint(int argc, char** argv);
}
