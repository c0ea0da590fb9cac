#include "tools/quillory/office_job.h"

#include "interfaces/vellum.h"
#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "printer_setup/default_config.h"
#include "tools/command_line/command_line.h"
#include "tools/quillory/report_job.h"
#include "tools/quillory/terminal_progress.h"
#include "vellum/sheet/spreadsheet_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace quillory::cli {

namespace {

constexpr ProgressRectType kProgress{10, 130, 210, 20};

constexpr const char* kUsage =
    "usage: quillory print SPREADSHEET [--sheet N|NAME] [--no-header] [--no-gridlines] [--landscape]\n"
    "       quillory print DOCUMENT.psw [--no-file-name] [--no-page-numbers]\n"
    "  A spreadsheet (.pxl, .ods, .xlsx, .csv, .gnumeric) prints one sheet as a table:\n"
    "  --sheet picks it by its number in `quillory sheets` (from 1, the default) or by\n"
    "  its name; the sheet's name heads each page unless --no-header, cells are framed\n"
    "  unless --no-gridlines, and --landscape turns the page.\n"
    "  A document prints with its file name over each page and the page number under\n"
    "  it, unless --no-file-name or --no-page-numbers.\n";

std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::u16string AbsoluteWide(const std::string& path) {
  std::error_code ec;
  return FromUtf8(std::filesystem::absolute(path, ec).string());
}

// Why the loader refused the file, for the message.
std::string LoadProblem(const std::string& path) {
  vellum::Workbook book;
  const vellum::LoadOutcome outcome = vellum::LoadSpreadsheetFile(path, &book);
  return outcome.ok() ? std::string() : outcome.reason;
}

int Failed(const std::string& path, int result, const std::string& problem) {
  std::fprintf(stderr, "quillory print: %s: %s (result %d", path.c_str(), RendererResultText(result), result);
  if (result == 3 || result >= 100) std::fprintf(stderr, "; %s", DescribePrinter().c_str());
  if (!problem.empty()) std::fprintf(stderr, ": %s", problem.c_str());
  std::fprintf(stderr, ")\n");
  return 1;
}

// The 0-based index of the sheet named by number (from 1) or by name; -1
// when there is none.
int PickSheet(const std::vector<SheetEntry>& sheets, const std::string& wanted) {
  if (auto number = ParseInteger(wanted, 1, static_cast<long>(sheets.size()))) return static_cast<int>(*number - 1);
  for (size_t i = 0; i < sheets.size(); ++i)
    if (sheets[i].name == wanted) return static_cast<int>(i);
  return -1;
}

} // namespace

bool LooksLikeSpreadsheet(const std::string& path, const std::string& bytes) {
  static const char* const kExtensions[] = {".pxl", ".ods", ".xlsx", ".csv", ".gnumeric"};
  const std::string extension = LowerExtension(path);
  for (const char* known : kExtensions)
    if (extension == known) return true;
  return bytes.starts_with("PK\x03\x04") || bytes.starts_with("\x1F\x8B");
}

bool LooksLikeDocument(const std::string& path) { return LowerExtension(path) == ".psw"; }

std::string PrintedFileArgument(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") return i + 1 < argc ? argv[i + 1] : "";
    static const std::string_view kTakeValues[] = {"--sheet", "--width", "--height", "--copies", "-n",
                                                   "--config", "--font",  "--size",   "--halftone"};
    if (std::find(std::begin(kTakeValues), std::end(kTakeValues), arg) != std::end(kTakeValues)) {
      ++i;
      continue;
    }
    if (!arg.starts_with("-") || arg == "-") return arg;
  }
  return {};
}

int ListSheets(const std::string& path, std::vector<SheetEntry>* sheets, std::string* problem) {
  SheetInfoType* records = nullptr;
  int count = 0;
  int result = 0;
  {
    CVellumDoc doc;
    result = doc.Init(AbsoluteWide(path).c_str());
    if (result == 0) result = doc.LoadSheetInfo(&records, &count);
  }
  for (int i = 0; i < count; ++i) {
    const WCHAR* name = records[i].name;
    sheets->push_back({ToUtf8(std::u16string_view(name, static_cast<size_t>(std::find(name, name + 64, 0) - name))),
                       records[i].rowCount, records[i].columnCount});
  }
  std::free(records);
  if (result == 1) *problem = LoadProblem(path);
  return result;
}

int RunPrintOffice(int argc, char** argv, OfficePrint* done) {
  static const OptionSpec kOptions[] = {
      {"--sheet", "N|NAME"}, {"--no-header"},    {"--no-gridlines"},
      {"--landscape"},       {"--no-file-name"}, {"--no-page-numbers"},
  };
  const auto parsed = ParseArguments("print", std::span(argv, static_cast<size_t>(argc)), kOptions, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  const Arguments& args = *parsed.arguments;
  if (args.Positional().size() != 1) return UsageError("print", "give one file to print");
  const std::string path = args.Positional()[0];
  const bool document = LooksLikeDocument(path);
  static const char* const kSheetOptions[] = {"--sheet", "--no-header", "--no-gridlines", "--landscape"};
  static const char* const kDocumentOptions[] = {"--no-file-name", "--no-page-numbers"};
  for (const char* option : document ? std::span<const char* const>(kSheetOptions) : std::span<const char* const>(kDocumentOptions))
    if (args.Has(option))
      return UsageError("print", std::string(option) + " is not for " + (document ? "a document" : "a spreadsheet"));

  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::fprintf(stderr, "quillory print: cannot read %s: %s\n", path.c_str(),
                 std::filesystem::exists(path, ec) ? "not a regular file" : "no such file");
    return 1;
  }
  if (!setup::EnsureDefaultConfig()) {
    std::fprintf(stderr, "quillory print: cannot write the default printer configuration\n");
    return 1;
  }
  PrnPrintCap cap{};
  if (const int result = PrnGetPrintCapExt(&cap); result != PRN_OK) {
    std::fprintf(stderr, "quillory print: the configured printer driver cannot be loaded (result %d); "
                         "see `quillory setup`\n", result);
    return 1;
  }
  done->graphical = cap.graphical != 0;
  InstallTerminalProgress();

  PrintPrefsType prefs{};
  if (document) {
    prefs.flags[0] = !args.Has("--no-file-name");
    prefs.flags[1] = !args.Has("--no-page-numbers");
    CVellumDoc doc;
    const int result = doc.Print(AbsoluteWide(path).c_str(), prefs, kProgress);
    done->printed = result == 0;
    return result == 0 ? 0 : Failed(path, result, "");
  }

  std::vector<SheetEntry> sheets;
  std::string problem;
  if (const int result = ListSheets(path, &sheets, &problem); result != 0) return Failed(path, result, problem);
  const std::string wanted = args.Value("--sheet").value_or("1");
  const int sheet = PickSheet(sheets, wanted);
  if (sheet < 0) {
    std::fprintf(stderr, "quillory print: %s has no sheet \"%s\" (it has %zu; see `quillory sheets %s`)\n",
                 path.c_str(), wanted.c_str(), sheets.size(), path.c_str());
    return 1;
  }
  prefs.flags[0] = !args.Has("--no-header");
  prefs.flags[2] = !args.Has("--no-gridlines");
  prefs.flags[3] = args.Has("--landscape");
  CVellumDoc doc;
  int result = doc.Init(AbsoluteWide(path).c_str());
  if (result == 0) result = doc.Print(sheet, prefs, kProgress);
  done->printed = result == 0;
  return result == 0 ? 0 : Failed(path, result, "");
}

} // namespace quillory::cli
