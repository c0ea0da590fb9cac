#pragma once
// "Print Mail": picks a message from the mail stores and prints it.
class QWidget;

namespace quillory::tovaro::app {
void OpenPrintMail(QWidget* parent);
}
