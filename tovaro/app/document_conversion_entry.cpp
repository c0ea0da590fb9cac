#include "tovaro/app/document_conversion_entry.h"

#include "tovaro/app/conversion_dialog.h"
#include "tovaro/app/message_boxes.h"
#include "tovaro/core/account_settings.h"
#include "tovaro/core/download_folder.h"

namespace quillory::tovaro::app {

void EnsureDefaultAccount(QWidget* parent) {
  // An installation that names no server makes no account and says
  // nothing; a store or password file that cannot be written is told.
  if (const std::string problem = tovaro::EnsureDefaultAccount(); !problem.empty())
    ShowError(parent, QString::fromStdString(problem));
}

bool ConvertDocument(QWidget* parent, const std::string& path, uint16_t conversionType,
                     std::vector<std::string>* convertedFiles) {
  ConversionDialog dialog(QString::fromStdString(path), conversionType, parent);
  dialog.exec();
  if (!dialog.succeeded()) return false;
  for (const std::u16string& file : dialog.convertedFiles())
    if (const auto host = HostPath(file)) convertedFiles->push_back(host->string());
  return !convertedFiles->empty();
}

} // namespace quillory::tovaro::app
