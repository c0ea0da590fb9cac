#pragma once
// The printers the rectangle-layout cases run on. A backend configures
// "prnt.cfg" for its driver and tells which lines reached the page, so the
// same cases run on any driver that measures and draws text with a fixed
// pitch.
#include "platform/text.h"
#include "tests/pressmark/page_layer/recording_driver_fixture.h"
#include "tests/support/test_support.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillory::test {

struct DrawnLine {
  std::u16string text;
  int x = 0;
  int y = 0;
  bool operator==(const DrawnLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DrawnLine& line) {
  return out << '"' << ToUtf8(line.text) << "\" at " << line.x << ',' << line.y;
}

class RectPrinter {
public:
  virtual ~RectPrinter() = default;
  // Writes the configuration (the device root exists) and prepares the
  // printer; false when it cannot be used.
  virtual bool Start() = 0;
  // The lines drawn since the last call, in drawing order.
  virtual std::vector<DrawnLine> TakeDrawn() = 0;
};

struct RectBackend {
  std::string name;
  std::function<std::unique_ptr<RectPrinter>()> make;
};

inline void PrintTo(const RectBackend& backend, std::ostream* out) { *out << backend.name; }

// The recording text driver: 10 dots per character, characters 20 dots tall.
class RecordingRectPrinter : public RectPrinter {
public:
  bool Start() override {
    if (!driver_.loaded()) return false;
    RecordingDriver::Configure();
    driver_.state().pitch = 10;
    driver_.state().charHeight = 20;
    return true;
  }
  std::vector<DrawnLine> TakeDrawn() override {
    std::vector<DrawnLine> lines;
    for (const auto& draw : driver_.state().draws) lines.push_back({draw.text, draw.x, draw.y});
    driver_.state().draws.clear();
    return lines;
  }
  RecordingDriverState& state() { return driver_.state(); }

private:
  RecordingDriver driver_;
};

} // namespace quillory::test
