/*
 * Checks a document's first bytes against its declared type and hands it to an outside program
 * that extracts the text. Convert sends a match to FromWord or FromPdf; each runs its program
 * under RunLimits, maps a failed run or exit status to a server status, puts the output into the
 * configured code page and ends in Finish. One BudgetShare goes along the whole way: it is charged
 * for the program's output as it arrives, then for the finished files, and leaves with the
 * Conversion.
 */
#include "server/document_converter.h"

#include "server/child_process.h"
#include "server/pdf_text.h"
#include "server/text_encoding.h"
#include "server/word_markup.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/link/wire_messages.h"

#include <fstream>

namespace quillory::server {

namespace {


constexpr size_t kLongestBaseName = 200;
// Used both to find the programs and as their PATH, so the server's own PATH has no say.
constexpr const char* kSearchPath = "/usr/local/bin:/usr/bin:/bin";

// OtherKnown and Unknown are kept apart because they are answered differently: a recognised but
// wrong type as not supported, unrecognised bytes as a damaged document.
enum class Kind { Pdf, Word, OtherKnown, Unknown };

Kind Sniff(const std::filesystem::path& document) {
  std::ifstream in(document, std::ios::binary);
  std::string head(1024, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cuts the buffer to what was read. A file that cannot be opened leaves it empty and so ends as
  // Unknown.
  head.resize(static_cast<size_t>(in.gcount()));
  if (head.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0) return Kind::Word;
  // The PDF mark may stand anywhere in the first 1024 bytes, while the other marks must start the
  // file.
  if (head.find("%PDF-") != std::string::npos) return Kind::Pdf;
  if (head.rfind("PK\x03\x04", 0) == 0 || head.rfind("{\\rtf", 0) == 0) return Kind::OtherKnown;
  return Kind::Unknown;
}

Conversion Failed(uint32_t status, std::string note) { return Conversion{status, {}, std::move(note), nullptr}; }

Conversion OverBudget(const ConversionBudget* budget) {
  // "Translator locked": the converter cannot be had now; a later try may work.
  return Failed(tovaro::kServerTranslatorLocked,
                "refused: the conversions under way hold the whole conversion memory budget of " +
                    std::to_string(budget ? budget->total() : 0) + " bytes");
}

// A conversion program that did not finish its work.
Conversion ProgramTrouble(const std::string& program, const ChildResult& run, const ServerLimits& limits) {
  if (!run.started) return Failed(tovaro::kServerComponentNotLoaded, run.error);
  // The flags are tested before the signal message is reached, because a run stopped for time or
  // output counts as killed too and would otherwise be reported as a damaged document.
  if (run.timedOut)
    return Failed(tovaro::kServerTranslationError,
                  program + " did not finish within " + std::to_string(limits.conversionSeconds) + " s");
  if (run.overBudget) return Failed(tovaro::kServerTranslatorLocked, program + " was stopped: " + "no conversion memory left");
  if (run.outputTooLarge)
    return Failed(tovaro::kServerTranslationError,
                  program + " wrote more than " + std::to_string(limits.maxConvertedBytes) + " bytes");
  // A reader that crashes on a document was most likely given a damaged one.
  return Failed(tovaro::kServerDocumentCorrupted,
                program + " ended by signal " + std::to_string(run.signal) + " (a damaged document, or out of memory)");
}

} // namespace

// Both kinds of slash end a folder part, and only the last extension goes: "C:\docs\plan.v2.doc"
// gives "plan.v2".
std::string OutputBaseName(const std::string& uploadedName) {
  std::string name = uploadedName.substr(uploadedName.find_last_of("/\\") == std::string::npos
                                             ? 0
                                             : uploadedName.find_last_of("/\\") + 1);
  // A dot in first place does not start an extension, so ".doc" stays whole.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
  // replaced too.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ':') c = '_';
  if (name.size() > kLongestBaseName) name.resize(kLongestBaseName);
  // Catches names such as "..", which the extension step has cut to ".", and names that are empty
  // by now.
  if (name.find_first_not_of(". ") == std::string::npos) name = "document";
  return name;
}

// The programs are looked up once, here, so one installed later is not found by this converter.
// config is kept by reference and must outlive it.
DocumentConverter::DocumentConverter(const ServerConfig& config, const std::filesystem::path& serverProgram,
                                     ConversionBudget* budget)
    : config_(config),
      budget_(budget),
      antiword_(FindProgram(config.antiword, kSearchPath)),
      pdfText_(FindProgram(config.pdfText.empty() ? (serverProgram.parent_path() / "quillory-pdf-text").string()
                                                  : config.pdfText,
                           kSearchPath)) {
  environment_ = {std::string("PATH=") + kSearchPath, "LC_ALL=C.UTF-8",
                  "HOME=" + (config.dataFolder / "work").string()};
}

Conversion DocumentConverter::Convert(uint16_t conversionType, const std::filesystem::path& document,
                                      uint64_t documentSize, const std::string& uploadedName) const {
  if (conversionType != tovaro::wire::kWordDocument && conversionType != tovaro::wire::kPdfDocument)
    return Failed(tovaro::kServerTypeNotSupported, "conversion type " + std::to_string(conversionType) + " is unknown");
  if (documentSize == 0) return Failed(tovaro::kServerFileNotFound, "the document is empty");
  const Kind kind = Sniff(document);
  const std::string base = OutputBaseName(uploadedName);
  if (conversionType == tovaro::wire::kPdfDocument) {
    if (kind == Kind::Pdf) return FromPdf(document, base);
    if (kind == Kind::Unknown) return Failed(tovaro::kServerDocumentCorrupted, "the document is not a PDF");
    return Failed(tovaro::kServerTypeNotSupported, "the document sent as a PDF is of another kind");
  }
  if (kind == Kind::Word) return FromWord(document, base);
  if (kind == Kind::Unknown) return Failed(tovaro::kServerDocumentCorrupted, "the document is not a Word document");
  return Failed(tovaro::kServerTypeNotSupported, "the document sent as a Word document is of another kind");
}

ChildLimits DocumentConverter::RunLimits(const std::shared_ptr<BudgetShare>& share) const {
  ChildLimits limits{std::chrono::seconds(config_.limits.conversionSeconds), config_.limits.maxConvertedBytes,
                     config_.limits.conversionMemoryBytes, nullptr};
  // The lambda holds the share by value, which keeps it alive as long as the limits. A refused
  // Grow adds nothing to the share and has the program stopped.
  limits.mayKeep = [share](size_t bytes) { return share->Grow(bytes); };
  return limits;
}

Conversion DocumentConverter::Finish(Conversion done, const std::shared_ptr<BudgetShare>& share) const {
  uint64_t bytes = 0;
  for (const ConvertedFile& file : done.files) bytes += file.bytes.size();
  // The program's output stays charged as well: 1000 bytes of output and 1100 of files hold 2100
  // until the share goes. On refusal the files add nothing, and the earlier charge is returned
  // once the caller's pointer goes.
  if (!share->Grow(bytes)) return OverBudget(budget_);
  done.share = share;
  return done;
}

Conversion DocumentConverter::FromWord(const std::filesystem::path& document, const std::string& baseName) const {
  if (antiword_.empty()) return Failed(tovaro::kServerComponentNotLoaded, "antiword (" + config_.antiword + ") is not installed");
  const auto share = std::make_shared<BudgetShare>(budget_);
  // Width 0 has antiword write a whole paragraph on one line instead of wrapping it.
  const ChildResult run = RunChild({antiword_, "-w", "0", "-m", "UTF-8.txt", document.string()}, environment_, RunLimits(share));
  // exitStatus means something only after a normal exit, so this test comes first.
  if (!run.started || run.killed) return ProgramTrouble("antiword", run, config_.limits);
  if (run.exitStatus != 0) {
    // Leaving out the first letter lets the search match both "Encrypted" and "encrypted".
    if (run.errors.find("ncrypted") != std::string::npos)
      return Failed(tovaro::kServerDocumentEncrypted, "the Word document is encrypted");
    return Failed(tovaro::kServerDocumentCorrupted, "antiword cannot read the document (exit status " +
                                                        std::to_string(run.exitStatus) + ")");
  }
  const std::string text = ToCodePage(run.output, config_.codePage);
  return Finish(Conversion{0, {{baseName + ".psw", MarkupFromText(text, baseName)}},
                           "Word document: " + std::to_string(run.output.size()) + " bytes of text", nullptr},
                share);
}

Conversion DocumentConverter::FromPdf(const std::filesystem::path& document, const std::string& baseName) const {
  if (pdfText_.empty()) return Failed(tovaro::kServerComponentNotLoaded, "quillory-pdf-text is not installed");
  const auto share = std::make_shared<BudgetShare>(budget_);
  const ChildResult run = RunChild({pdfText_, document.string()}, environment_, RunLimits(share));
  if (!run.started || run.killed) return ProgramTrouble("quillory-pdf-text", run, config_.limits);
  // The exit status is the program's answer: its numbers must agree with PdfTextResult, and a
  // value without a case falls to default.
  switch (static_cast<PdfTextResult>(run.exitStatus)) {
  case PdfTextResult::Ok: break;
  case PdfTextResult::Damaged: return Failed(tovaro::kServerDocumentCorrupted, "the PDF cannot be read");
  case PdfTextResult::NeedsPassword: return Failed(tovaro::kServerPdfPassword, "the PDF needs a password");
  case PdfTextResult::CopyForbidden:
    return Failed(tovaro::kServerDocumentEncrypted, "the PDF is encrypted and forbids taking its text");
  default:
    return Failed(tovaro::kServerTranslationError,
                  "quillory-pdf-text failed (exit status " + std::to_string(run.exitStatus) + ")");
  }
  return Finish(Conversion{0, {{baseName + ".txt", ToCodePage(run.output, config_.codePage)}},
                           "PDF: " + std::to_string(run.output.size()) + " bytes of text", nullptr},
                share);
}

} // namespace quillory::server
