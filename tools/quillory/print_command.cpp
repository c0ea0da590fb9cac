#include "tools/quillory/print_command.h"

#include "interfaces/outlib.h"
#include "platform/loader.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "printer_config/prn_config.h"
#include "printer_setup/default_config.h"
#include "printer_setup/result_text.h"
#include "tools/command_line/command_line.h"
#include "tools/quillory/file_port_output.h"
#include "tools/quillory/image_job.h"
#include "tools/quillory/office_job.h"
#include "tools/quillory/print_inputs.h"
#include "tools/quillory/print_session.h"
#include "tools/quillory/printer_choice.h"
#include "tools/quillory/report_job.h"
#include "tools/quillory/terminal_progress.h"
#include "tools/quillory/text_job.h"
#include "tools/quillory/text_reader.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillory::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: quillory print [OPTIONS] FILE...\n"
    "Prints text files, reports (\".htm\") and pictures (PNG, JPEG, GIF, BMP) on the\n"
    "configured printer (see `quillory setup`). FILE \"-\" reads standard input. Every\n"
    "file starts on a new page.\n"
    "\n"
    "  -n, --copies N      print every file N times (1 to 999)\n"
    "      --config FILE   print with this printer configuration instead of prnt.cfg\n"
    "      --font FACE     the typeface of text (default \"Courier New\")\n"
    "      --size POINTS   the size of text in points (4 to 144, default 10)\n"
    "      --width DOTS    print pictures at this size (both or neither; default their\n"
    "      --height DOTS   own size, made narrower to fit the page when wider)\n"
    "      --halftone HOW  how pictures become black dots: dither (default: shades of\n"
    "                      grey as dot densities), threshold, or none (every dot that\n"
    "                      is not white prints)\n"
    "      --no-preview    no PNG preview beside a stream printed to a file (port type 4)\n"
    "  -h, --help          this text\n"
    "Spreadsheets and \".psw\" documents take their own options: see\n"
    "`quillory print BOOK.ods --help`.\n";

const OptionSpec kOptions[] = {
    {"--copies", "N", 'n'},    {"--config", "FILE"},     {"--font", "FACE"},       {"--size", "POINTS"},
    {"--width", "DOTS"},       {"--height", "DOTS"},     {"--halftone", "HOW"},    {"--no-preview"},
};

struct PrintOptions {
  int copies = 1;
  std::optional<std::string> configFile;
  TextStyle text;
  PictureOptions picture;
  bool preview = true;
};

// What the printer can do, known before a job is opened.
struct Printer {
  PrinterChoice choice;
  bool graphical = false;
};

// A file to print and what was learnt about it while checking it.
struct Document {
  PrintInput input;
  const struct DocumentType* type = nullptr;
  TextFacts text;
  std::unique_ptr<vellum::MarkupDocument> report;
};

// Each kind of document: recognised by its first bytes, checked before any
// port is opened (a message naming the file when it cannot be printed), then
// printed into the open job, adding the pages it ended.
struct DocumentType {
  const char* name;
  bool (*recognise)(const PrintInput& input);
  bool (*check)(Document& document, const Printer& printer, std::string* error);
  int (*print)(PrintSession& session, Document& document, const PrintOptions& options);
};

bool IsPicture(const PrintInput& input) { return LooksLikeImage(input.head); }
bool IsReport(const PrintInput& input) { return LooksLikeReport(input.name, input.head); }
bool IsAnything(const PrintInput&) { return true; }

bool CheckPicture(Document& document, const Printer& printer, std::string* error) {
  if (!printer.graphical) {
    *error = "cannot print " + document.input.name + ": the printer (" + printer.choice.driver +
             ") prints text only, not pictures";
    return false;
  }
  int width = 0, height = 0;
  if (MeasurePicture(document.input.path, &width, &height) != PRN_OK) {
    *error = "cannot print " + document.input.name + ": it is not a picture that can be read (damaged, "
             "or larger than 10000 x 10000 dots)";
    return false;
  }
  return true;
}

