#include "printer_setup/default_config.h"

#include "platform/paths.h"
#include "printer_config/prn_config.h"

#include <cstdio>
#include <filesystem>

namespace quillory::setup {

bool EnsureDefaultConfig() {
  char path[4096];
  if (qyResolvePath(kConfigFileName, path, sizeof path) < 0) return false;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return true; // the user's, readable or not: never overwritten
  PrnConfig config;
  config.driverLibrary = u"drv-pcl.dll";
  config.paperName = u"Letter (8.5 x 11)";
  config.leftMargin = u"0";
  config.portType = 4; // the file "Testout.txt" in the device root
  config.portName = u"COM1";
  config.baudRate = u"9600";
  if (!WriteConfig(config)) return false;
  std::fprintf(stderr, "quillory: no printer was set up; printing to a file (see `quillory setup`)\n");
  return true;
}

} // namespace quillory::setup
