#pragma once
// A progress bar on the terminal while a page is sent.
namespace quillory::cli {
// Installs the platform progress hook when standard error is a terminal.
void InstallTerminalProgress();
}
