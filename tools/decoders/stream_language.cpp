/*
 * Ties each printer language to its name and decoder in one table, which serves lookup by name,
 * the list of names and decoding alike. DetectLanguage works without the table: it judges the
 * opening bytes, and runs trial decodes where they leave the O'Neil line width open. DecodeStream
 * then finds the row for a language and calls its decoder. kUnknown has no row, so it can stand
 * for "not found", and decoding it gives a failed result.
 */
#include "tools/decoders/stream_language.h"

#include "tools/decoders/canon_decoder.h"
#include "tools/decoders/mw140_decoder.h"
#include "tools/decoders/oneil_8i_decoder.h"
#include "tools/decoders/oneil_decoder.h"
#include "tools/decoders/panasonic_decoder.h"
#include "tools/decoders/panasonic_native_decoder.h"
#include "tools/decoders/paxar_decoder.h"
#include "tools/decoders/pcl_decoder.h"
#include "tools/decoders/star_decoder.h"

namespace quillory::decode {

namespace {

// Moves the DecodeResult part out of the decoder's own result type and drops the rest, because the
// table's function pointers share one return type. The two wrappers below do the same.
DecodeResult DecodePanasonicPages(std::string_view stream, const PageSink& sink) {
  PanasonicDecodeResult full = DecodePanasonic(stream, {}, sink);
  return static_cast<DecodeResult&&>(full);
}

DecodeResult DecodePanasonicNativePages(std::string_view stream, const PageSink& sink) {
  PanasonicNativeDecodeResult full = DecodePanasonicNative(stream, sink);
  return static_cast<DecodeResult&&>(full);
}

DecodeResult DecodePaxarPages(std::string_view stream, const PageSink& sink) {
  PaxarDecodeResult full = DecodePaxar(stream, sink);
  return static_cast<DecodeResult&&>(full);
}

// The function pointer can hold the table's lambdas because they capture nothing; fixed arguments,
// such as Star's pageLines of 0, are written inside them.
struct Language {
  StreamLanguage language;
  const char* name;
  // Hands each page to the sink when one is given.
  DecodeResult (*decode)(std::string_view stream, const PageSink& sink);
};

// One line per printer language.
const Language kLanguages[] = {
    {StreamLanguage::kPcl, "pcl", [](std::string_view s, const PageSink& sink) { return DecodePcl(s, sink); }},
    {StreamLanguage::kOneil4t, "oneil-4t",
     [](std::string_view s, const PageSink& sink) { return DecodeOneilEz(s, kOneil4tLineBytes, sink); }},
    {StreamLanguage::kOneil2t, "oneil-2t",
     [](std::string_view s, const PageSink& sink) { return DecodeOneilEz(s, kOneil2tLineBytes, sink); }},
    {StreamLanguage::kStar, "star", [](std::string_view s, const PageSink& sink) { return DecodeStarRaster(s, 0, sink); }},
    {StreamLanguage::kPanasonic, "panasonic", DecodePanasonicPages},
    {StreamLanguage::kMw140, "mw140", [](std::string_view s, const PageSink& sink) { return DecodeMw140(s, sink); }},
    {StreamLanguage::kCanon, "canon", [](std::string_view s, const PageSink& sink) { return DecodeCanon(s, sink); }},
    {StreamLanguage::kPanasonicNative, "panasonic-native", DecodePanasonicNativePages},
    {StreamLanguage::kOneil8i, "oneil-8i",
     [](std::string_view s, const PageSink& sink) { return DecodeOneil8i(s, sink); }},
    {StreamLanguage::kPaxar, "paxar", DecodePaxarPages},
};

const Language* Find(StreamLanguage language) {
  for (const Language& entry : kLanguages)
    if (entry.language == language) return &entry;
  return nullptr;
}

}  // namespace

StreamLanguage LanguageFromName(std::string_view name) {
  for (const Language& entry : kLanguages)
    if (name == entry.name) return entry.language;
  return StreamLanguage::kUnknown;
}

const char* LanguageName(StreamLanguage language) {
  const Language* entry = Find(language);
  return entry ? entry->name : "unknown";
}

std::string LanguageNames() {
  std::string names;
  for (const Language& entry : kLanguages) names += (names.empty() ? "" : "|") + std::string(entry.name);
  return names;
}

// The order of the tests matters: ESC @ M 02 has to come before the shorter ESC @, ESC *rR and ESC
// *rA before ESC *, and ESC EZ{ before ESC E, or the shorter prefix would claim the stream.
StreamLanguage DetectLanguage(std::string_view s) {
  auto startsWith = [&](std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; };
  // The length 3 is spelled out because the literal holds NUL bytes, where a plain C string would
  // end.
  if (startsWith(std::string_view("\x05\x00\x00", 3)) || (s.size() >= 6 && s[0] == 0x02 && s[4] == 'P'))
    return IsPanasonicNativeStream(s) ? StreamLanguage::kPanasonicNative : StreamLanguage::kPanasonic;
  if (startsWith(std::string_view("\x1b@M\x02", 4))) return StreamLanguage::kMw140;
  if (startsWith("\x18") || startsWith("\x1bP#") || startsWith("\x1bk")) return StreamLanguage::kPaxar;
  if (startsWith("\x1b[K")) return StreamLanguage::kCanon;
  if (startsWith("\x1b\x1e") || startsWith("\x1b\x07") || startsWith("\x1b*rR") || startsWith("\x1b*rA"))
    return StreamLanguage::kStar;
  // After leading NULs, ESC @ means kOneil8i and other bytes lead to the O'Neil width test, so
  // such a stream is not taken for PCL. An empty stream or one of NULs alone gives npos, hence an
  // empty rest, no wakeUp and finally kUnknown.
  const std::size_t firstByte = s.find_first_not_of('\0');
  const bool wakeUp = firstByte != 0 && firstByte != std::string_view::npos;
  const std::string_view rest = firstByte == std::string_view::npos ? std::string_view() : s.substr(firstByte);
  if (rest.substr(0, 2) == "\x1b@") return StreamLanguage::kOneil8i;
  // The literals are split after \x1b because E and B are hex digits and would be read as part of
  // the escape.
  if (wakeUp || rest.substr(0, 4) == "\x1b" "EZ{" || rest.substr(0, 2) == "\x1b" "B" ||
      (!rest.empty() && rest[0] == 'A')) {
    if (s.find("\x1b" "EZ{BACK:") != std::string_view::npos) return StreamLanguage::kOneil4t;
    // Without the 4-inch prologue the line width decides; the trial decodes
    // only need to know whether the stream fits, not its pages.
    const PageSink discard = [](std::size_t, PageImage&&) {};
    // The 2-inch width is tried first, so a stream that fits both widths counts as kOneil2t, as
    // does one that fits neither.
    if (DecodeOneilEz(s, kOneil2tLineBytes, discard).ok()) return StreamLanguage::kOneil2t;
    if (DecodeOneilEz(s, kOneil4tLineBytes, discard).ok()) return StreamLanguage::kOneil4t;
    return StreamLanguage::kOneil2t;
  }
  if (startsWith("\x1b*") || startsWith("\x1b" "E")) return StreamLanguage::kPcl;
  return StreamLanguage::kUnknown;
}

namespace {

DecodeResult DecodeIn(std::string_view stream, StreamLanguage language, const PageSink& sink) {
  if (const Language* entry = Find(language)) return entry->decode(stream, sink);
  DecodeResult result;
  result.Fail(0, "unknown printer language");
  return result;
}

}  // namespace

DecodeResult DecodeStream(std::string_view stream, StreamLanguage language, PageSink sink) {
  DecodeResult result = DecodeIn(stream, language, sink);
  result.pageSink = nullptr;  // the caller's sink is not kept past the call
  return result;
}

}  // namespace quillory::decode
