#pragma once
// The driver libraries installed next to the print manager, and what each
// offers through DrvGetDriverInfo.
#include <string>
#include <vector>

namespace quillory::setup {

struct DriverDescription {
  std::string library;     // file name without ".so", e.g. "drv-pcl"
  std::string printerName;
  std::string version;
  std::vector<std::string> papers;
  std::vector<std::string> margins;
  std::vector<std::string> modes;
};

// A driver library's name as a user types it: without ".dll" or ".so".
std::string DriverDisplayName(std::string library);

// Every drv-*.so found in the library search folders, sorted by name.
std::vector<DriverDescription> ListDrivers();

// The names of the drivers ListDrivers finds, "drv-pcl, drv-star-tsp", or
// "none were found".
std::string InstalledDriverNames();

// The description of one driver (a bare name with or without ".dll"/".so",
// as prnt.cfg names it); false when the name is not a bare file name, or the
// library cannot be loaded or has no DrvGetDriverInfo.
bool DescribeDriver(const std::string& name, DriverDescription* out);

} // namespace quillory::setup
