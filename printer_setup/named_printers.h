#pragma once
// Several printers set up side by side. "prnt.cfg" in the device root is the
// default printer, the one the print manager reads when nothing else is
// chosen. A named printer NAME is the file "printers/NAME.cfg" in the device
// root, in the same format; scripts and other programs find it there
// (`quillory setup --name NAME` writes it, `quillory print -d NAME` prints on it).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::setup {

inline constexpr const char* kNamedPrinterFolder = "printers";
inline constexpr const char* kNamedPrinterExtension = ".cfg";

// A printer name: 1 to 64 letters, digits, '-', '_' and '.', not starting with '.'.
bool IsPrinterName(std::string_view name);

// Host path of the named printer's configuration ("" for a name that is not one).
std::string NamedPrinterPath(const std::string& name);

// The named printers set up, sorted.
std::vector<std::string> NamedPrinters();

// Makes "prnt.cfg" stand for the chosen configuration in this process: a
// file (`file`), a named printer (`name`), or, with neither, the default.
// False with the reason for a name that is not one, or a file name that
// cannot be made absolute; whether the file exists is for the caller.
bool UsePrinterConfiguration(const std::optional<std::string>& file, const std::optional<std::string>& name,
                             std::string* reason);

} // namespace quillory::setup
