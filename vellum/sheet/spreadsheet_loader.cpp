/*
 * Turns a file or a run of bytes into a Workbook, choosing the reader by the content. The file
 * entry point reads everything into memory and passes it to the byte entry point, which checks the
 * content, detects the format and then reads. OpenDocument cells are gathered during the archive
 * check itself; the other formats fill a WorkbookImport, whose Finish builds the book. Going over
 * a limit travels as a flag on the import, so a read that was cut short looks fine until Finish
 * returns false.
 */
#include "vellum/sheet/spreadsheet_loader.h"

#include "vellum/sheet/archive_check.h"
#include "vellum/sheet/csv_import.h"
#include "vellum/sheet/ods_reader.h"
#include "vellum/sheet/part_names.h"
#include "vellum/sheet/workbook_import.h"
#include "vellum/sheet/xlsx_print_settings.h"
#include "vellum/sheet/xml_check.h"

#include <orcus/format_detection.hpp>
#include <orcus/orcus_gnumeric.hpp>
#include <orcus/orcus_xls_xml.hpp>
#include <orcus/orcus_xlsx.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

namespace quillory::vellum {

namespace {

using Status = LoadOutcome::Status;

LoadOutcome Fail(Status status, std::string reason) {
  LoadOutcome outcome;
  outcome.status = status;
  outcome.reason = std::move(reason);
  return outcome;
}

// Called with failed checks alone; a status other than kUnsupported counts as a file that cannot
// be opened.
LoadOutcome FromArchiveCheck(const ArchiveCheck& check) {
  return Fail(check.status == ArchiveCheck::Status::kUnsupported ? Status::kUnsupported : Status::kCannotOpen,
              check.reason);
}

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The first character of the text that is not a byte-order mark or space.
char FirstSignificant(std::string_view bytes) {
  // The three bytes are the UTF-8 byte-order mark. Text of nothing but space gives '\0', which is
  // not '<', so such a plain file goes on to the CSV reader.
  size_t i = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  return i < bytes.size() ? bytes[i] : '\0';
}

bool LooksBinary(std::string_view bytes) {
  // A zero byte in the first 8 KiB decides. UTF-16 text in Latin letters has one in each character
  // and so counts as binary too.
  const std::string_view head = bytes.substr(0, 8192);
  for (char c : head)
    if (c == '\0') return true;
  return false;
}

// The readers write what they find wrong in a file to the standard streams,
// and one of them (Excel 2003 XML) then stops reading and returns as if
// all went well. What they write is caught here instead: it must not end
// up in the output of the program that prints, and it tells a damaged file
// from a sound one. The renderer runs on one thread, so swapping the
// streams' buffers for the length of a read is safe.
class ReaderMessages {
public:
  // caught_ is declared first and so exists by the time the streams are pointed at it. Each rdbuf
  // call returns the buffer it replaced, kept for the destructor.
  ReaderMessages() : err_(std::cerr.rdbuf(&caught_)), out_(std::cout.rdbuf(&caught_)) {}
  // Puts the buffers back before caught_ goes away, also on an early return; otherwise the streams
  // would write into a dead buffer.
  ~ReaderMessages() {
    std::cerr.rdbuf(err_);
    std::cout.rdbuf(out_);
  }
  ReaderMessages(const ReaderMessages&) = delete;
  ReaderMessages& operator=(const ReaderMessages&) = delete;
  std::string text() const { return caught_.str(); }

private:
  std::stringbuf caught_;
  std::streambuf* err_;
  std::streambuf* out_;
};

// The first line of a reader's message that says what is wrong.
std::string Complaint(const std::string& messages) {
  const size_t at = messages.find("error");
  // When no line break comes before the word, rfind gives npos, and adding 1 wraps it to 0, the
  // start of the text.
  const size_t start = at == std::string::npos ? 0 : messages.rfind('\n', at) + 1;
  const size_t end = messages.find('\n', start);
  return messages.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Runs one of the readers; the limits and a damaged file end it early.
template <class Reader>
LoadOutcome Read(std::string_view bytes, const char* format, WorkbookImport& import) {
  // Declared outside the try block, so the streams stay redirected until the function returns,
  // handlers included.
  ReaderMessages messages;
  try {
    Reader reader(import.factory());
    reader.read_stream(bytes);
    const std::string said = messages.text();
    // Messages without "error" in them are let pass. Over the limit the complaint is dropped, here
    // and in the handlers below: the outcome stays good and the caller's Finish then reports the
    // limit.
    if (said.find("error") != std::string::npos && !import.overLimit())
      return Fail(Status::kCannotOpen, "the file is damaged: " + Complaint(said));
  } catch (const LoadLimitExceeded&) {
    // reported below
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the one for std::exception, which would catch bad_alloc too
    // and call the file damaged.
    return Fail(Status::kCannotOpen, "not enough memory to read the file");
  } catch (const std::exception& e) {
    if (!import.overLimit()) return Fail(Status::kCannotOpen, std::string("the file is damaged: ") + e.what());
  } catch (...) {
    if (!import.overLimit()) return Fail(Status::kCannotOpen, "the file is damaged");
  }
  LoadOutcome outcome;
  outcome.format = format;
  return outcome;
}

LoadOutcome OverLimits(const LoadLimits& limits, Workbook* book) {
  *book = Workbook{};
  return Fail(Status::kCannotOpen, "the file holds more than " + std::to_string(limits.cells) + " cells or " +
                                       std::to_string(limits.sheets) + " sheets, more than can be printed");
}

} // namespace

LoadOutcome LoadSpreadsheet(std::string_view bytes, std::string_view csvSheetName, Workbook* book,
                            const LoadLimits& limits) {
  *book = Workbook{};
  // Shifting right by 20 divides by 1048576, so a limit of 67108864 bytes is shown as 64 MiB.
  if (bytes.size() > limits.fileBytes)
    return Fail(Status::kCannotOpen, "the file is larger than " + std::to_string(limits.fileBytes >> 20) + " MiB");

  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  WorkbookImport import(limits);
  LoadOutcome outcome;
  // The second signature is that of a zip archive with no entries, which starts right at its end
  // record.
  if (StartsWith(bytes, "PK\x03\x04") || StartsWith(bytes, std::string_view("PK\x05\x06", 4))) {
    // An OpenDocument spreadsheet is read as its parts are checked, and so
    // is what an Office Open XML one says about printing.
    OdsReader ods(limits);
    XlsxPrintSettings printSettings;
    // One pass over the archive serves both: a part goes to the OpenDocument observer if there is
    // one for it, else to the print settings. What they gather is used only if the check succeeds.
    const ArchiveCheck check = CheckZipArchive(bytes, limits.unpackedBytes, limits.archiveEntries, [&](std::string_view part) {
      if (XmlObserver* observer = ods.ObserverFor(part)) return observer;
      return printSettings.ObserverFor(part);
    });
    if (!check.ok()) return FromArchiveCheck(check);
    switch (orcus::detect(data, bytes.size())) {
    case orcus::format_t::ods:
      if (!ods.Finish(book)) return OverLimits(limits, book);
      outcome.format = "OpenDocument";
      return outcome;
    case orcus::format_t::xlsx: {
      // The rewritten bytes have to outlive the read, since the view passed on points into them;
      // without a value the original bytes are read.
      const std::optional<std::string> relative = WithRelativeTargets(bytes);
      import.UseWrappedStyles(printSettings.WrappedStyles());
      outcome = Read<orcus::orcus_xlsx>(relative ? std::string_view(*relative) : bytes, "Office Open XML", import);
      if (!outcome.ok()) return outcome;
      if (!import.Finish(book)) return OverLimits(limits, book);
      printSettings.Apply(book);
      return outcome;
    }
    default: return Fail(Status::kUnsupported, "a zip archive that is not an OpenDocument or Office Open XML spreadsheet");
    }
  } else if (StartsWith(bytes, "\x1F\x8B")) {
    const ArchiveCheck check = CheckGzipStream(bytes, limits.unpackedBytes, true);
    // Bad XML is held back until the first character is known: a compressed file that does not
    // start with '<' is reported as no Gnumeric file, and broken markup as damaged.
    if (!check.ok() && !check.badXml) return FromArchiveCheck(check);
    if (FirstSignificant(check.head) != '<')
      return Fail(Status::kUnsupported, "a compressed file that is not a Gnumeric spreadsheet");
    if (!check.ok()) return FromArchiveCheck(check);
    if (orcus::detect(data, bytes.size()) != orcus::format_t::gnumeric)
      return Fail(Status::kUnsupported, "a compressed file that is not a Gnumeric spreadsheet");
    outcome = Read<orcus::orcus_gnumeric>(bytes, "Gnumeric", import);
  } else if (StartsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    return Fail(Status::kUnsupported,
                "Excel 97-2003 workbooks (.xls) cannot be read; save the workbook as .xlsx or .ods");
  } else if (LooksBinary(bytes)) {
    return Fail(Status::kUnsupported, "not a spreadsheet");
  } else if (FirstSignificant(bytes) == '<') {
    // Checked before format detection, which parses the XML too.
    std::string why;
    if (!IsWellFormedXml(bytes, &why)) {
      // HTML is often not well-formed XML, so it is looked for before the file is called damaged.
      // The tag is matched in all-lower or all-upper case.
      if (bytes.find("<html") != std::string_view::npos || bytes.find("<HTML") != std::string_view::npos)
        return Fail(Status::kUnsupported, "report markup, not a spreadsheet");
      return Fail(Status::kCannotOpen, "the file is damaged XML (" + why + ")");
    }
    const orcus::format_t format = orcus::detect(data, bytes.size());
    switch (format) {
    case orcus::format_t::xls_xml: outcome = Read<orcus::orcus_xls_xml>(bytes, "Excel 2003 XML", import); break;
    case orcus::format_t::gnumeric: outcome = Read<orcus::orcus_gnumeric>(bytes, "Gnumeric", import); break;
    default: return Fail(Status::kUnsupported, "an XML or markup file that is not a spreadsheet");
    }
  } else {
    std::string reason;
    // A failure caused by the limit is passed over here, because Finish below fails for it and
    // leads to the limit message.
    if (!ReadCsv(bytes, csvSheetName, import, &reason) && !import.overLimit())
      return Fail(Status::kCannotOpen, reason);
    outcome.format = "CSV";
  }
  if (!outcome.ok()) return outcome;
  if (!import.Finish(book)) return OverLimits(limits, book);
  return outcome;
}

LoadOutcome LoadSpreadsheetFile(const std::string& path, Workbook* book, const LoadLimits& limits) {
  *book = Workbook{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(Status::kCannotOpen, std::string(std::strerror(errno)));
  struct stat info {};
  // Asks the open descriptor and not the path, so the answer is about the very file read below.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Fail(Status::kCannotOpen, "not a regular file");
  }
  if (static_cast<uint64_t>(info.st_size) > limits.fileBytes) {
    ::close(fd);
    return Fail(Status::kCannotOpen, "the file is larger than " + std::to_string(limits.fileBytes >> 20) + " MiB");
  }
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t have = 0;
  // One read may return fewer bytes than asked for, so the count of what has come in moves the
  // target along. An interrupted call is tried again; end of file or an error ends the loop.
  while (have < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  // Kept before close, which may set errno itself.
  const int readError = errno;
  ::close(fd);
  // A file that shrank while it was read ends up here as well, so part of a file is not loaded.
  if (have != bytes.size()) return Fail(Status::kCannotOpen, std::string("cannot read: ") + std::strerror(readError));
  // Only the last extension goes: "report.v2.csv" names the sheet "report.v2".
  const std::string sheetName = std::filesystem::path(path).stem().string();
  return LoadSpreadsheet(bytes, sheetName, book, limits);
}

} // namespace quillory::vellum