int PrintPictureDocument(PrintSession& session, Document& document, const PrintOptions& options) {
  return PrintPicture(session.job(), document.input.path, options.picture, session.pages());
}

// After a spreadsheet or document printed through the renderer, which
// counts no pages: where a stream on the file port went, and its preview.
void ReportOfficeOutput(bool toFile) {
  if (!toFile) {
    std::printf("Printed\n");
    return;
  }
  std::printf("Printed to %s\n", FilePortStreamPath().c_str());
  WritePreview();
}

bool CheckText(Document& document, const Printer&, std::string* error) {
  std::string reason;
  std::optional<TextFacts> facts = ExamineText(document.input.path, &reason);
  if (!facts) {
    *error = "cannot read " + document.input.name + ": " + reason;
    return false;
  }
  if (facts->empty) {
    *error = "cannot print " + document.input.name + ": it is empty";
    return false;
  }
  document.text = *facts;
  return true;
}

int PrintTextDocument(PrintSession& session, Document& document, const PrintOptions& options) {
  TextReader reader(document.input.path, document.text);
  if (!reader.ok()) return PRN_ERR_FAILED;
  return session.pageLayer() ? PrintTextOnTextPrinter(session.job(), reader, options.text, session.pages())
                             : PrintTextOnGraphicalPrinter(session.job(), reader, options.text, session.pages());
}

bool CheckReport(Document& document, const Printer&, std::string* error) {
  document.report = OpenReport(document.input.path, document.input.name, error);
  return document.report != nullptr;
}

int PrintReportDocument(PrintSession& session, Document& document, const PrintOptions&) {
  return document.report->PrintOn(session.job(), session.pageLayer(), session.pages());
}

// In order: the first kind that recognises a file prints it. Text takes
// whatever no other kind claims.
const DocumentType kDocumentTypes[] = {
    {"picture", IsPicture, CheckPicture, PrintPictureDocument},
    {"report", IsReport, CheckReport, PrintReportDocument},
    {"text", IsAnything, CheckText, PrintTextDocument},
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "quillory print: %s\n", message.c_str());
  return 1;
}

// Reads the options; the exit status when the command must stop at once.
std::optional<int> ReadOptions(const Arguments& args, PrintOptions* options) {
  auto number = [&](const char* name, long min, long max, int* out) -> std::optional<int> {
    if (auto value = args.Value(name)) {
      auto parsed = ParseInteger(*value, min, max);
      if (!parsed)
        return UsageError("print", std::string(name) + " takes a whole number from " + std::to_string(min) + " to " +
                                       std::to_string(max) + ", not \"" + *value + "\"");
      *out = static_cast<int>(*parsed);
    }
    return std::nullopt;
  };
  if (auto stop = number("--copies", 1, 999, &options->copies)) return stop;
  if (auto stop = number("--size", 4, 144, &options->text.points)) return stop;
  if (auto stop = number("--width", 1, 10000, &options->picture.width)) return stop;
  if (auto stop = number("--height", 1, 10000, &options->picture.height)) return stop;
  if ((options->picture.width > 0) != (options->picture.height > 0))
    return UsageError("print", "give both --width and --height, or neither");
  if (auto face = args.Value("--font")) {
    if (face->empty() || face->size() > 50) return UsageError("print", "--font takes a typeface name of 1 to 50 letters");
    options->text.face = FromUtf8(*face);
  }
  options->text.chosen = args.Has("--font") || args.Has("--size");
  if (auto how = args.Value("--halftone")) {
    if (*how == "dither")
      options->picture.halftone = PRN_IMAGE_DITHER;
    else if (*how == "threshold")
      options->picture.halftone = PRN_IMAGE_THRESHOLD;
    else if (*how == "none")
      options->picture.halftone = PRN_IMAGE_EVERY_COLOUR_BLACK;
    else
      return UsageError("print", "--halftone takes dither, threshold or none, not \"" + *how + "\"");
  }
  options->configFile = args.Value("--config");
  options->preview = !args.Has("--no-preview");
  const auto& files = args.Positional();
  if (files.empty()) return UsageError("print", "name at least one file to print (\"-\" for standard input)");
  if (std::count(files.begin(), files.end(), "-") > 1) return UsageError("print", "standard input (\"-\") can be read once");
  return std::nullopt;
}

