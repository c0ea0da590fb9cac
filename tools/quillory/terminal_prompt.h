#pragma once
// Asks questions (how many copies) on the terminal. Without a terminal
// nobody is asked and the default answer is taken.
namespace quillory::cli {
// Installs the platform prompt hook when standard input and standard error
// are a terminal.
void InstallTerminalPrompt();
}
