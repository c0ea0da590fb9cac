/*
 * Sends one document to the server for conversion and stores the files that come back.
 * TranslateDocument resolves the paths and creates a Translation, whose Run opens the document,
 * opens a session, uploads, receives and ends the session. The order matters because the two sides
 * share one byte stream, in which lengths read earlier tell how many bytes follow. A step returns
 * nullopt or a Failure; the first Failure stops the run and is reported once the session is
 * closed.
 */
#include "tovaro/core/translate_document.h"

#include "platform/text.h"
#include "tovaro/core/download_folder.h"
#include "tovaro/core/link/byte_order.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/link/wire_messages.h"
#include "tovaro/core/server_session.h"

#include <array>
#include <fstream>

namespace quillory::tovaro {

namespace {

// Keeps the code-page name within the header's 16-bit nameLength, so the cast in Upload loses
// nothing.
constexpr size_t kLongestName = 32767;

// The result selects the text shown through the event callback, while the detail goes to
// lastDetail.
struct Failure {
  int result;
  std::string detail;
};

// Serves a single run. The settings and the converted list belong to the caller and must outlive
// the object; names and paths are held as its own copies.
class Translation {
public:
  Translation(ServerSettings& settings, std::u16string_view fileName, std::filesystem::path documentPath,
              std::filesystem::path downloadFolder, std::vector<std::u16string>* converted)
      : settings_(settings), fileName_(fileName), documentPath_(std::move(documentPath)),
        downloadFolder_(std::move(downloadFolder)), converted_(converted) {}

  int Run(uint16_t conversionType);

private:
  std::optional<Failure> OpenDocument();
  std::optional<Failure> Upload(Link& link, uint16_t conversionType);
  std::optional<Failure> ReceiveFiles(Link& link);
  std::optional<Failure> ReceiveFile(Link& link, const std::u16string& name, uint32_t size);
  std::optional<Failure> DropBytes(Link& link, uint32_t size);
  // Takes the link's problem text at once, because the link is gone by the time Run reports the
  // failure.
  Failure LinkFailure(Link& link, int status, const std::string& doing) const {
    return {ResultFromLinkStatus(status), doing + ": " + link.problem()};
  }
  // Returns false when the callback cancels. The casts lose nothing: OpenDocument limits the
  // document to 32 bits, and received sizes are 32-bit already.
  bool Progress(const std::u16string& name, uint64_t done, uint64_t total, bool receiving) const {
    const TransferProgress progress{name.c_str(), static_cast<uint32_t>(done), static_cast<uint32_t>(total), receiving};
    return RaiseEvent(settings_, kEventProgress, &progress) != 0;
  }

