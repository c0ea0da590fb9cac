#pragma once
// Office Open XML packages may name the parts their relationships point at
// by absolute paths inside the package ("/xl/worksheets/sheet1.xml", as
// some spreadsheet libraries write them). The reader follows only relative
// ones, so such a package is rewritten with every relationship target made
// relative to the part it belongs to before it is read.
#include <optional>
#include <string>
#include <string_view>

namespace quillory::vellum {

// `source`: the name of the part the relationships belong to
// ("xl/workbook.xml"; "" for the package's own). The relationships XML
// with every internal absolute target made relative to the source's
// folder; unchanged when it has none.
std::string RelativeTargets(std::string_view relationships, std::string_view source);

// The zip archive (already checked sound) with its relationship parts
// rewritten as above, or nothing when none of them needs it.
std::optional<std::string> WithRelativeTargets(std::string_view zip);

} // namespace quillory::vellum
