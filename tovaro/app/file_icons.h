#pragma once
// The browser's icons: the desktop theme's, or drawn ones when the theme
// has none.
#include <QIcon>
#include <cstdint>

namespace quillory::tovaro::app {
QIcon FileIcon(uint16_t icon);
// The application's own icon.
QIcon ApplicationIcon();
}
