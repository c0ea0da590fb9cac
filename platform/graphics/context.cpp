/*
 * Creates memory contexts and swaps the bitmap and font selected into them; a context only borrows
 * both, so a selected object must stay alive while it is drawn with.
 */
#include "platform/graphics/context.h"

#include "platform/graphics/context_object.h"

#include <memory>
#include <new>

QyDC qyCreateCompatibleDC(QyDC) {
  auto dc = std::unique_ptr<QyContextObject>(new (std::nothrow) QyContextObject);
  if (!dc) return nullptr;
  dc->font = qyGetStockFont();
  return dc.release();
}

// A null dc makes an empty owner, so nothing is deleted.
void qyDeleteDC(QyDC dc) { std::unique_ptr<QyContextObject> owner(dc); }

QyBitmap qySelectBitmap(QyDC dc, QyBitmap bitmap) {
  if (!dc) return nullptr;
  QyBitmap previous = dc->bitmap;
  dc->bitmap = bitmap;
  return previous;
}

QyFont qySelectFont(QyDC dc, QyFont font) {
  if (!dc) return nullptr;
  QyFont previous = dc->font;
  dc->font = font;
  return previous;
}

QyBitmap qyGetSelectedBitmap(QyDC dc) { return dc ? dc->bitmap : nullptr; }
QyFont qyGetSelectedFont(QyDC dc) { return dc ? dc->font : nullptr; }
