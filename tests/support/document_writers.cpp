/*
 * Builds a PDF and a Word 97 document in memory and returns each as a string of bytes. Both
 * builders lay out the contents first and then derive the tables that point at them: the PDF's
 * cross-reference table from recorded offsets, the compound file's allocation table from the
 * sectors appended so far. The little-endian helpers serve the Word document alone, whose fields
 * are patched at fixed offsets into zero-filled buffers.
 */
#include "tests/support/document_writers.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quillory::test {

namespace {

// Puts a backslash before each backslash and parenthesis, since a bare one could end or unbalance
// the PDF's (...) string.
std::string EscapePdfText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += c;
  }
  return out;
}

void PutLE16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// Writes the low byte first, so 0x12345678 becomes 78 56 34 12; the four bytes at `at` must
// already exist.
void PutLE32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

std::string LE32(uint32_t value) {
  std::string bytes(4, '\0');
  PutLE32(bytes, 0, value);
  return bytes;
}

} // namespace

std::string MakePdf(const std::vector<std::vector<std::string>>& pages) {
  std::vector<std::string> objects; // object n is objects[n - 1]
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // The pages name their parent before it is written, so its number is worked out ahead: the font
  // is 1, each page adds a content stream and a page object, and the page tree follows. Two pages
  // take 2 to 5, which makes the tree 6 and the catalog 7.
  const size_t pagesId = 1 + 2 * pages.size() + 1;
  std::string kids;
  for (const auto& lines : pages) {
    std::string content = "BT /F1 12 Tf 72 720 Td 14 TL";
    for (const auto& line : lines) content += " (" + EscapePdfText(line) + ") Tj T*";
    content += " ET";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    const size_t contentId = objects.size();
    objects.push_back("<< /Type /Page /Parent " + std::to_string(pagesId) +
                      " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 1 0 R >> >> /Contents " +
                      std::to_string(contentId) + " 0 R >>");
    kids += (kids.empty() ? "" : " ") + std::to_string(objects.size()) + " 0 R";
  }
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  objects.push_back("<< /Type /Catalog /Pages " + std::to_string(pagesId) + " 0 R >>");

  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, since the cross-reference entry has to give the byte
    // where "n 0 obj" begins.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[32];
    // An entry is exactly 20 bytes, the space before the newline included, because readers find
    // entry n by multiplying.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + std::to_string(objects.size()) +
         " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string MakeWordDocument(const std::vector<std::string>& paragraphs, bool encrypted) {
  constexpr size_t kSector = 512;
  constexpr size_t kSmallestStream = 4096; // smaller streams would live in the mini stream
  constexpr size_t kTextAt = 1024;         // the text follows the file information block
  constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD, kNone = 0xFFFFFFFF;

  std::string text;
  for (const auto& paragraph : paragraphs) text += paragraph + "\r";

  // The WordDocument stream: the file information block, then the text.
  std::string word(kTextAt, '\0');
  PutLE16(word, 0, 0xA5EC);  // wIdent
  PutLE16(word, 2, 0x00C1);  // nFib: Word 97
  PutLE16(word, 6, 0x0409);  // lid
  PutLE16(word, 10, static_cast<uint16_t>(1u << 9 | (encrypted ? 1u << 8 : 0u))); // 1Table, fEncrypted
  PutLE16(word, 12, 0x00BF); // nFibBack
  PutLE16(word, 32, 14);     // csw
  PutLE16(word, 62, 22);     // cslw
  PutLE32(word, 64, static_cast<uint32_t>(kTextAt + text.size())); // cbMac
  PutLE32(word, 76, static_cast<uint32_t>(text.size()));           // ccpText
  PutLE16(word, 152, 0x5D);  // cbRgFcLcb
  word += text;
  word.resize(std::max(word.size(), kSmallestStream), '\0');

  // The 1Table stream: the piece table, one piece of 8-bit text.
  std::string pieces = LE32(0) + LE32(static_cast<uint32_t>(text.size())) + std::string(2, '\0') +
                       LE32(static_cast<uint32_t>(kTextAt * 2) | 0x40000000u) + std::string(2, '\0');
  // The pieces take 16 bytes: the character positions 0 and the text's length, then an 8-byte
  // descriptor. Its offset is stored doubled with bit 30 set, which marks 8-bit text, so 1024 is
  // written as 0x40000800. The type byte and the length in front make clx 21 bytes, which is also
  // where the style sheet starts.
  std::string clx = std::string(1, '\x02') + LE32(static_cast<uint32_t>(pieces.size())) + pieces;
  PutLE32(word, 154 + 33 * 8, 0);                                  // fcClx
  PutLE32(word, 154 + 33 * 8 + 4, static_cast<uint32_t>(clx.size())); // lcbClx
  // An empty style sheet: readers expect one.
  std::string styles(20, '\0');
  PutLE16(styles, 0, 18); // the size of its header
  PutLE16(styles, 4, 10); // the size of a style's base
  PutLE32(word, 154 + 1 * 8, static_cast<uint32_t>(clx.size()));  // fcStshf
  PutLE32(word, 154 + 1 * 8 + 4, static_cast<uint32_t>(styles.size())); // lcbStshf
  std::string table = clx + styles;
  table.resize(kSmallestStream, '\0');

  // The compound file: both streams, the directory, the allocation table.
  std::string sectors;
  std::vector<uint32_t> fat;
  // Appends a stream padded to whole sectors and chains them in the table: each entry names the
  // next sector, the last one holds kEnd. With a text stream of 4096 bytes in sectors 0 to 7, the
  // table stream gets 8 to 15. Returns the first sector, which the directory needs.
  auto addStream = [&](const std::string& bytes) {
    const uint32_t first = static_cast<uint32_t>(fat.size());
    const size_t count = (bytes.size() + kSector - 1) / kSector;
    std::string padded = bytes;
    padded.resize(count * kSector, '\0');
    sectors += padded;
    for (size_t i = 0; i < count; ++i) fat.push_back(i + 1 < count ? first + static_cast<uint32_t>(i) + 1 : kEnd);
    return first;
  };
  const uint32_t wordStart = addStream(word);
  const uint32_t tableStart = addStream(table);

  auto entry = [](const std::u16string& name, uint8_t type, uint32_t left, uint32_t right, uint32_t child,
                  uint32_t start, uint32_t size) {
    std::string bytes(128, '\0');
    for (size_t i = 0; i < name.size(); ++i) PutLE16(bytes, 2 * i, name[i]);
    // The stored length counts bytes and includes the terminating zero: "1Table" gives 14, an
    // unused entry 0.
    PutLE16(bytes, 64, static_cast<uint16_t>(name.empty() ? 0 : 2 * (name.size() + 1)));
    bytes[66] = static_cast<char>(type);
    bytes[67] = 1; // black
    PutLE32(bytes, 68, left);
    PutLE32(bytes, 72, right);
    PutLE32(bytes, 76, child);
    PutLE32(bytes, 116, start);
    PutLE32(bytes, 120, size);
    return bytes;
  };
  // The root's child is entry 1, and "1Table" hangs to its left as entry 2 because compound files
  // sort shorter names first. The empty fourth entry fills the 512-byte sector.
  std::string directory = entry(u"Root Entry", 5, kNone, kNone, 1, kEnd, 0) +
                          entry(u"WordDocument", 2, 2, kNone, kNone, wordStart, static_cast<uint32_t>(word.size())) +
                          entry(u"1Table", 2, kNone, kNone, kNone, tableStart, static_cast<uint32_t>(table.size())) +
                          entry(u"", 0, kNone, kNone, kNone, 0, 0);
  const uint32_t directoryStart = addStream(directory);
  const uint32_t fatStart = static_cast<uint32_t>(fat.size());
  // The table has to cover its own sector too, so this entry is added before the table is written
  // out. One sector holds 128 entries; the unused ones become 0xFF bytes, which read as kFree.
  fat.push_back(kFatSector);
  std::string fatBytes;
  for (uint32_t next : fat) fatBytes += LE32(next);
  fatBytes.resize(kSector, '\xFF');
  sectors += fatBytes;

  std::string header(kSector, '\0');
  std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  PutLE16(header, 24, 0x3E);   // minor version
  PutLE16(header, 26, 3);      // major version: 512-byte sectors
  PutLE16(header, 28, 0xFFFE); // byte order
  PutLE16(header, 30, 9);      // sector shift
  PutLE16(header, 32, 6);      // mini sector shift
  PutLE32(header, 44, 1);      // FAT sectors
  PutLE32(header, 48, directoryStart);
  PutLE32(header, 56, static_cast<uint32_t>(kSmallestStream)); // mini stream cut-off
  PutLE32(header, 60, kEnd);   // no mini FAT
  PutLE32(header, 68, kEnd);   // no DIFAT sectors
  PutLE32(header, 76, fatStart);
  for (size_t i = 1; i < 109; ++i) PutLE32(header, 76 + 4 * i, kFree);
  return header + sectors;
}

} // namespace quillory::test
