#pragma once

namespace quillory::cli {
// `quillory cups-add NAME --driver DRIVER --uri URI ...`: a CUPS queue
// printing through a driver (its PPD written and installed with lpadmin).
int RunCupsAdd(int argc, char** argv);
} // namespace quillory::cli
