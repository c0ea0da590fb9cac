#include "tools/quillory/print_command.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "printer_config/prn_config.h"
#include "tools/decoders/preview.h"
#include "tools/decoders/stream_language.h"
#include "tools/quillory/default_config.h"
#include "tools/quillory/image_job.h"
#include "tools/quillory/office_job.h"
#include "tools/quillory/report_job.h"
#include "tools/quillory/terminal_progress.h"
#include "tools/quillory/text_job.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillory::cli {

namespace {

void Usage() {
  std::fprintf(stderr, "usage: quillory print FILE [--width DOTS] [--height DOTS]\n"
                       "  FILE is a text file, a report (\".htm\"), or a PNG, JPEG, GIF or BMP image\n"
                       "  (printed at its own size unless --width and --height give another)\n"
                       "  Spreadsheets and \".psw\" documents take their own options: see\n"
                       "  `quillory print BOOK.ods --help`.\n");
}

bool ReadWholeFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return in.good() || in.eof();
}

bool ParseDots(const char* text, int* value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 1 || v > 10000) return false;
  *value = static_cast<int>(v);
  return true;
}

std::string DevicePath(const char* name) {
  char path[4096];
  return qyResolvePath(name, path, sizeof path) > 0 ? std::string(path) : std::string(name);
}

// For a printer on the file port: where the stream went, and a PNG preview
// of what the printer would print when its language has a decoder.
// pages < 0: not counted.
void ReportOutput(int pages) {
  PrnConfig config;
  ReadConfig(&config);
  const std::string count =
      pages < 0 ? std::string("Printed") : "Printed " + std::to_string(pages) + (pages == 1 ? " page" : " pages");
  if (config.portType != 4) {
    std::printf("%s\n", count.c_str());
    return;
  }
  std::string stream = DevicePath("Testout.txt");
  std::printf("%s to %s\n", count.c_str(), stream.c_str());
  std::string captured;
  if (pages == 0 || !ReadWholeFile(stream, &captured) ||
      decode::DetectLanguage(captured) == decode::StreamLanguage::kUnknown)
    return;
  std::string png = DevicePath("Testout.png");
  std::vector<std::string> args{"preview", stream, "-o", png};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  if (decode::RunPreview(static_cast<int>(argv.size()), argv.data(), out, err) == 0)
    std::printf("Preview: %s", out.str().c_str());
  else
    std::fprintf(stderr, "quillory print: no preview: %s", err.str().c_str());
}

} // namespace

int RunPrint(int argc, char** argv) {
  // Spreadsheets and documents print through the renderer with options of their own.
  if (const std::string file = PrintedFileArgument(argc, argv); !file.empty()) {
    std::string head;
    if (std::ifstream in(file, std::ios::binary); in) {
      head.resize(4);
      head.resize(static_cast<size_t>(in.read(head.data(), 4).gcount()));
    }
    if (LooksLikeSpreadsheet(file, head) || LooksLikeDocument(file)) {
      OfficePrint done;
      const int status = RunPrintOffice(argc, argv, &done);
      if (done.printed) ReportOutput(-1);
      return status;
    }
  }
  std::string path;
  int width = -1, height = -1;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--width" || arg == "--height") && i + 1 < argc) {
      if (!ParseDots(argv[++i], arg == "--width" ? &width : &height)) {
        std::fprintf(stderr, "quillory print: %s takes a number of dots from 1 to 10000\n", arg.c_str());
        return 2;
      }
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else if (path.empty() && !arg.starts_with("--")) {
      path = arg;
    } else {
      Usage();
      return 2;
    }
  }
  if (path.empty()) {
    Usage();
    return 2;
  }
  if ((width < 0) != (height < 0)) {
    std::fprintf(stderr, "quillory print: give both --width and --height, or neither\n");
    return 2;
  }
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) {
    std::fprintf(stderr, "quillory print: cannot read %s\n", path.c_str());
    return 1;
  }
  if (!EnsureDefaultConfig()) {
    std::fprintf(stderr, "quillory print: cannot write the default printer configuration\n");
    return 1;
  }
  PrnPrintCap cap{};
  int result = PrnGetPrintCapExt(&cap);
  if (result != PRN_OK) {
    std::fprintf(stderr, "quillory print: the configured printer driver cannot be loaded (result %d); "
                         "see `quillory setup`\n", result);
    return 1;
  }
  InstallTerminalProgress();
  int pages = 0;
  if (LooksLikeImage(bytes)) {
    result = PrintImage(path, width, height);
    if (result == PRN_OK) pages = 1;
    if (result == PRN_ERR_NOT_SUPPORTED)
      std::fprintf(stderr, "quillory print: the configured printer cannot print images\n");
  } else if (LooksLikeReport(path, bytes)) {
    if (!PrintReport(path, &pages)) return 1;
  } else if (cap.graphical) {
    result = PrintTextOnGraphicalPrinter(FromUtf8(bytes), &pages);
  } else {
    result = PrintTextOnTextPrinter(FromUtf8(bytes), &pages);
  }
  if (result != PRN_OK) {
    std::fprintf(stderr, "quillory print: printing failed (result %d)\n", result);
    return 1;
  }
  ReportOutput(pages);
  return 0;
}

} // namespace quillory::cli
