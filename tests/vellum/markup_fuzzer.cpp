// libFuzzer target: any bytes as report markup are parsed (frame and body)
// and laid out, on a graphical page and on a page of text lines, without a
// crash, a hang or a leak.
#include "tests/vellum/fixed_pitch_measurer.h"
#include "vellum/layout/page_layout.h"
#include "vellum/markup/markup_parser.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

using namespace quillory;

namespace {

// Counts the pages and drops them.
class PageCounter : public vellum::PageSink {
public:
  int Emit(const vellum::Page& page) override {
    items += page.items.size();
    return ++pages < 200 ? 0 : 1; // a report of more pages than this says nothing new
  }
  int pages = 0;
  size_t items = 0;
};

struct CellMeasurer : test::FixedPitchMeasurer {
  CellMeasurer() : FixedPitchMeasurer(1) {}
  int LineHeight(const vellum::FontStyle&) override { return 1; }
};

void LayOut(std::string_view markup, vellum::Measurer& measurer, const vellum::LayoutSettings& settings) {
  vellum::ByteReader scan(markup);
  vellum::DocumentFrame frame = vellum::ScanDocumentFrame(scan);
  vellum::ByteReader read(markup);
  vellum::MarkupBody body(read);
  PageCounter pages;
  vellum::PageLayout layout(measurer, settings, frame, pages);
  layout.Run(body);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The code page is read from the platform settings: a device root of the
  // fuzzer's own keeps a user's folder out of it.
  static std::string root = (std::filesystem::temp_directory_path() / "quillory-markup-fuzzer").string();
  std::filesystem::create_directories(root);
  setenv("QUILLORY_DEVICE_ROOT", root.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view markup(reinterpret_cast<const char*>(data), size);
  test::FixedPitchMeasurer dots(7);
  dots.images["/fuzz.png"] = {300, 120};
  LayOut(markup, dots, vellum::GraphicalLayout(600, 900, 203));
  CellMeasurer cells;
  LayOut(markup, cells, vellum::CharacterLayout(40, 30));
  return 0;
}
