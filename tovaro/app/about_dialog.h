#pragma once
// "About Quillory": the product, its version and the date it was built.
#include <QDialog>

namespace quillory::tovaro::app {
class AboutDialog : public QDialog {
  Q_OBJECT
public:
  explicit AboutDialog(QWidget* parent = nullptr);
};
// "Build: %s" with the build date.
QString BuildText();
}
