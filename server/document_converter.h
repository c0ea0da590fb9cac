#pragma once
// Turns an uploaded document into the files the handheld prints: a PDF into
// plain text (NAME.txt), a word-processor document into report markup
// (NAME.psw). Each conversion runs as a program of its own with a time limit.
#include "server/child_process.h"
#include "server/conversion_budget.h"
#include "server/server_config.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quillory::server {

struct ConvertedFile {
  std::string name; // single-byte text, no folder part
  std::string bytes;
};

struct Conversion {
  uint32_t status = 0; // a server status (0: done)
  std::vector<ConvertedFile> files;
  std::string note;    // for the log: what happened and why
  std::shared_ptr<BudgetShare> share{}; // the memory budget the files hold until they are sent
};

// What a session asks of a converter.
class Converter {
public:
  virtual ~Converter() = default;
  // `document` holds the uploaded bytes; `uploadedName` is the name the
  // client sent (only its last part is used).
  virtual Conversion Convert(uint16_t conversionType, const std::filesystem::path& document, uint64_t documentSize,
                             const std::string& uploadedName) const = 0;
};

class DocumentConverter final : public Converter {
public:
  // Finds the conversion programs; a missing one makes its conversions fail
  // with "component not loaded".
  // `budget` (none: no bound) is shared by every conversion at once.
  DocumentConverter(const ServerConfig& config, const std::filesystem::path& serverProgram,
                    ConversionBudget* budget = nullptr);

  Conversion Convert(uint16_t conversionType, const std::filesystem::path& document, uint64_t documentSize,
                     const std::string& uploadedName) const override;

  const std::string& antiword() const { return antiword_; }
  const std::string& pdfText() const { return pdfText_; }

private:
  Conversion FromWord(const std::filesystem::path& document, const std::string& baseName) const;
  Conversion FromPdf(const std::filesystem::path& document, const std::string& baseName) const;
  // The limits of one program run, taking its output from `share`.
  ChildLimits RunLimits(const std::shared_ptr<BudgetShare>& share) const;
  // The finished conversion, holding its files' part of the budget too; a
  // refusal when that is not to be had.
  Conversion Finish(Conversion done, const std::shared_ptr<BudgetShare>& share) const;

  const ServerConfig& config_;
  ConversionBudget* budget_;
  std::string antiword_;
  std::string pdfText_;
  std::vector<std::string> environment_;
};

// The output's base name: the uploaded name without folder part or
// extension, control characters replaced, "document" when nothing is left.
std::string OutputBaseName(const std::string& uploadedName);

} // namespace quillory::server
