#pragma once

namespace quillory::cli {
// `quillory cups-ppd DRIVER [-o FILE]`: a CUPS PPD file for a driver.
int RunCupsPpd(int argc, char** argv);
} // namespace quillory::cli
