/*
 * Turns a captured printer stream into PNG files and returns the command's exit status. RunPreview
 * checks the arguments, copies standard input, pipes and devices into a temporary file through
 * SpooledStream, and passes a path to PreviewStream. That function gives DecodeStream a callback
 * which names and writes pages while decoding is still under way. For "-o -",
 * PreviewToStandardOutput runs the same function against a temporary folder and copies the single
 * PNG out. The spooled file has to exist until decoding ends, so RunPreview owns it.
 */
#include "tools/decoders/preview.h"

#include "tools/command_line/command_line.h"
#include "tools/decoders/png_writer.h"
#include "tools/decoders/stream_file.h"
#include "tools/decoders/stream_language.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace quillory::decode {
namespace {

const std::string kUsage =
    "usage: quillory preview STREAM [-o PAGE.png] [--language " + LanguageNames() + "]\n"
    "Writes each page of a captured printer stream as a PNG file: one page to PAGE.png,\n"
    "several to PAGE-1.png, PAGE-2.png, ... (default: STREAM with the extension .png).\n"
    "The printer language is recognised from the stream unless --language names it.\n"
    "--max-pages N writes the first N pages only (the rest is still checked).\n"
    "STREAM \"-\" reads standard input; \"-o -\" writes a one-page stream's PNG to standard\n"
    "output. A stream that is not a file (standard input, a pipe, a device) has no\n"
    "name to put the PNG beside: its pages go to preview.png in the current folder\n"
    "unless -o names another.\n";

// The long names must match the strings RunPreview passes to args.Value.
const cli::OptionSpec kOptions[] = {{"--output", "PAGE.png", 'o'}, {"--language", "LANGUAGE"}, {"--max-pages", "N"}};

// index counts from 0 while file names count from 1: base "out/a.png" with index 1 and count 2
// gives "out/a-2.png", and "scan" gives "scan-2.png". count is only compared with 1, so callers
// pass 2 to mean "several" before the total is known.
std::string PagePath(const std::string& base, std::size_t index, std::size_t count) {
  if (count == 1) return base;
  std::filesystem::path path(base);
  const std::string extension = path.has_extension() ? path.extension().string() : std::string(".png");
  path.replace_extension();
  return path.string() + "-" + std::to_string(index + 1) + extension;
}

// Decodes the stream and writes its pages.
int PreviewStream(const std::string& streamPath, const std::string& requestedOutput, StreamLanguage language,
                  long maxPages, std::ostream& out, std::ostream& err) {
  StreamFile file;
  if (!file.Open(streamPath)) {
    err << "quillory preview: cannot read " << streamPath << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  // A string_view owns no bytes, so file has to outlive the decoding below.
  const std::string_view stream = file.Bytes();
  if (stream.empty()) {
    err << "quillory preview: " << streamPath << " is empty\n";
    return 1;
  }
  // kUnknown on entry means that no language was named. From here on language holds the one in
  // use, which the messages and DecodeStream rely on.
  if (language == StreamLanguage::kUnknown) {
    language = DetectLanguage(stream);
    if (language == StreamLanguage::kUnknown) {
      err << "quillory preview: cannot tell the printer language of " << streamPath
          << "; name it with --language\n";
      return 1;
    }
  }
  const std::string outputPath =
      requestedOutput.empty() ? std::filesystem::path(streamPath).replace_extension(".png").string() : requestedOutput;

  // Each page is written as soon as it is decoded, so only one page is held
  // at a time. The first page takes the plain name; when a second one
  // follows, the first is renamed to its numbered name.
  int status = 0;
  std::string firstPath;  // where the first page went, while it is the only one
  int firstWidth = 0, firstHeight = 0;
  // Called late for the first page, because its final name is not known until a second page
  // arrives or the stream ends.
  auto report = [&](const std::string& path, int width, int height) {
    out << "wrote " << path << " (" << width << " x " << height << " dots, " << LanguageName(language) << ")\n";
  };
  std::size_t skipped = 0;
  auto writePage = [&](std::size_t index, PageImage&& decoded) {
    // A maxPages of 0 means no limit. With 3, indexes 0 to 2 are written and the later ones are
    // only counted. Returning before the rename below also lets a longer stream keep the plain
    // name when the limit is 1.
    if (maxPages > 0 && index >= static_cast<std::size_t>(maxPages)) {
      ++skipped;
      file.ReleaseMemory();
      return;
    }
    PageImage page = std::move(decoded);
    // Paper that was never fed (a blank page on continuous paper) still gets
    // a file: one white line as wide as the head.
    if (page.height == 0) PageImage::Make(page.width > 0 ? page.width : 8, 1, &page, page.dpi);
    // For "a.png" the second page moves the first to "a-1.png" and then goes to "a-2.png" itself.
    // firstPath is empty here if the first page could not be written, and then there is nothing to
    // rename.
    if (index == 1 && !firstPath.empty()) {
      const std::string numbered = PagePath(outputPath, 0, 2);
      std::error_code error;
      std::filesystem::rename(firstPath, numbered, error);
      if (error) {
        err << "quillory preview: cannot rename " << firstPath << " to " << numbered << ": " << error.message() << "\n";
        status = 1;
      } else {
        report(numbered, firstWidth, firstHeight);
      }
      // Cleared whether or not the rename worked, so the old name is not reported after decoding.
      firstPath.clear();
    }
    const std::string path = PagePath(outputPath, index, index == 0 ? 1 : 2);
    // The stream behind this page has been decoded: its memory goes back.
    file.ReleaseMemory();
    // A failed write is remembered in status, but decoding goes on and later pages are still
    // tried.
    if (!WritePng(page, path)) {
      err << "quillory preview: cannot write " << path << "\n";
      status = 1;
      return;
    }
    if (index == 0) {
      firstPath = path;
      firstWidth = page.width;
      firstHeight = page.height;
    } else {
      report(path, page.width, page.height);
    }
  };
  const DecodeResult result = DecodeStream(stream, language, writePage);
  // Still set only if no second page was handled. Reporting comes before the error check so that a
  // page written ahead of damage is listed too.
  if (!firstPath.empty()) report(firstPath, firstWidth, firstHeight);
  if (!result.ok()) {
    err << "quillory preview: " << streamPath << " is not a valid " << LanguageName(language)
        << " stream: " << result.error << " (at byte " << result.errorOffset << ")\n";
    return 1;
  }
  if (result.pageCount == 0) {
    err << "quillory preview: " << streamPath << " holds no page\n";
    return 1;
  }
  if (skipped > 0) out << "left out " << skipped << " more page" << (skipped == 1 ? "" : "s") << "\n";
  return status;
}
// A path in the system's device or process folders ("/dev/stdin",
// "/proc/self/fd/0"), whatever it stands for: never a place to create a file.
bool IsDevicePath(const std::string& path) {
  std::error_code ec;
  // Normalising folds ".." and relative parts without following links: "/tmp/../dev/stdin" becomes
  // "/dev/stdin".
  const std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
  return absolute.starts_with("/dev/") || absolute.starts_with("/proc/");
}

// A stream read from standard input or a device into a temporary file.
class SpooledStream {
public:
  SpooledStream() = default;
  // A copy would hold the same path, and both destructors would unlink it.
  SpooledStream(const SpooledStream&) = delete;
  SpooledStream& operator=(const SpooledStream&) = delete;
  ~SpooledStream() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // Copies source until end of input. On failure it returns false with the system's message in
  // reason.
  bool Read(const std::string& source, std::string* reason) {
    const int in = source == "-" ? STDIN_FILENO : ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      *reason = std::strerror(errno);
      return false;
    }
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "quillory-stream-XXXXXX").string();
    // mkstemp replaces the X's in pattern in place, so pattern then holds the real file name.
    const int fd = ::mkstemp(pattern.data());
    bool ok = fd >= 0;
    // Stored before any data is copied, so the destructor also removes the file after a failed
    // read.
    if (ok) path_ = pattern;
    char block[65536];
    while (ok) {
      const ssize_t n = ::read(in, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      // write may accept less than it was given: if 40000 of 65536 bytes go out, the next round
      // sends the remaining 25536 from offset 40000.
      for (ssize_t done = 0; ok && done < n;) {
        const ssize_t w = ::write(fd, block + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) done += w;
      }
    }
    if (!ok) *reason = std::strerror(errno);
    // close can report a write error that came late. Testing ok last keeps an earlier reason from
    // being overwritten.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
      *reason = std::strerror(errno);
      ok = false;
    }
    // Standard input was not opened here, so it is left open.
    if (in != STDIN_FILENO) ::close(in);
    return ok;
  }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// "-o -": the PNG of a one-page stream on standard output.
int PreviewToStandardOutput(const std::string& streamPath, StreamLanguage language, long maxPages,
                            std::ostream& out, std::ostream& err) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  std::string pattern = (folder / "quillory-preview-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    err << "quillory preview: cannot make a temporary folder: " << std::strerror(errno) << "\n";
    return 1;
  }
  const std::filesystem::path work(pattern);
  // Collects the "wrote ..." lines, which would otherwise mix with the PNG bytes on out.
  std::ostringstream written;
  int status = PreviewStream(streamPath, (work / "page.png").string(), language, maxPages, written, err);
  const std::filesystem::path page = work / "page.png";
  // PreviewStream renames page.png to page-1.png when a second page follows, so success without
  // page.png means several pages.
  if (status == 0 && !std::filesystem::exists(page, ec)) {
    err << "quillory preview: " << streamPath << " has more than one page; standard output takes one "
        << "(name a file with -o, or keep one page with --max-pages 1)\n";
    status = 1;
  }
  if (status == 0) {
    std::ifstream png(page, std::ios::binary);
    out << png.rdbuf();
    // Flushing first makes a failed write show in the stream state tested next.
    out.flush();
    if (!out) {
      err << "quillory preview: cannot write to standard output\n";
      status = 1;
    }
  }
  std::filesystem::remove_all(work, ec);
  return status;
}

}  // namespace

