#include "tools/decoders/stream_language.h"

#include "tools/decoders/oneil_decoder.h"
#include "tools/decoders/panasonic_decoder.h"
#include "tools/decoders/pcl_decoder.h"
#include "tools/decoders/star_decoder.h"

namespace quillory::decode {

StreamLanguage LanguageFromName(std::string_view name) {
  if (name == "pcl") return StreamLanguage::kPcl;
  if (name == "oneil-4t") return StreamLanguage::kOneil4t;
  if (name == "oneil-2t") return StreamLanguage::kOneil2t;
  if (name == "star") return StreamLanguage::kStar;
  if (name == "panasonic") return StreamLanguage::kPanasonic;
  return StreamLanguage::kUnknown;
}

const char* LanguageName(StreamLanguage language) {
  switch (language) {
    case StreamLanguage::kPcl: return "pcl";
    case StreamLanguage::kOneil4t: return "oneil-4t";
    case StreamLanguage::kOneil2t: return "oneil-2t";
    case StreamLanguage::kStar: return "star";
    case StreamLanguage::kPanasonic: return "panasonic";
    case StreamLanguage::kUnknown: break;
  }
  return "unknown";
}

StreamLanguage DetectLanguage(std::string_view s) {
  auto startsWith = [&](std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; };
  if (startsWith(std::string_view("\x05\x00\x00", 3)) || (s.size() >= 6 && s[0] == 0x02 && s[4] == 'P'))
    return StreamLanguage::kPanasonic;
  if (startsWith("\x1b\x1e") || startsWith("\x1b\x07") || startsWith("\x1b*rR") || startsWith("\x1b*rA"))
    return StreamLanguage::kStar;
  const std::size_t firstByte = s.find_first_not_of('\0');
  const bool wakeUp = firstByte != 0 && firstByte != std::string_view::npos;
  const std::string_view rest = firstByte == std::string_view::npos ? std::string_view() : s.substr(firstByte);
  if (wakeUp || rest.substr(0, 4) == "\x1b" "EZ{" || rest.substr(0, 2) == "\x1b" "B" ||
      (!rest.empty() && rest[0] == 'A')) {
    if (s.find("\x1b" "EZ{BACK:") != std::string_view::npos) return StreamLanguage::kOneil4t;
    // Without the 4-inch prologue the line width decides.
    if (DecodeOneilEz(s, kOneil2tLineBytes).ok()) return StreamLanguage::kOneil2t;
    if (DecodeOneilEz(s, kOneil4tLineBytes).ok()) return StreamLanguage::kOneil4t;
    return StreamLanguage::kOneil2t;
  }
  if (startsWith("\x1b*") || startsWith("\x1b" "E")) return StreamLanguage::kPcl;
  return StreamLanguage::kUnknown;
}

DecodeResult DecodeStream(std::string_view stream, StreamLanguage language) {
  switch (language) {
    case StreamLanguage::kPcl: return DecodePcl(stream);
    case StreamLanguage::kOneil4t: return DecodeOneilEz(stream, kOneil4tLineBytes);
    case StreamLanguage::kOneil2t: return DecodeOneilEz(stream, kOneil2tLineBytes);
    case StreamLanguage::kStar: return DecodeStarRaster(stream);
    case StreamLanguage::kPanasonic: {
      PanasonicDecodeResult full = DecodePanasonic(stream);
      return static_cast<DecodeResult&&>(full);
    }
    case StreamLanguage::kUnknown: break;
  }
  DecodeResult result;
  result.Fail(0, "unknown printer language");
  return result;
}

}  // namespace quillory::decode
