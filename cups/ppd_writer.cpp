/*
 * Builds the text of a PPD from a PpdDriver, line by line. WritePpd first filters papers and
 * margins through PpdPageSizes and PpdMargins, then repeats the surviving page list in each
 * section, so that one keyword names the same paper in its size, area, dimension and driver-name
 * lines. The helpers above it fit raw driver text to the place it goes: keyword, translation,
 * quoted value, model name or PostScript string. The order of papers and margins is kept, because
 * the first of each becomes the default.
 */
#include "cups/ppd_writer.h"

#include <cctype>
#include <charconv>
#include <set>

namespace quillory::cups {

namespace {

// True for printable ASCII without a double quote, which would end a quoted PPD value. Bytes from
// 128 up fail whether char is signed (below the space) or unsigned (above the tilde). Paper names
// are refused rather than altered, as *QuilloryPaper must hold the driver's own name.
bool IsCarriable(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < ' ' || c > '~' || c == '"') return false;
  return true;
}

// A PPD option keyword from a name: letters and digits kept, every other run
// of characters one underscore, at most 40 characters.
std::string KeywordFrom(const std::string& name) {
  std::string keyword;
  // An underscore is added only after a letter or digit, so runs collapse and none comes first:
  // "80mm x Cont. Feed" becomes "80mm_x_Cont_Feed".
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      keyword += c;
    else if (!keyword.empty() && keyword.back() != '_')
      keyword += '_';
  }
  while (!keyword.empty() && keyword.back() == '_') keyword.pop_back();
  // Leaves four of the 40 characters for the suffix PpdPageSizes adds to a repeated keyword,
  // enough up to "_999".
  if (keyword.size() > 36) keyword.resize(36);
  return keyword.empty() ? "Paper" : keyword;
}

// A translation string: hex escapes for the characters that end or open
// one.
std::string Translation(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    if (c == ':' || c == '<' || c == '>' || c == '/') {
      out += '<';
      // High half first, then low: a slash, 0x2F, becomes <2F>.
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      out += kHex[static_cast<unsigned char>(c) & 0xF];
      out += '>';
    } else {
      out += c;
    }
  }
  return out;
}

// Printable text for quoted values and PostScript strings.
std::string Printable(const std::string& text) {
  // Works byte by byte, so a two-byte UTF-8 character becomes two question marks.
  std::string out;
  for (char c : text) out += (c < ' ' || c > '~' || c == '"') ? '?' : c;
  return out;
}

// A model name as PPD files allow it: letters, digits, " ./-+", single
// spaces.
std::string ModelText(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Other characters turn into spaces first, so that the next line can merge them: "TSP (600)"
    // gives "TSP 600".
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '/' && c != '-' && c != '+') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Parentheses may stand unescaped in a PostScript string only in matched pairs. The flag is needed
// besides the depth because ")(" ends at depth 0 yet is unmatched; such text loses its parentheses
// altogether.
std::string BalancedForPostScript(std::string text) {
  int depth = 0;
  bool balanced = true;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) balanced = false;
  }
  if (balanced && depth == 0) return text;
  std::string out;
  for (char c : text)
    if (c != '(' && c != ')' && c != '\\') out += c;
  return out;
}

// Keeps the name within eight characters before the extension: "drv-star-tsp" loses its prefix and
// hyphen and gives "QYSTARTS.PPD".
std::string PcFileName(const std::string& library) {
  std::string base = library.rfind("drv-", 0) == 0 ? library.substr(4) : library;
  std::string name = "QY";
  for (char c : base)
    if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 8)
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name + ".PPD";
}

// PostScript that selects the page, its size in points. The resolution has to be the driver's own,
// since ManagerPageSink refuses pages that come at another one.
std::string PageSizeCode(const PpdPageSize& size) {
  const std::string w = DotsToPoints(size.paper.widthDots, size.paper.resolution);
  const std::string h = DotsToPoints(size.paper.heightDots, size.paper.resolution);
  const std::string dpi = std::to_string(size.paper.resolution);
  return "<</PageSize[" + w + " " + h + "]/ImagingBBox null/HWResolution[" + dpi + " " + dpi + "]>>setpagedevice";
}

} // namespace