int RunPreview(int argc, char** argv) { return RunPreview(argc, argv, std::cout, std::cerr); }

int RunPreview(int argc, char** argv, std::ostream& out, std::ostream& err) {
  // Skips argv[0]: an argc of 3 passes two arguments starting at argv[1], and an argc of 0 passes
  // an empty list.
  cli::ParsedArguments parsed = cli::ParseArguments(
      "preview", {argv + (argc > 0 ? 1 : 0), static_cast<size_t>(argc > 0 ? argc - 1 : 0)}, kOptions, kUsage, out, err);
  if (!parsed.arguments) return parsed.exitStatus;
  const cli::Arguments& args = *parsed.arguments;
  if (args.Positional().size() != 1)
    return cli::UsageError("preview", args.Positional().empty() ? "name the stream to preview"
                                                                : "name one stream, not more than one", err);
  const std::string streamPath = args.Positional()[0];
  // Empty means no name was given; PreviewStream then derives one from the stream's path.
  std::string outputPath = args.Value("--output").value_or("");
  StreamLanguage language = StreamLanguage::kUnknown;
  if (auto name = args.Value("--language")) {
    language = LanguageFromName(*name);
    if (language == StreamLanguage::kUnknown)
      return cli::UsageError("preview", "unknown language \"" + *name + "\" (" + LanguageNames() + ")", err);
  }
  long maxPages = 0;
  if (auto text = args.Value("--max-pages")) {
    auto number = cli::ParseInteger(*text, 1, 1000000);
    if (!number) return cli::UsageError("preview", "--max-pages takes a number of pages, not \"" + *text + "\"", err);
    maxPages = *number;
  }
  std::error_code ec;
  // Standard input, a pipe or a device is read once into a temporary file;
  // a device path is never the base of a file to create.
  SpooledStream spooled;
  std::string readPath = streamPath;
  // A path that does not exist is not spooled; PreviewStream reports it when opening fails.
  // Directories are left for the check further down.
  if (streamPath == "-" || IsDevicePath(streamPath) ||
      (std::filesystem::exists(streamPath, ec) && !std::filesystem::is_regular_file(streamPath, ec) &&
       !std::filesystem::is_directory(streamPath, ec))) {
    std::string reason;
    if (!spooled.Read(streamPath, &reason)) {
      err << "quillory preview: cannot read " << (streamPath == "-" ? "standard input" : streamPath) << ": " << reason
          << "\n";
      return 1;
    }
    readPath = spooled.path();
    // Without this the default name would be derived from the temporary file's path.
    if (outputPath.empty()) outputPath = "preview.png";
  }
  if (std::filesystem::is_directory(streamPath, ec)) {
    err << "quillory preview: cannot read " << streamPath << ": it is a directory\n";
    return 1;
  }
  // A stream may ask for more memory than there is; that ends the command
  // with a message, never an abort.
  try {
    if (outputPath == "-") return PreviewToStandardOutput(readPath, language, maxPages, out, err);
    return PreviewStream(readPath, outputPath, language, maxPages, out, err);
  } catch (const std::bad_alloc&) {
    err << "quillory preview: not enough memory to preview " << streamPath << "\n";
    return 1;
  }
}

}  // namespace quillory::decode
