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

// Marks the job's choices. The scheduler has already turned the job's
// standard attributes into the PPD's options (media into PageSize, ...), so
// each option is marked as it stands; a "media" of its own, as cupsfilter
// passes it, names a paper by its keyword. (cupsMarkOptions would map more,
// but builds a cache that libcups does not wholly free.)
void MarkJobOptions(ppd_file_t* ppd, const std::string& jobOptions) {
  Options options;
  options.count = cupsParseOptions(jobOptions.c_str(), 0, &options.list);
  bool sizeGiven = false;
  for (int i = 0; i < options.count; ++i) {
    const std::string name = options.list[i].name;
    if (name == "PageSize" || name == "PageRegion") sizeGiven = true;
    ppdMarkOption(ppd, options.list[i].name, options.list[i].value);
  }
  const char* media = cupsGetOption("media", options.count, options.list);
  if (sizeGiven || !media) return;
  // "media" may list several things ("A4,Upper"): the first that is a paper.
  std::string list = media;
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(start, end - start);
    if (ppdFindChoice(ppdFindOption(ppd, "PageSize"), item.c_str())) {
      ppdMarkOption(ppd, "PageSize", item.c_str());
      return;
    }
    start = end + 1;
  }
}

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
  MarkJobOptions(ppd.get(), jobOptions);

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
