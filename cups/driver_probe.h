#pragma once
// What a PPD needs to know about a driver, asked of the driver itself: its
// lists (DrvGetDriverInfo) and, for every paper, the page a job on that paper
// gets (PrnGetPageExtent) and its resolution (PrnGetPrintCap). Each paper is
// opened as a job in a private device root, on a port whose bytes are thrown
// away, so no printer is needed and nothing is printed.
#include "cups/ppd_writer.h"

#include <string>
#include <vector>

namespace quillory::cups {

// Fills *driver for the driver library `name` ("drv-star-tsp"). False with
// the reason in *error when the driver cannot be loaded, opens on none of its
// papers, or cannot print bitmaps (so could not print what CUPS sends).
// Papers the driver does not open on are left out, each with a warning.
bool ProbeDriver(const std::string& name, PpdDriver* driver, std::vector<std::string>* warnings, std::string* error);

// ProbeDriver, then WritePpd: the PPD file for the driver `name`, with the
// probed driver in *driver. False with the reason in *error.
bool MakeDriverPpd(const std::string& name, std::string* ppd, PpdDriver* driver, std::vector<std::string>* warnings,
                   std::string* error);

} // namespace quillory::cups
