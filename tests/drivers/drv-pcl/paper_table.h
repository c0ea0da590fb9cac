/*
 * Gives the expected sizes at 300 dpi that the tests loop over, so one row is checked both through
 * an open job's page extent and on a canvas built directly. The last rows are names that fall back
 * to Letter and must repeat its numbers.
 */
#pragma once
// The expected page geometry of every paper the PCL driver offers.
#include <string>

namespace quillory::test {

// Row bytes are dots / 8: 1472 portrait dots make 184 bytes. In landscape the line values describe
// the turned page, so landscapeLineDots equals landscapeLines and landscapeLineCount equals
// landscapeDots.
struct PclPaperCase {
  std::u16string name;
  int portraitRowBytes, portraitDots, portraitLines;
  int landscapeDots, landscapeLines;
  int landscapeLineBytes, landscapeLineDots, landscapeLineCount;
};

inline const PclPaperCase kPclPapers[] = {
    {u"Letter (8.5 x 11)", 300, 2400, 3120, 3040, 2400, 300, 2400, 3040},
    {u"Franklin Monarch (8.5 x 11)", 300, 2400, 3120, 3040, 2400, 300, 2400, 3040},
    {u"Franklin Classic (5.5 x 8.5)", 184, 1472, 2368, 2304, 1496, 187, 1496, 2304},
    {u"Franklin Compact (4.25 x 6.75)", 140, 1120, 1840, 1760, 1120, 140, 1120, 1760},
    {u"Franklin Pocket (3.5 x 6)", 112, 896, 1616, 1536, 896, 112, 896, 1536},
    {u"Legal (8.5 x 14)", 300, 2400, 4016, 3936, 2400, 300, 2400, 3936},
    {u"Executive", 252, 2016, 2968, 2880, 2024, 253, 2024, 2880},
    {u"A4 (210mm x 297mm)", 288, 2304, 3320, 3264, 2320, 290, 2320, 3264},
    {u"A5 (148mm x 220mm)", 196, 1568, 2296, 2240, 1592, 199, 1592, 2240},
    {u"A6 (105mm x 148mm)", 132, 1056, 1568, 1504, 1080, 135, 1080, 1504},
    {u"Envelope #10", 132, 1056, 2664, 2592, 1080, 135, 1080, 2592},
    {u"Envelope DL", 300, 2400, 3120, 3040, 2400, 300, 2400, 3040},
    {u"Envelope C5", 300, 2400, 3120, 3040, 2400, 300, 2400, 3040},
    {u"Envelope Monarch", 124, 992, 2064, 1984, 1008, 126, 1008, 1984},
    // Names that are not offered (matching is exact) print as Letter.
    {u"Tabloid", 300, 2400, 3120, 3040, 2400, 300, 2400, 3040},
    {u"letter (8.5 x 11)", 300, 2400, 3120, 3040, 2400, 300, 2400, 3040},
    {u"", 300, 2400, 3120, 3040, 2400, 300, 2400, 3040},
};

} // namespace quillory::test
