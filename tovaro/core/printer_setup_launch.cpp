/*
 * Builds the path of the set-up program, with a fixed path when the program files folder is not
 * known, and passes on the result of starting it.
 */
#include "tovaro/core/printer_setup_launch.h"

#include "platform/paths.h"
#include "platform/process.h"

#include <array>
#include <string>

namespace quillory::tovaro {

int LaunchPrinterSetup() {
  std::array<char, 4096> folder{};
  std::string program;
  if (qySpecialFolder(QY_FOLDER_PROGRAM_FILES, folder.data(), static_cast<int>(folder.size())) > 0) {
    program = folder.data();
    // back() needs a non-empty string, which the positive result stands for. Either kind of slash
    // counts, so none is doubled.
    if (program.back() != '/' && program.back() != '\\') program += '/';
    program += "Quillory/Setdeck.exe";
  } else {
    program = "\\Program Files\\Quillory\\Setdeck.exe";
  }
  return qyStartProgram(program.c_str());
}

} // namespace quillory::tovaro
