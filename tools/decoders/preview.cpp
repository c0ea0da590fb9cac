#include "tools/decoders/preview.h"

#include "tools/decoders/png_writer.h"
#include "tools/decoders/stream_language.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace quillory::decode {
namespace {

const std::string kUsage = "usage: quillory preview STREAM [-o PAGE.png] [--language " + LanguageNames() + "]";

std::string PagePath(const std::string& base, std::size_t index, std::size_t count) {
  if (count == 1) return base;
  std::filesystem::path path(base);
  const std::string extension = path.has_extension() ? path.extension().string() : std::string(".png");
  path.replace_extension();
  return path.string() + "-" + std::to_string(index + 1) + extension;
}

}  // namespace

int RunPreview(int argc, char** argv) { return RunPreview(argc, argv, std::cout, std::cerr); }

int RunPreview(int argc, char** argv, std::ostream& out, std::ostream& err) {
  std::string streamPath, outputPath;
  StreamLanguage language = StreamLanguage::kUnknown;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    if (arg == "-o" || arg == "--language") {
      if (i + 1 >= argc || !argv[i + 1]) {
        err << "quillory preview: " << arg << " needs a value\n" << kUsage << "\n";
        return 1;
      }
      const std::string value = argv[++i];
      if (arg == "-o") {
        outputPath = value;
      } else {
        language = LanguageFromName(value);
        if (language == StreamLanguage::kUnknown) {
          err << "quillory preview: unknown language \"" << value << "\"\n" << kUsage << "\n";
          return 1;
        }
      }
    } else if (!arg.empty() && arg[0] == '-') {
      err << "quillory preview: unknown option " << arg << "\n" << kUsage << "\n";
      return 1;
    } else if (streamPath.empty()) {
      streamPath = arg;
    } else {
      err << "quillory preview: more than one stream given\n" << kUsage << "\n";
      return 1;
    }
  }
  if (streamPath.empty()) {
    err << kUsage << "\n";
    return 1;
  }
  std::ifstream file(streamPath, std::ios::binary);
  if (!file) {
    err << "quillory preview: cannot read " << streamPath << "\n";
    return 1;
  }
  std::ostringstream buffer;
  buffer << file.rdbuf();
  const std::string stream = buffer.str();
  if (stream.empty()) {
    err << "quillory preview: " << streamPath << " is empty\n";
    return 1;
  }
  if (language == StreamLanguage::kUnknown) {
    language = DetectLanguage(stream);
    if (language == StreamLanguage::kUnknown) {
      err << "quillory preview: cannot tell the printer language of " << streamPath
          << "; name it with --language\n";
      return 1;
    }
  }
  if (outputPath.empty()) outputPath = std::filesystem::path(streamPath).replace_extension(".png").string();

  const DecodeResult result = DecodeStream(stream, language);
  int status = 0;
  for (std::size_t i = 0; i < result.pages.size(); ++i) {
    PageImage page = result.pages[i];
    // Paper that was never fed (a blank page on continuous paper) still gets
    // a file: one white line as wide as the head.
    if (page.height == 0) PageImage::Make(page.width > 0 ? page.width : 8, 1, &page, page.dpi);
    const std::string path = PagePath(outputPath, i, result.pages.size());
    if (!WritePng(page, path)) {
      err << "quillory preview: cannot write " << path << "\n";
      status = 1;
      continue;
    }
    out << "wrote " << path << " (" << page.width << " x " << page.height << " dots, " << LanguageName(language)
        << ")\n";
  }
  if (!result.ok()) {
    err << "quillory preview: " << streamPath << " is not a valid " << LanguageName(language)
        << " stream: " << result.error << " (at byte " << result.errorOffset << ")\n";
    return 2;
  }
  if (result.pages.empty()) {
    err << "quillory preview: " << streamPath << " holds no page\n";
    return 2;
  }
  return status;
}

}  // namespace quillory::decode
