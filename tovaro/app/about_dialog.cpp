/*
 * Lays out the About box: the icon on the left, the product, description and build date stacked
 * beside it, and OK underneath. The version and build date are macros that must expand to string
 * literals, and compilation stops when either is undefined.
 */
#include "tovaro/app/about_dialog.h"

#include "tovaro/app/file_icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef QY_BUILD_DATE
#error "QY_BUILD_DATE names the day the program is built"
#endif
#ifndef QY_VERSION
#error "QY_VERSION names the program's version"
#endif

namespace quillory::tovaro::app {

QString BuildText() { return QStringLiteral("Build: %1").arg(QStringLiteral(QY_BUILD_DATE)); }

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(QStringLiteral("About Quillory"));
  // The labels start without a parent. Once their layouts hang below the dialog's own layout, Qt
  // makes the dialog their parent, and it deletes them.
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("128"));
  icon->setPixmap(ApplicationIcon().pixmap(48, 48));
  auto* product = new QLabel(QStringLiteral("Quillory Version %1").arg(QStringLiteral(QY_VERSION)));
  product->setObjectName(QStringLiteral("product"));
  auto* about = new QLabel(QStringLiteral(
      "Prints the spreadsheets, documents and text files on this computer, and the mail in its mail "
      "stores, on the printer chosen with Printer Setup."));
  about->setWordWrap(true);
  auto* build = new QLabel(BuildText());
  build->setObjectName(QStringLiteral("1005"));
  build->setAccessibleName(BuildText());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* text = new QVBoxLayout;
  text->addWidget(product);
  text->addWidget(about);
  text->addWidget(build);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  // Stretch 1 against the icon's 0 gives the extra width to the text, where the description wraps.
  top->addLayout(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  resize(360, 160);
}

} // namespace quillory::tovaro::app
