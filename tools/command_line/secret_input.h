#pragma once
// Passwords for commands and servers without putting them on the command
// line, where every user of the machine can read them in the process list.
#include <string>

namespace quillory::cli {

// The first line of the file (its line end dropped); "-" reads standard
// input. Returns "" or what went wrong (the password itself never appears).
std::string ReadSecretFile(const std::string& file, std::string* secret);

// Asks on the terminal with echo off. Returns "" or what went wrong (no
// terminal, nothing typed).
std::string PromptSecret(const std::string& prompt, std::string* secret);

} // namespace quillory::cli
