#include "cups/queue_choices.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <memory>

// libcups marks its whole PPD interface deprecated, yet it is what reads a
// queue's PPD and the job's choices the way the scheduler does.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace quillory::cups {

namespace {

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

struct Options {
  int count = 0;
  cups_option_t* list = nullptr;
  ~Options() { cupsFreeOptions(count, list); }
};

} // namespace

bool ReadQueueChoices(const std::string& ppdPath, const std::string& jobOptions, QueueChoices* choices,
                      std::string* error) {
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile(ppdPath.c_str()));
  if (!ppd) {
    int line = 0;
    ppd_status_t status = ppdLastError(&line);
    *error = "the PPD " + ppdPath + " cannot be read: " + ppdErrorString(status) +
             (line > 0 ? " (line " + std::to_string(line) + ")" : "");
    return false;
  }
  ppdMarkDefaults(ppd.get());
  Options options;
  options.count = cupsParseOptions(jobOptions.c_str(), 0, &options.list);
  cupsMarkOptions(ppd.get(), options.count, options.list);

  ppd_attr_t* driver = ppdFindAttr(ppd.get(), "QuilloryDriver", nullptr);
  if (!driver || !driver->value || !*driver->value) {
    *error = "the PPD " + ppdPath + " names no Quillory driver (*QuilloryDriver); make it with `quillory cups-ppd`";
    return false;
  }
  choices->driver = driver->value;

  ppd_choice_t* size = ppdFindMarkedChoice(ppd.get(), "PageSize");
  if (!size) {
    *error = "the PPD " + ppdPath + " has no paper chosen (PageSize)";
    return false;
  }
  choices->pageSize = size->choice;
  ppd_attr_t* paper = ppdFindAttr(ppd.get(), "QuilloryPaper", size->choice);
  if (!paper || !paper->value) {
    *error = "the paper \"" + std::string(size->choice) + "\" is not one of " + choices->driver +
             "'s papers in the PPD " + ppdPath;
    return false;
  }
  choices->paper = paper->value;

  ppd_choice_t* margin = ppdFindMarkedChoice(ppd.get(), "QuilloryMargin");
  choices->margin = margin ? margin->choice : "0";
  return true;
}

} // namespace quillory::cups
