#pragma once
// Prints raster pages through the print manager: each page is drawn onto the
// configured driver's page with PrnDrawBitmap, a band of lines at a time, and
// ended with PrnNewPage. The job opens with the first page, so a job whose
// raster is unusable from the start never reaches the printer.
#include "cups/raster_pages.h"

#include <functional>
#include <string>

namespace quillory::cups {

// Messages for the scheduler: "ERROR: ...", "INFO: ...", "PAGE: n 1".
using Reporter = std::function<void(const std::string& line)>;

class ManagerPageSink : public RasterPageSink {
 public:
  // `driver` names the driver in messages; `portText` says where the job
  // goes ("standard output", "TCP 192.0.2.10:9100").
  ManagerPageSink(std::string driver, std::string portText, Reporter report);
  ~ManagerPageSink() override;

  bool BeginPage(int pageNumber, const RasterPageShape& shape, int* keepWidth, int* keepHeight) override;
  bool Row(int y, const uint8_t* ink) override;
  bool EndPage(int linesRead, bool complete) override;

  // Closes the job (PrnClose: a page begun but not ended is dropped).
  // Returns false when the job was open and closing it failed.
  bool Close();
  int pagesPrinted() const { return pagesPrinted_; }

 private:
  bool Open();
  bool DrawBand();
  bool Fail(const std::string& message);

  std::string driver_;
  std::string portText_;
  Reporter report_;
  void* job_ = nullptr;
  int pageWidth_ = 0;
  int pageHeight_ = 0;
  int resolution_ = 0;
  int pageNumber_ = 0;
  int pagesPrinted_ = 0;
  bool clippedNoted_ = false;
  // The band being filled: rows bandStart_ ... bandStart_ + bandRows_ - 1.
  void* band_ = nullptr; // QyBitmap, bandWidth_ x kBandLines
  int bandWidth_ = 0;
  int bandStart_ = 0;
  int bandRows_ = 0;
  bool bandInk_ = false;
};

} // namespace quillory::cups
