#pragma once
// Converting a document on the server: upload it in pieces of 5000 bytes,
// wait for the conversion, receive the converted files into the download
// folder.
#include "tovaro/core/server_settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro {

// folder + fileName is the document (a device path or a host path starting
// with "/"); conversionType 1 a word-processor document, 2 a PDF document.
// `converted` receives the name of each file written into downloadFolder, in
// the order received. A failure is reported through the event callback
// (code 4) and returned as a result code; a file not received whole is
// removed.
int TranslateDocument(ServerSettings& settings, std::u16string_view folder, std::u16string_view fileName,
                      uint16_t conversionType, std::u16string_view downloadFolder,
                      std::vector<std::u16string>* converted);

} // namespace quillory::tovaro
