// text-width FACE: prints the width in dots of "Wide words" in that face at
// an em height of 40 dots, as a fresh process finds the face.
#include "platform/graphics/graphics.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: text-width FACE\n");
    return 2;
  }
  QyLogFont description{};
  description.height = -40;
  description.weight = QY_FW_NORMAL;
  for (size_t i = 0; argv[1][i] && i < QY_FACE_NAME_LENGTH - 1; ++i)
    description.faceName[i] = static_cast<unsigned char>(argv[1][i]);
  QyDC dc = qyCreateCompatibleDC(nullptr);
  QyFont font = qyCreateFont(&description);
  int32_t width = -1;
  if (font) {
    qySelectFont(dc, font);
    qyGetTextExtent(dc, u"Wide words", -1, &width, nullptr);
    qySelectFont(dc, qyGetStockFont());
    qyDeleteFont(font);
  }
  qyDeleteDC(dc);
  std::printf("%d\n", static_cast<int>(width));
  return width > 0 ? 0 : 1;
}
