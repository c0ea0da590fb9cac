#include "tools/quillory/print_command.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "pressmark/prn_config.h"
#include "tools/quillory/default_config.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillory::cli {

namespace {

// Splits text into lines at LF, CR LF or CR.
std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string current;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(current);
      current.clear();
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

// Prints text on a printer that takes plain text: one PrnWrite per line,
// ended with CR LF, long lines cut at the characters a line holds, a new
// page whenever the page is full.
int PrintPlainText(PrnJob job, const std::u16string& text, int* pages) {
  int width = 0, height = 0;
  PrnGetPageExtent(job, &width, &height);
  int charWidth = 0, lineHeight = 0;
  int perLine = (PrnGetCharsWidth(job, u"s", 1, &charWidth) == PRN_OK && charWidth > 0) ? width / charWidth : 80;
  if (PrnGetCharHeight(job, &lineHeight) != PRN_OK || lineHeight <= 0) lineHeight = 50;
  int perPage = height / lineHeight;
  if (perLine < 1) perLine = 80;
  if (perPage < 1) perPage = 60;
  int line = 0;
  *pages = 0;
  for (const auto& full : Lines(text)) {
    size_t start = 0;
    do {
      std::string bytes = ToCodePage(std::u16string_view(full).substr(start, static_cast<size_t>(perLine))) + "\r\n";
      if (int r = PrnWrite(job, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
          r != PRN_OK)
        return r;
      start += static_cast<size_t>(perLine);
      if (++line >= perPage) {
        if (int r = PrnNewPage(job); r != PRN_OK) return r;
        ++*pages;
        line = 0;
      }
    } while (start < full.size());
  }
  if (line > 0) {
    if (int r = PrnNewPage(job); r != PRN_OK) return r;
    ++*pages;
  }
  return PRN_OK;
}

bool ReadWholeFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

void ReportDestination(int pages) {
  PrnConfig config;
  ReadConfig(&config);
  std::string where = "the printer";
  if (config.portType == 4) {
    char path[4096];
    if (qyResolvePath("Testout.txt", path, sizeof path) > 0) where = path;
  }
  std::printf("Printed %d page%s to %s\n", pages, pages == 1 ? "" : "s", where.c_str());
}

} // namespace

int RunPrint(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: quillory print FILE.txt\n");
    return 2;
  }
  std::string path = argv[0];
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) {
    std::fprintf(stderr, "quillory print: cannot read %s\n", path.c_str());
    return 1;
  }
  if (!EnsureDefaultConfig()) {
    std::fprintf(stderr, "quillory print: cannot write the default printer configuration\n");
    return 1;
  }
  PrnJob job = nullptr;
  int result = PrnOpenByConfig(&job);
  if (result != PRN_OK) {
    if (job) PrnClose(job);
    else if (result != PRN_ERR_LOAD_DRIVER) PrnClose(nullptr); // releases the driver library
    std::fprintf(stderr, "quillory print: the printer cannot be opened (result %d)\n", result);
    return 1;
  }
  int pages = 0;
  result = PrintPlainText(job, FromUtf8(bytes), &pages);
  int closeResult = PrnClose(job);
  if (result == PRN_OK) result = closeResult;
  if (result != PRN_OK) {
    std::fprintf(stderr, "quillory print: printing failed (result %d)\n", result);
    return 1;
  }
  ReportDestination(pages);
  return 0;
}

} // namespace quillory::cli
