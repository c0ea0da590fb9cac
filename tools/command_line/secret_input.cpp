/*
 * Reads a password from a file's first line, from standard input or from the terminal, and sets
 * *secret only when the result is not empty.
 */
#include "tools/command_line/secret_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

namespace quillory::cli {

namespace {

// getline removes just the line feed, so a file with CRLF line ends would otherwise leave a
// carriage return in the password.
void DropLineEnd(std::string* line) {
  while (!line->empty() && (line->back() == '\r' || line->back() == '\n')) line->pop_back();
}

} // namespace

std::string ReadSecretFile(const std::string& file, std::string* secret) {
  std::string line;
  if (file == "-") {
    if (!std::getline(std::cin, line)) return "no password on standard input";
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) return file + ": cannot be read";
    std::getline(in, line);
  }
  DropLineEnd(&line);
  if (line.empty()) return (file == "-" ? std::string("standard input") : file) + ": the password (first line) is empty";
  *secret = line;
  return "";
}

std::string PromptSecret(const std::string& prompt, std::string* secret) {
  // Opening the terminal itself lets the prompt work while standard input or output is redirected.
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return "no terminal to ask for the password on";
  termios saved{};
  const bool hidden = ::tcgetattr(tty, &saved) == 0;
  if (hidden) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  (void)!::write(tty, prompt.data(), prompt.size());
  std::string line;
  char c = 0;
  while (::read(tty, &c, 1) == 1 && c != '\n') line += c;
  (void)!::write(tty, "\n", 1);
  // The settings belong to the terminal and not to this descriptor, so echo would stay off after
  // closing it.
  if (hidden) ::tcsetattr(tty, TCSAFLUSH, &saved);
  ::close(tty);
  DropLineEnd(&line);
  if (line.empty()) return "no password was typed";
  *secret = line;
  return "";
}

} // namespace quillory::cli
