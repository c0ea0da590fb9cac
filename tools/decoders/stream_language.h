#pragma once
// Recognises which printer language a captured stream is in.
#include "tools/decoders/page_image.h"

#include <string>
#include <string_view>

namespace quillory::decode {

enum class StreamLanguage {
  kUnknown, kPcl, kOneil4t, kOneil2t, kStar, kPanasonic, kMw140, kCanon, kPanasonicNative, kOneil8i, kPaxar
};

// "pcl", "oneil-4t", "oneil-2t", "star", "panasonic", ...; kUnknown for others.
StreamLanguage LanguageFromName(std::string_view name);
const char* LanguageName(StreamLanguage language);
// Every language's name, joined by "|" (for usage texts).
std::string LanguageNames();

// Looks at how the stream starts; the O'Neil line width is told apart by
// the 4-inch page prologue, or else by which width the graphics lines fit.
StreamLanguage DetectLanguage(std::string_view stream);

// Decodes the stream in the given language (pages only; kUnknown fails).
// With a sink, pages go there one at a time and the result keeps none.
DecodeResult DecodeStream(std::string_view stream, StreamLanguage language, PageSink sink = {});

}  // namespace quillory::decode
