#pragma once
// setdeck's window: the installed drivers with their papers, margins and
// print modes, the port and what it needs, Save and Print test page.
#include "tovaro/setdeck/setup_form.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quillory::setdeck {

class SetupWindow : public QDialog {
  Q_OBJECT
public:
  explicit SetupWindow(QWidget* parent = nullptr);

  SetupForm Form() const;
  // Writes the form; false (the reason shown) when it cannot print.
  bool Save();
  // Saves, then prints the test page; false (the reason shown) on failure.
  bool PrintTest();

private:
  void ShowDriver(int index);
  void ShowPortType();
  const setup::DriverDescription* CurrentDriver() const;

  std::vector<setup::DriverDescription> drivers_;
  QComboBox* driver_ = nullptr;
  QLabel* printerName_ = nullptr;
  QComboBox* paper_ = nullptr;
  QComboBox* margin_ = nullptr;
  QLabel* modes_ = nullptr;
  QComboBox* portType_ = nullptr;
  QComboBox* portName_ = nullptr;
  QComboBox* speed_ = nullptr;
  QLineEdit* address_ = nullptr;
  QSpinBox* port_ = nullptr;
};

} // namespace quillory::setdeck
