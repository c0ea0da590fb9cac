#pragma once
// The application's own message boxes: an error with an OK button, a
// question with Yes and No, both titled "Quillory" unless a caption is given.
#include <QString>

#include <string>

class QWidget;

namespace quillory::tovaro::app {

void ShowError(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("Quillory"));
// true for Yes.
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("Quillory"));

inline QString Text(const std::u16string& text) { return QString::fromStdU16String(text); }
inline std::u16string Wide(const QString& text) { return text.toStdU16String(); }

} // namespace quillory::tovaro::app