  ServerSettings& settings_;
  std::u16string fileName_;
  std::filesystem::path documentPath_;
  std::filesystem::path downloadFolder_;
  std::vector<std::u16string>* converted_;
  std::ifstream document_;
  uint64_t documentSize_ = 0;
};

// Runs before the session is opened, so an unusable document costs no connection.
std::optional<Failure> Translation::OpenDocument() {
  const std::string shown = documentPath_.string();
  document_.open(documentPath_, std::ios::binary);
  std::error_code error;
  // On some platforms opening a directory for reading succeeds, so it is ruled out separately.
  if (!document_ || std::filesystem::is_directory(documentPath_, error))
    return Failure{kResultFileNotFoundOnDevice, shown + ": cannot be opened for reading"};
  document_.seekg(0, std::ios::end);
  const auto size = static_cast<std::streamoff>(document_.tellg());
  document_.seekg(0);
  if (size < 0 || !document_) return Failure{kResultFileNotFoundOnDevice, shown + ": its size cannot be read"};
  // The request header carries the size in 32 bits, so 4294967295 bytes is the largest document
  // accepted.
  if (static_cast<uint64_t>(size) > UINT32_MAX)
    return Failure{kResultFileNotFoundOnDevice, shown + ": larger than 4 GiB, more than a request can carry"};
  if (ToCodePage(fileName_).size() > kLongestName)
    return Failure{kResultFileNotFoundOnDevice, shown + ": the name is longer than 32767 bytes"};
  documentSize_ = static_cast<uint64_t>(size);
  return std::nullopt;
}

// Announces the name length and file size first, then must send exactly that many bytes. If the
// document grows meanwhile, only the first documentSize_ bytes go out.
std::optional<Failure> Translation::Upload(Link& link, uint16_t conversionType) {
  const std::string name = ToCodePage(fileName_);
  wire::TranslateHeader header;
  header.userId = static_cast<uint32_t>(settings_.userId);
  header.conversionType = conversionType;
  header.nameLength = static_cast<uint16_t>(name.size());
  header.fileSize = static_cast<uint32_t>(documentSize_);
  int status = link.Send(wire::EncodeCommand(wire::kTranslateRequest));
  if (status == kLinkOk) status = link.Send(wire::EncodeTranslateHeader(header));
  if (status == kLinkOk)
    status = link.Send(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
  if (status != kLinkOk) return LinkFailure(link, status, "sending the request");

  const Failure cancelled{ResultFromLinkStatus(kLinkCancelled), "cancelled while sending the document"};
  // Reported before the first chunk, so even an empty document raises one progress event and can
  // be cancelled.
  if (!Progress(fileName_, 0, documentSize_, false)) return cancelled;
  std::array<uint8_t, wire::kTransferChunk> chunk{};
  for (uint64_t sent = 0; sent < documentSize_;) {
    // The last chunk is whatever remains: if a chunk held 1000 bytes, a document of 2500 would go
    // as 1000, 1000 and 500.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), documentSize_ - sent));
    document_.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(want));
    // The size has already been announced, so a short read cannot be made good and the request is
    // given up.
    if (static_cast<size_t>(document_.gcount()) != want)
      return Failure{kResultFileNotFoundOnDevice,
                     documentPath_.string() + ": the file became shorter while it was sent"};
    if (const int sentStatus = link.Send(std::span(chunk).first(want)); sentStatus != kLinkOk)
      return LinkFailure(link, sentStatus, "sending the document");
    sent += want;
    if (!Progress(fileName_, sent, documentSize_, false)) return cancelled;
  }
  return std::nullopt;
}

// Reads and discards a file the user chose to skip. Its bytes arrive all the same and must be
// consumed, or the next file's head would be read from the middle of them. No progress events are
// raised here.
std::optional<Failure> Translation::DropBytes(Link& link, uint32_t size) {
  std::array<uint8_t, wire::kTransferChunk> chunk{};
  for (uint32_t left = size; left > 0;) {
    const size_t want = std::min<size_t>(chunk.size(), left);
    if (const int status = link.Receive(std::span(chunk).first(want), settings_.downloadTimeoutTenths);
        status != kLinkOk)
      return LinkFailure(link, status, "receiving a skipped file");
    left -= static_cast<uint32_t>(want);
  }
  return std::nullopt;
}

// Checks the name and the size before touching the disk. A refusal here ends the whole run with
// the file's bytes unread, whereas a skip by the user goes on to the next file.
std::optional<Failure> Translation::ReceiveFile(Link& link, const std::u16string& name, uint32_t size) {
  const std::string shown = "\"" + ToUtf8(name) + "\"";
  // Must come before the name is joined to the download folder below.
  if (const std::string refused = RefusedDownloadName(name); !refused.empty())
    return Failure{kResultCreateFileFailed, "the server sent the file name " + shown + ", refused: " + refused};
  if (size > settings_.limits.maxDownloadBytes)
    return Failure{kResultCreateFileFailed, "the server announces " + std::to_string(size) + " bytes for " + shown +
                                                ", more than the limit of " +
                                                std::to_string(settings_.limits.maxDownloadBytes) +
                                                " (platform setting [conversion] max_download_bytes)"};
  if (!EnsureFolder(downloadFolder_))
    return Failure{kResultCreateFileFailed, downloadFolder_.string() + ": the download folder cannot be created"};
  const std::filesystem::path path = downloadFolder_ / ToUtf8(name);
  std::error_code error;
  // symlink_status does not follow links, so a link whose target is missing counts as existing
  // too, and the removal below deletes the link, not its target.
  if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) {
    // Any answer but 1 skips the file, which is then left out of the converted list.
    if (RaiseEvent(settings_, kEventFileExists, name.c_str()) != 1) return DropBytes(link, size);
    if (!std::filesystem::remove(path, error)) return Failure{kResultUnknown, path.string() + ": cannot be replaced"};
  }
  const Failure cancelled{kResultCancelled, "cancelled while receiving " + shown};
  if (!Progress(name, 0, size, true)) return cancelled;
  IncomingFile file;
  if (!file.Create(path)) return Failure{kResultCreateFileFailed, path.string() + ": cannot be created"};
  std::array<uint8_t, wire::kTransferChunk> chunk{};
  // With a size of 0 the loop does not run, and an empty file is created and kept.
  for (uint32_t received = 0; received < size;) {
    const size_t want = std::min<size_t>(chunk.size(), size - received);
    // The timeout applies to each chunk, not to the whole file, so a large file may take much
    // longer in total.
    if (const int status = link.Receive(std::span(chunk).first(want), settings_.downloadTimeoutTenths);
        status != kLinkOk)
      return LinkFailure(link, status, "receiving " + shown + " after " + std::to_string(received) + " of " +
                                           std::to_string(size) + " bytes");
    if (!file.Write(std::span(chunk).first(want))) return Failure{kResultCreateFileFailed, path.string() + ": write failed"};
    received += static_cast<uint32_t>(want);
    if (!Progress(name, received, size, true)) return cancelled;
  }
  // Reached only when every announced byte has been written; the earlier returns leave without
  // calling Keep.
  if (!file.Keep()) return Failure{kResultCreateFileFailed, path.string() + ": write failed"};
  // Added last, so the list names only complete files, in the order the server sent them.
  converted_->push_back(name);
  return std::nullopt;
}

// The reply gives a status and a file count; then each file follows as status, name length, name,
// size and contents. The fields must be read in just this order.
std::optional<Failure> Translation::ReceiveFiles(Link& link) {
  std::array<uint8_t, wire::kTranslateReplySize> replyBytes{};
  if (const int status = link.Receive(replyBytes); status != kLinkOk)
    return LinkFailure(link, status, "waiting for the conversion");
  const wire::TranslateReply reply = wire::DecodeTranslateReply(replyBytes);
  if (reply.status != kServerOk)
    return Failure{ResultFromServerStatus(reply.status),
                   "the server could not convert the document (status " + std::to_string(reply.status) + ")"};
  // Checked before the first file is read, so too large a count leaves nothing in the download
  // folder.
  if (reply.fileCount > settings_.limits.maxDownloadFiles)
    return Failure{kResultRetrieveFailed, "the server announces " + std::to_string(reply.fileCount) +
                                              " files, more than the limit of " +
                                              std::to_string(settings_.limits.maxDownloadFiles) +
                                              " (platform setting [conversion] max_download_files)"};
  for (int i = 0; i < reply.fileCount; ++i) {
    std::array<uint8_t, wire::kFileStatusSize> fileStatus{};
    std::array<uint8_t, wire::kFileNameLengthSize> nameLength{};
    std::array<uint8_t, wire::kFileSizeSize> fileSize{};
    int status = link.Receive(fileStatus);
    if (status == kLinkOk && GetU32(fileStatus) != kServerOk)
      return Failure{ResultFromServerStatus(GetU32(fileStatus)),
                     "the server could not return file " + std::to_string(i + 1) + " (status " +
                         std::to_string(GetU32(fileStatus)) + ")"};
    if (status == kLinkOk) status = link.Receive(nameLength);
    // The length is decoded only if it arrived; otherwise the name stays empty and the reads below
    // are skipped. At 16 bits it limits this allocation to 65535 bytes.
    std::string name(status == kLinkOk ? GetU16(nameLength) : 0, '\0');
    if (status == kLinkOk) status = link.Receive(std::span(reinterpret_cast<uint8_t*>(name.data()), name.size()));
    if (status == kLinkOk) status = link.Receive(fileSize);
    std::optional<Failure> failure;
    if (status != kLinkOk)
      failure = LinkFailure(link, status, "reading the head of file " + std::to_string(i + 1));
    else
      failure = ReceiveFile(link, FromCodePage(name), GetU32(fileSize));
    if (failure) {
      // The caller gets no partial list, though files already received stay in the download
      // folder.
      converted_->clear();
      return failure;
    }
  }
  return std::nullopt;
}

int Translation::Run(uint16_t conversionType) {
  if (auto failure = OpenDocument())
    return ReportFailure(settings_, failure->result, failure->detail);
  std::unique_ptr<Link> link = OpenServerSession(settings_);
  // OpenServerSession has already reported the failure, so reporting it here would raise the error
  // event again.
  if (!link) return settings_.lastResult;
  std::optional<Failure> failure = Upload(*link, conversionType);
  if (!failure) failure = ReceiveFiles(*link);
  // Comes before the report, so the link is closed while the callback handles the error. The
  // returned status is ignored: once the files are stored, a failed goodbye does not undo the
  // success.
  EndServerSession(std::move(link), !failure);
  if (failure) return ReportFailure(settings_, failure->result, ServerName(settings_) + ": " + failure->detail);
  return kResultOk;
}

} // namespace

int TranslateDocument(ServerSettings& settings, std::u16string_view folder, std::u16string_view fileName,
                      uint16_t conversionType, std::u16string_view downloadFolder,
                      std::vector<std::u16string>* converted) {
  // Cleared first, so an early return leaves no names or detail from a previous call.
  converted->clear();
  settings.lastDetail.clear();
  // The two parts are joined as they are, so the folder must end with its own separator.
  const std::u16string documentPath = std::u16string(folder) + std::u16string(fileName);
  const auto document = HostPath(documentPath);
  if (!document) return ReportFailure(settings, kResultFileNotFoundOnDevice, ToUtf8(documentPath) + ": not a valid path");
  // Resolved before the run starts, so a bad download folder is found before anything is uploaded.
  const auto download = HostPath(downloadFolder);
  if (!download)
    return ReportFailure(settings, kResultCreateFileFailed, ToUtf8(downloadFolder) + ": not a valid download folder");
  Translation translation(settings, fileName, *document, *download, converted);
  return translation.Run(conversionType);
}

} // namespace quillory::tovaro
