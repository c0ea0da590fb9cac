#pragma once
// What a job prints with, read back from its queue's PPD and the job's
// options: the driver (*QuilloryDriver), the driver's paper (the chosen
// PageSize's *QuilloryPaper) and the margin (QuilloryMargin).
#include <string>

namespace quillory::cups {

struct QueueChoices {
  std::string driver;   // "drv-star-tsp"
  std::string pageSize; // the PageSize keyword chosen
  std::string paper;    // the driver's paper name
  std::string margin;   // "0" when the PPD offers no margin choice
};

// `jobOptions` is the options argument CUPS gives a filter ("name=value
// ..."). False with the reason in *error when the PPD cannot be read or does
// not name a driver and one of its papers.
bool ReadQueueChoices(const std::string& ppdPath, const std::string& jobOptions, QueueChoices* choices,
                      std::string* error);

} // namespace quillory::cups