std::string DotsToPoints(int dots, int resolution) {
  if (resolution <= 0) return "0";
  char buffer[32];
  // 576 dots at 203 dpi give 204.2956, written 204.30; turned back, that is 576.01 dots, which
  // rounds to 576.
  const double points = static_cast<double>(dots) * 72.0 / resolution;
  // to_chars ignores the locale, so the decimal separator is a point; it writes no terminating
  // zero, hence the string built from the range.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, points, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

std::vector<PpdPageSize> PpdPageSizes(const PpdDriver& driver, std::vector<std::string>* warnings) {
  std::vector<PpdPageSize> sizes;
  std::set<std::string> used;
  for (const PpdPaper& paper : driver.papers) {
    if (!IsCarriable(paper.name)) {
      if (warnings) warnings->push_back("the paper \"" + paper.name + "\" cannot be named in a PPD and is left out");
      continue;
    }
    if (paper.widthDots <= 0 || paper.heightDots <= 0 || paper.resolution <= 0) {
      if (warnings) warnings->push_back("the paper \"" + paper.name + "\" gives no page and is left out");
      continue;
    }
    std::string keyword = KeywordFrom(paper.name);
    // Different names can share a keyword: "A-4" and "A 4" both give A_4, so the second becomes
    // A_4_2. Each candidate is looked up again, as another paper's own name may already have
    // produced the suffixed form.
    for (int n = 2; used.count(keyword); ++n) keyword = KeywordFrom(paper.name) + "_" + std::to_string(n);
    used.insert(keyword);
    sizes.push_back({keyword, paper});
  }
  return sizes;
}

std::vector<std::string> PpdMargins(const PpdDriver& driver, std::vector<std::string>* warnings) {
  std::vector<std::string> margins;
  for (const std::string& margin : driver.margins) {
    // The margin text itself serves as the option keyword, so it is not rewritten as a paper name
    // is: "0.25" passes, "1/4" is left out.
    bool ok = !margin.empty() && margin.size() <= 40;
    for (char c : margin)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') ok = false;
    if (ok)
      margins.push_back(margin);
    else if (warnings)
      warnings->push_back("the margin \"" + margin + "\" cannot be named in a PPD and is left out");
  }
  return margins;
}

std::string WritePpd(const PpdDriver& driver, std::vector<std::string>* warnings) {
  const std::vector<PpdPageSize> sizes = PpdPageSizes(driver, warnings);
  // The default lines below take sizes.front(), which needs at least one paper.
  if (sizes.empty()) return {};
  const std::vector<std::string> margins = PpdMargins(driver, warnings);
  const std::string printer = Printable(driver.printerName.empty() ? driver.library : driver.printerName);
  const std::string model = "Quillory " + ModelText(printer);
  // At most 31 characters, of which "Quillory " takes nine; the cut can fall just after a space,
  // which is then trimmed.
  std::string shortName = model.substr(0, 31);
  while (!shortName.empty() && shortName.back() == ' ') shortName.pop_back();
  std::string version = Printable(driver.version);
  if (version.empty()) version = "1.0";

  std::string ppd;
  auto line = [&ppd](const std::string& text) { ppd += text + "\n"; };
  line("*PPD-Adobe: \"4.3\"");
  line("*% The Quillory driver " + Printable(driver.library) + " as a CUPS printer, written by");
  line("*% `quillory cups-ppd " + Printable(driver.library) + "` from the driver's own papers, page sizes");
  line("*% and resolution. Write it again when the driver changes.");
  line("*FormatVersion: \"4.3\"");
  line("*FileVersion: \"" + version + "\"");
  line("*LanguageVersion: English");
  line("*LanguageEncoding: ISOLatin1");
  line("*PCFileName: \"" + PcFileName(driver.library) + "\"");
  line("*Manufacturer: \"Quillory\"");
  line("*Product: \"(" + BalancedForPostScript(printer) + ")\"");
  line("*ModelName: \"" + model + "\"");
  line("*ShortNickName: \"" + shortName + "\"");
  line("*NickName: \"" + model + " (" + Printable(driver.library) + ")\"");
  line("*PSVersion: \"(3010.000) 0\"");
  line("*LanguageLevel: \"3\"");
  line("*ColorDevice: False");
  line("*DefaultColorSpace: Gray");
  line("*FileSystem: False");
  line("*Throughput: \"1\"");
  line("*LandscapeOrientation: Plus90");
  line("*TTRasterizer: Type42");
  line("*cupsVersion: 2.4");
  line("*cupsModelNumber: 0");
  // The raster holds every copy: the filter prints each page once.
  line("*cupsManualCopies: True");
  // The quoted value holds source type, destination type, relative cost and the filter program
  // that CUPS runs between them.
  line(std::string("*cupsFilter2: \"application/vnd.cups-raster application/octet-stream 0 ") + kFilterName + "\"");
  line("*QuilloryDriver: \"" + Printable(driver.library) + "\"");

  auto sizeOption = [&](const char* option, const char* text) {
    line(std::string("*OpenUI *") + option + "/" + text + ": PickOne");
    line(std::string("*OrderDependency: 10 AnySetup *") + option);
    line(std::string("*Default") + option + ": " + sizes.front().keyword);
    for (const PpdPageSize& size : sizes)
      line(std::string("*") + option + " " + size.keyword + "/" + Translation(size.paper.name) + ": \"" +
           PageSizeCode(size) + "\"");
    line(std::string("*CloseUI: *") + option);
  };
  sizeOption("PageSize", "Paper");
  sizeOption("PageRegion", "Paper");
  // The imageable area spans the whole page from 0 0, because the dots already describe the page
  // the driver gives.
  line("*DefaultImageableArea: " + sizes.front().keyword);
  for (const PpdPageSize& size : sizes)
    line("*ImageableArea " + size.keyword + "/" + Translation(size.paper.name) + ": \"0 0 " +
         DotsToPoints(size.paper.widthDots, size.paper.resolution) + " " +
         DotsToPoints(size.paper.heightDots, size.paper.resolution) + "\"");
  line("*DefaultPaperDimension: " + sizes.front().keyword);
  for (const PpdPageSize& size : sizes)
    line("*PaperDimension " + size.keyword + "/" + Translation(size.paper.name) + ": \"" +
         DotsToPoints(size.paper.widthDots, size.paper.resolution) + " " +
         DotsToPoints(size.paper.heightDots, size.paper.resolution) + "\"");
  // The driver's own name of each paper, which goes into the job's
  // printer configuration.
  for (const PpdPageSize& size : sizes) line("*QuilloryPaper " + size.keyword + ": \"" + size.paper.name + "\"");

  line("*OpenUI *ColorModel/Output: PickOne");
  line("*OrderDependency: 10 AnySetup *ColorModel");
  line("*DefaultColorModel: Gray");
  // Black dots from the rasteriser, grey shades as halftone patterns...
  line("*ColorModel Gray/Black and white, shades dithered: \"<</cupsColorOrder 0/cupsColorSpace 3"
       "/cupsBitsPerColor 1/cupsCompression 0>>setpagedevice\"");
  // ... or grey levels that the filter cuts at half: no patterns.
  line("*ColorModel Threshold/Black and white, shades cut at half: \"<</cupsColorOrder 0/cupsColorSpace 18"
       "/cupsBitsPerColor 8/cupsCompression 0>>setpagedevice\"");
  line("*CloseUI: *ColorModel");

  // Without a usable margin the whole option is left out; its default line needs a first entry.
  if (!margins.empty()) {
    line("*OpenUI *QuilloryMargin/Left margin: PickOne");
    line("*OrderDependency: 20 AnySetup *QuilloryMargin");
    line("*DefaultQuilloryMargin: " + margins.front());
    // The choice carries no PostScript code: the filter reads the selected keyword instead.
    for (const std::string& margin : margins) line("*QuilloryMargin " + margin + "/" + margin + " in: \"\"");
    line("*CloseUI: *QuilloryMargin");
  }

  // Taken from the default paper; a paper with another resolution sets its own through
  // HWResolution in PageSizeCode.
  line("*DefaultResolution: " + std::to_string(sizes.front().paper.resolution) + "dpi");
  line("*DefaultFont: Courier");
  line("*Font Courier: Standard \"(001.000)\" Standard ROM");
  return ppd;
}

} // namespace quillory::cups
