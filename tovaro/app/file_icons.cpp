/*
 * Supplies icons by asking the desktop theme for a name and passing a drawn 64 by 64 pixmap as the
 * fallback. ThemeName() and Drawn() switch over the same icon values, so a new kind needs a case
 * in both.
 */
#include "tovaro/app/file_icons.h"

#include "tovaro/core/folder_listing.h"

#include <QPainter>
#include <QPixmap>

namespace quillory::tovaro::app {
namespace {

// A sheet of paper with a folded corner, in the given colour.
void DrawPage(QPainter& p, const QColor& accent) {
  QPolygonF page({{8, 3}, {40, 3}, {56, 19}, {56, 61}, {8, 61}});
  p.setPen(QPen(QColor(90, 90, 90), 2));
  p.setBrush(Qt::white);
  p.drawPolygon(page);
  p.setBrush(QColor(220, 220, 220));
  p.drawPolygon(QPolygonF({{40, 3}, {40, 19}, {56, 19}}));
  // The coloured band comes last and without a pen, so it covers the page's lower edge from 50 to
  // 61.
  p.setBrush(accent);
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(8, 50, 48, 11));
}

// An unknown icon value leaves the pixmap fully transparent.
QPixmap Drawn(uint16_t icon) {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (icon) {
  case kFolderIcon:
    p.setPen(QPen(QColor(150, 110, 30), 2));
    p.setBrush(QColor(240, 190, 80));
    p.drawRoundedRect(QRectF(4, 12, 24, 12), 3, 3);
    p.drawRoundedRect(QRectF(4, 18, 56, 38), 4, 4);
    break;
  case kWordIcon:
    DrawPage(p, QColor(40, 90, 200));
    p.setPen(QPen(QColor(40, 90, 200), 3));
    // Lines at 14, 21, 28, 35 and 42. Only the first lies above 20, and it ends at 36 to stay
    // clear of the folded corner, which begins at 40.
    for (int y = 14; y <= 42; y += 7) p.drawLine(14, y, y < 20 ? 36 : 50, y);
    break;
  case kSpreadsheetIcon:
    DrawPage(p, QColor(30, 150, 60));
    p.setPen(QPen(QColor(30, 150, 60), 2));
    // Four lines each way, at 22 to 46 down and 14 to 50 across, make a grid of three by three
    // cells.
    for (int y = 22; y <= 46; y += 8) p.drawLine(14, y, 50, y);
    for (int x = 14; x <= 50; x += 12) p.drawLine(x, 22, x, 46);
    break;
  case kTextIcon:
    DrawPage(p, QColor(120, 120, 120));
    p.setPen(QPen(QColor(100, 100, 100), 2));
    for (int y = 14; y <= 44; y += 6) p.drawLine(14, y, y < 20 ? 36 : 50, y);
    break;
  case kPdfIcon:
    DrawPage(p, QColor(200, 40, 40));
    p.setPen(QColor(200, 40, 40));
    p.setFont(QFont(QStringLiteral("Sans"), 14, QFont::Bold));
    p.drawText(QRectF(8, 20, 48, 24), Qt::AlignCenter, QStringLiteral("PDF"));
    break;
  default: break;
  }
  return pixmap;
}

const char* ThemeName(uint16_t icon) {
  switch (icon) {
  case kFolderIcon: return "folder";
  case kWordIcon: return "x-office-document";
  case kSpreadsheetIcon: return "x-office-spreadsheet";
  case kTextIcon: return "text-x-generic";
  case kPdfIcon: return "application-pdf";
  default: return "text-x-generic";
  }
}

} // namespace

QIcon FileIcon(uint16_t icon) {
  // The fallback is an argument, so it is drawn on every call, even when the theme has the icon.
  return QIcon::fromTheme(QString::fromLatin1(ThemeName(icon)), QIcon(Drawn(icon)));
}

QIcon ApplicationIcon() { return QIcon::fromTheme(QStringLiteral("printer"), QIcon(Drawn(kWordIcon))); }

} // namespace quillory::tovaro::app
