/*
 * Converts between UTF-16 and one single-byte code page through a pair of lookup tables. The
 * tables are built once, when first needed, from the platform setting; later calls only read them,
 * so a changed setting has no effect until the program restarts. iconv is used only during that
 * build.
 */
#include "platform/code_page.h"

#include "platform/settings.h"

#include <iconv.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Tables for a single-byte code page, built once with iconv.
struct CodePageTables {
  std::string name;
  std::array<char16_t, 256> toWide{};
  std::vector<unsigned char> fromWide = std::vector<unsigned char>(65536, '?');
};

CodePageTables BuildTables(const std::string& name) {
  CodePageTables tables;
  tables.name = name;
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // An unknown name falls back in the tables and in the reported name alike.
    tables.name = "WINDOWS-1252";
    cd = iconv_open("UTF-16LE", "WINDOWS-1252");
  }
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[4] = {};
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    char16_t wide = static_cast<char16_t>(b); // bytes the code page leaves undefined map to themselves
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      // Resets the converter, so a byte that failed cannot affect the next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // Exactly one UTF-16 unit must come out, 2 of the 4 bytes: in Windows-1252 byte 0x80 gives
      // AC 20, joined low byte first to 0x20AC.
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outLeft == 2)
        wide = static_cast<char16_t>(out[0] | (out[1] << 8));
    }
    tables.toWide[b] = wide;
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  // Reverse table; the lowest byte wins where two bytes share a character.
  for (int b = 255; b >= 0; --b) tables.fromWide[tables.toWide[b]] = static_cast<unsigned char>(b);
  return tables;
}

const CodePageTables& Tables() {
  static std::once_flag once;
  static std::unique_ptr<CodePageTables> tables;
  std::call_once(once, [] {
    char name[64];
    qyGetPlatformSetting("text", "codepage", "WINDOWS-1252", name, sizeof name);
    tables = std::make_unique<CodePageTables>(BuildTables(name[0] ? name : "WINDOWS-1252"));
  });
  return *tables;
}

} // namespace

int qyWideToCodePage(const WCHAR* text, int length, char* buffer, int capacity) {
  if (!text) return 0;
  if (length < 0) {
    length = 0;
    while (text[length]) ++length;
  }
  const auto& tables = Tables();
  if (buffer) {
    // The result is the full length even when less is written: 10 characters into a buffer of 4
    // write 4 bytes and return 10.
    int n = length < capacity ? length : capacity;
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<char>(tables.fromWide[text[i]]);
  }
  return length;
}

int qyCodePageToWide(const char* text, int length, WCHAR* buffer, int capacity) {
  if (!text) return 0;
  if (length < 0) length = static_cast<int>(std::char_traits<char>::length(text));
  const auto& tables = Tables();
  if (buffer) {
    int n = length < capacity ? length : capacity;
    // char may be signed: without the cast, byte 0xE9 would index at -23.
    for (int i = 0; i < n; ++i) buffer[i] = tables.toWide[static_cast<unsigned char>(text[i])];
  }
  return length;
}

const char* qyDefaultCodePage(void) { return Tables().name.c_str(); }