// Loads the configured driver once to learn what it prints; false with the
// reason when it cannot be loaded.
bool LearnPrinter(Printer* printer, std::string* error) {
  PrnPrintCap cap{};
  setup::ForgetFailureReason();
  const int result = PrnGetPrintCapExt(&cap);
  if (result != PRN_OK) {
    std::string reason;
    WCHAR text[512];
    if (result == PRN_ERR_LOAD_DRIVER && qyFormatErrorMessage(qyGetLastError(), text, 512) > 0)
      reason = ": " + ToUtf8(WideView(text));
    *error = "the printer driver \"" + printer->choice.driver + "\" named in " + printer->choice.configPath +
             " cannot be loaded" + reason + " (result " + std::to_string(result) + "); see `quillory setup`";
    return false;
  }
  printer->graphical = cap.graphical != 0;
  return true;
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
      PrnConfig config;
      const bool toFile = setup::EnsureDefaultConfig() && ReadConfig(&config) && config.portType == OUTLIB_PORT_FILE;
      if (toFile) RemoveStalePreviews();
      OfficePrint done;
      const int status = RunPrintOffice(argc, argv, &done);
      if (done.printed) ReportOfficeOutput(toFile);
      return status;
    }
  }
  ParsedArguments parsed = ParseArguments("print", {argv, static_cast<size_t>(argc)}, kOptions, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  PrintOptions options;
  if (auto stop = ReadOptions(*parsed.arguments, &options)) return *stop;

  // Everything is checked before a port is opened, so a bad file never
  // leaves a half-written job or truncates the previous one.
  TemporaryFiles temporaries;
  std::vector<Document> documents;
  std::string error;
  for (const auto& name : parsed.arguments->Positional()) {
    Document document;
    if (!GatherInput(name, temporaries, &document.input, &error)) return Fail(error);
    documents.push_back(std::move(document));
  }
  Printer printer;
  if (!ChoosePrinter(options.configFile, &printer.choice, &error)) return Fail(error);
  if (!LearnPrinter(&printer, &error)) return Fail(error);
  for (auto& document : documents) {
    for (const auto& type : kDocumentTypes) {
      if (type.recognise(document.input)) {
        document.type = &type;
        break;
      }
    }
    if (!document.type->check(document, printer, &error)) return Fail(error);
  }

  const bool toFile = printer.choice.config.portType == OUTLIB_PORT_FILE;
  InstallTerminalProgress();
  if (toFile) RemoveStalePreviews();
  PrintSession session(!printer.graphical);
  setup::ForgetFailureReason();
  if (int result = session.Open(); result != PRN_OK)
    return Fail("cannot open the printer (" + printer.choice.driver + ", port type " +
                std::to_string(printer.choice.config.portType) + "): " + setup::DescribeFailure(result));
  for (int copy = 0; copy < options.copies; ++copy) {
    for (auto& document : documents) {
      setup::ForgetFailureReason();
      if (int result = document.type->print(session, document, options); result != PRN_OK) {
        const std::string message = "cannot print " + document.input.name + ": " + setup::DescribeFailure(result);
        session.Close();
        return Fail(message);
      }
    }
  }
  setup::ForgetFailureReason();
  if (int result = session.Close(); result != PRN_OK)
    return Fail("the printer did not take the whole job: " + setup::DescribeFailure(result));

  const int pages = *session.pages();
  std::printf("Printed %d page%s%s\n", pages, pages == 1 ? "" : "s",
              toFile ? (" to " + FilePortStreamPath()).c_str() : "");
  if (toFile && options.preview && pages > 0) WritePreview();
  return 0;
}

} // namespace quillory::cli
