#include "cups/driver_probe.h"

#include "cups/private_root.h"
#include "platform/graphics/owned_handles.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "printer_config/prn_config.h"
#include "printer_setup/driver_catalog.h"
#include "printer_setup/result_text.h"

namespace quillory::cups {

namespace {

struct JobCloser {
  void operator()(void* job) const { PrnClose(job); }
};
using OpenJob = std::unique_ptr<void, JobCloser>;

// A job on the paper, on the spooler port with a spooler that throws the
// bytes away (and never answers, so drivers that wait for replies take the
// one-way path they have for spoolers).
OpenJob OpenOnPaper(const PrivateDeviceRoot& root, const std::string& library, const std::string& paper, int* result,
                    std::string* error) {
  PrnConfig config;
  config.driverLibrary = FromUtf8(library);
  config.paperName = FromUtf8(paper);
  config.leftMargin = u"0";
  config.portType = 5;
  config.portName = u"COM1";
  config.baudRate = u"9600";
  if (!root.WriteConfig(config, error)) {
    *result = PRN_ERR_FAILED;
    return nullptr;
  }
  PrnJob job = nullptr;
  *result = PrnOpenByConfig(&job);
  return OpenJob(job);
}

// Whether the driver takes a bitmap: what the filter draws every page with.
bool DrawsBitmaps(PrnJob job) {
  OwnedBitmap dot(qyCreateBitmap(8, 1, 1, 1));
  return dot && PrnDrawBitmap(job, dot.get(), 0, 0) != PRN_ERR_NOT_SUPPORTED;
}

} // namespace

bool ProbeDriver(const std::string& name, PpdDriver* driver, std::vector<std::string>* warnings, std::string* error) {
  setup::DriverDescription description;
  if (!setup::DescribeDriver(name, &description)) {
    *error = "the driver library \"" + name + "\" cannot be loaded, or is not a printer driver";
    return false;
  }
  // Nothing is printed, so the waits a driver makes for the printer (a sheet
  // fed, a line settling) are skipped: they made writing a PPD take seconds.
  std::unique_ptr<PrivateDeviceRoot> root = PrivateDeviceRoot::Create(error);
  if (!root || !root->WriteSetting({"spooler", "command", "cat"}, error) ||
      !root->WriteSetting({"waits", "percent", "0"}, error))
    return false;

  *driver = PpdDriver{};
  driver->library = description.library;
  driver->printerName = description.printerName;
  driver->version = description.version;
  driver->margins = description.margins;
  bool checkedBitmaps = false;
  for (const std::string& paper : description.papers) {
    int result = PRN_OK;
    OpenJob job = OpenOnPaper(*root, name, paper, &result, error);
    if (!job) {
      warnings->push_back("the paper \"" + paper + "\" is left out: " + description.library + " does not open on it (" +
                          setup::MeaningOfResult(result) + ", result " + std::to_string(result) + ")");
      continue;
    }
    int width = 0, height = 0;
    PrnPrintCap cap{};
    PrnGetPageExtent(job.get(), &width, &height);
    PrnGetPrintCap(job.get(), &cap);
    if (cap.xResolution != cap.yResolution) {
      warnings->push_back("the paper \"" + paper + "\" is left out: its resolution differs across (" +
                          std::to_string(cap.xResolution) + " dpi) and down (" + std::to_string(cap.yResolution) +
                          " dpi)");
      continue;
    }
    if (!checkedBitmaps) {
      if (!DrawsBitmaps(job.get())) {
        *error = description.library + " cannot print bitmaps, so it cannot print the pages CUPS sends";
        return false;
      }
      checkedBitmaps = true;
    }
    driver->papers.push_back({paper, width, height, static_cast<int>(cap.xResolution)});
  }
  if (driver->papers.empty()) {
    *error = description.library + " opens on none of its papers";
    return false;
  }
  return true;
}

bool MakeDriverPpd(const std::string& name, std::string* ppd, PpdDriver* driver, std::vector<std::string>* warnings,
                   std::string* error) {
  if (!ProbeDriver(name, driver, warnings, error)) return false;
  *ppd = WritePpd(*driver, warnings);
  if (ppd->empty()) {
    *error = driver->library + " offers no paper a PPD can carry";
    return false;
  }
  return true;
}

} // namespace quillory::cups
