// Every method of both classes reaches its print-manager call with its
// arguments, the same through the interface table as through
// IDispatch::Invoke, and hands its values back as VT_I4.
#include "platform/graphics/bitmap.h"
#include "tests/imgdecmp/image_writers.h"
#include "tests/pressmarkauto/automation_fixture.h"

#include <cstring>
#include <functional>
#include <optional>

using namespace quillory;
using namespace quillory::test;

namespace {

using Strings = std::vector<std::string>;

// One row states the same call twice, as an argument list for Invoke and as a function that uses
// the interface table, with a single set of expected results. A difference between the two routes
// therefore fails one of the two runs.
template <typename Interface> struct MethodCase {
  std::string name;
  std::vector<Arg> args;                                 // for Invoke, in call order
  std::function<void(Interface*, VARIANT* out)> vtable;  // the same call through the table
  Strings calls;                                         // what reaches the driver
  // Left empty for a method without an out-parameter, in which case no value is checked.
  std::optional<int> out{};                              // the out-parameter's value
  std::string written{};                                 // the bytes PrnWrite received
};

template <typename Interface> void PrintTo(const MethodCase<Interface>& c, std::ostream* out) { *out << c.name; }

// Returns a borrowed pointer. The string stays in the static list until the program ends, so the
// rows can pass it straight to a method and need not free it.
BSTR B(const std::u16string& text) {
  static std::vector<com::Bstr> kept; // alive for the call
  return kept.emplace_back(text).get();
}

// A 4 x 3 black picture in the device root, for the image methods.
std::string WritePicture(const DeviceRoot& root) {
  // The picture has 4 * 3 = 12 dots, each of them colour 0 of a palette whose only entry is black.
  BmpSpec spec{.width = 4, .height = 3, .bits = 24, .colours = {{0, 0, 0}}, .dots = std::vector<int>(12, 0)};
  quillory::test::Bytes bytes = WriteBmp(spec);
  root.WriteFile("picture.bmp", std::string(bytes.begin(), bytes.end()));
  return root.File("picture.bmp").string();
}

// Holds what both classes share. Only the creation of the object differs, and that is supplied by
// a specialisation of OpenObject for each interface.
template <typename Interface> class MethodCallsTest : public AutomationTest {
protected:
  ComPtr<Interface> OpenObject();

  // Runs the case on a new object with an open job, one way or the other.
  void RunCase(const MethodCase<Interface>& c, bool throughInvoke) {
    SCOPED_TRACE(c.name + (throughInvoke ? " through Invoke" : " through the interface table"));
    ComPtr<Interface> object = OpenObject();
    ASSERT_TRUE(object);
    // Opening reports its failure only through the last error, so this check keeps a failed
    // opening from looking like a fault of the method under test.
    ASSERT_EQ(LastError(object.get()), PRN_OK);
    // Drops what opening sent to the driver, so a row lists only the calls of its own method.
    driver_->state().calls.clear();
    driver_->state().written.clear();
    com::Variant out;
    if (throughInvoke) {
      // The names are plain ASCII, so each character can be widened on its own.
      std::u16string name(c.name.begin(), c.name.end());
      CallResult result = CallByName(object.get(), name, c.args);
      ASSERT_EQ(result.hr, S_OK);
      // Copied into `out`, so the checks below are the same for both routes.
      if (!result.outs.empty()) qyVariantCopy(out.get(), &result.outs[0]);
    } else {
      c.vtable(object.get(), out.get());
    }
    // Compared before the closing call at the end, which is why PrnClose appears only in the row
    // for Close itself. In that row the final Close is a second one, and its outcome is not
    // checked.
    EXPECT_EQ(driver_->state().calls, c.calls);
    EXPECT_EQ(driver_->state().written, c.written);
    if (c.out) {
      EXPECT_EQ(out->vt, VT_I4);
      EXPECT_EQ(out->lVal, *c.out);
    }
    EXPECT_EQ(LastError(object.get()), PRN_OK);
    object->Close();
  }

  // Each run gets a new object, so a font or a position set by one row cannot affect the next. The
  // driver's preset status and capabilities do carry over from the test.
  void RunBothWays(const std::vector<MethodCase<Interface>>& cases) {
    for (const auto& c : cases) {
      RunCase(c, false);
      RunCase(c, true);
    }
  }
};

// Returns null if the object cannot be created, which the caller must check. A failed opening
// still returns the object, with the reason in its last error.
template <> ComPtr<IPressmarkX> MethodCallsTest<IPressmarkX>::OpenObject() {
  auto object = NewPressmarkX();
  if (object) object->OpenByConfig();
  return object;
}

template <> ComPtr<IPageMgrX> MethodCallsTest<IPageMgrX>::OpenObject() {
  auto object = NewPageMgrX();
  if (object) object->OpenByConfig();
  return object;
}

using PressmarkXCalls = MethodCallsTest<IPressmarkX>;
using PageMgrXCalls = MethodCallsTest<IPageMgrX>;

TEST_F(PressmarkXCalls, EveryMethodReachesItsPrintManagerCall) {
  const std::string picture = WritePicture(root_);
  const std::u16string picture16 = U16(picture);
  // Scripts pass a bitmap as a plain number, so the row uses its handle number. The bitmap has to
  // exist until both runs of that row are over and is deleted only after the whole table.
  QyBitmap bitmap = qyCreateBitmap(6, 2, 1, 1);
  ASSERT_NE(bitmap, nullptr);
  const int handle = qyBitmapHandleNumber(bitmap);
  // A value that is easy to recognise, which GetPrinterStatus must hand back unchanged.
  driver_->state().status = 4;

  // Some arguments change on the way to the driver. Flags become 0 or 1, so SetFontOptions(5, 0,
  // -1) arrives as (1,0,1) and the last 7 of DrawBarCode as 1. Bitmap calls put the size before
  // the position: PrintImage at 5,6 with size 8,9 arrives as (8,9,5,6). For PrintInRect the text
  // starts at 20 + 10 = 30, and the value returned is the character height 30 plus 10, which is
  // 40.
  const std::vector<MethodCase<IPressmarkX>> cases = {
      {"PrintImage", {Str(picture16), I4(5), I4(6), I4(8), I4(9), I4(2), I4(0), Out()},
       [&](IPressmarkX* p, VARIANT* out) { p->PrintImage(B(picture16), 5, 6, 8, 9, 2, 0, out); },
       {"PrnDrawBitmap(8,9,5,6)"}, 9},
      {"DrawBarCode", {I4(5), I4(6), I4(3), Str(u"123"), I4(40), I4(2), I4(4), I4(7)},
       [](IPressmarkX* p, VARIANT*) { p->DrawBarCode(5, 6, 3, B(u"123"), 40, 2, 4, 7); },
       {"PrnDrawBarCode(5,6,3,\"123\",40,2,4,1)"}},
      {"DrawLogo", {I4(1), I4(2), I4(3), I4(4), Str(u"LOGO1")},
       [](IPressmarkX* p, VARIANT*) { p->DrawLogo(1, 2, 3, 4, B(u"LOGO1")); }, {"PrnDrawLogo(1,2,3,4,\"LOGO1\")"}},
      {"SetFontOptions", {I4(5), I4(0), I4(-1)},
       [](IPressmarkX* p, VARIANT*) { p->SetFontOptions(5, 0, -1); }, {"PrnSetFontOptions(1,0,1)"}},
      {"GetCharsWidth", {Str(u"Hello"), I4(3), Out()},
       [](IPressmarkX* p, VARIANT* out) { p->GetCharsWidth(B(u"Hello"), 3, out); },
       {"PrnGetCharsWidth(\"Hello\",3)"}, 36},
      {"GetCharHeight", {Out()}, [](IPressmarkX* p, VARIANT* out) { p->GetCharHeight(out); }, {"PrnGetCharHeight"}, 30},
      {"SetOrientation", {I4(1)}, [](IPressmarkX* p, VARIANT*) { p->SetOrientation(1); }, {"PrnSetOrientation(1)"}},
      {"SetFont", {I4(12), Str(u"Arial")}, [](IPressmarkX* p, VARIANT*) { p->SetFont(12, B(u"Arial")); },
       {"PrnSetFont(12,\"Arial\")"}},
      {"DrawRectangleFrame", {I4(1), I4(2), I4(3), I4(4)},
       [](IPressmarkX* p, VARIANT*) { p->DrawRectangleFrame(1, 2, 3, 4); }, {"PrnDrawRectangleFrame(1,2,3,4)"}},
      {"DrawRectangle", {I4(5), I4(6), I4(7), I4(8)},
       [](IPressmarkX* p, VARIANT*) { p->DrawRectangle(5, 6, 7, 8); }, {"PrnDrawRectangle(5,6,7,8)"}},
      {"DrawLine", {I4(9), I4(10), I4(11), I4(12)}, [](IPressmarkX* p, VARIANT*) { p->DrawLine(9, 10, 11, 12); },
       {"PrnDrawLine(9,10,11,12)"}},
      {"NewPage", {}, [](IPressmarkX* p, VARIANT*) { p->NewPage(); }, {"PrnNewPage"}},
      {"DrawChars", {Str(u"Hi"), I4(7), I4(8)}, [](IPressmarkX* p, VARIANT*) { p->DrawChars(B(u"Hi"), 7, 8); },
       {"PrnDrawChars(\"Hi\",7,8)"}},
      {"GetPrinterStatus", {Out()}, [](IPressmarkX* p, VARIANT* out) { p->GetPrinterStatus(out); },
       {"PrnGetPrinterStatus"}, 4},
      {"Write", {ByteStr(std::string("A\0\x1b" "B", 4)), I4(4)},
       [](IPressmarkX* p, VARIANT*) {
         // One LONG holds exactly the four bytes. They include a zero byte and an escape, so a
         // method that treated them as text would stop after the "A". The literal is split before
         // "B" because B is a hexadecimal digit and would otherwise become part of the escape
         // sequence.
         LONG words[1];
         std::memcpy(words, "A\0\x1b" "B", 4);
         p->Write(words, 4);
       },
       {"PrnWrite(4)"}, std::nullopt, std::string("A\0\x1b" "B", 4)},
      {"IsPrinterGraphical", {Out()}, [](IPressmarkX* p, VARIANT* out) { p->IsPrinterGraphical(out); },
       {"PrnGetPrintCap"}, 1},
      {"SetFontEx", {Str(u"Pica"), I4(1), I4(10), I4(2), I4(3), I4(1), I4(0), I4(1)},
       [](IPressmarkX* p, VARIANT*) { p->SetFontEx(B(u"Pica"), 1, 10, 2, 3, 1, 0, 1); },
       {"PrnSetFontEx(\"Pica\",1,10,2,3,1,0,1)"}},
      {"SetOption", {I4(2), I4(1)}, [](IPressmarkX* p, VARIANT*) { p->SetOption(2, 1); }, {"PrnSetOption(2,1)"}},
      {"DrawBitmapStretch", {I4(handle), I4(1), I4(2), I4(30), I4(40)},
       [&](IPressmarkX* p, VARIANT*) { p->DrawBitmapStretch(handle, 1, 2, 30, 40); }, {"PrnDrawBitmap(30,40,1,2)"}},
      {"GetPageWidth", {Out()}, [](IPressmarkX* p, VARIANT* out) { p->GetPageWidth(out); }, {"PrnGetPageExtent"},
       2400},
      {"GetPageHeight", {Out()}, [](IPressmarkX* p, VARIANT* out) { p->GetPageHeight(out); }, {"PrnGetPageExtent"},
       3000},
      // One line: drawn 10 dots below the top, the height used is h + 10.
      {"PrintInRect", {Str(u"ab"), I4(10), I4(20), I4(1000), I4(500), Out()},
       [](IPressmarkX* p, VARIANT* out) { p->PrintInRect(B(u"ab"), 10, 20, 1000, 500, out); },
       {"PrnGetCharHeight", "PrnGetCharsWidth(\"ab\",2)", "PrnDrawChars(\"ab\",10,30)"}, 40},
      {"Close", {}, [](IPressmarkX* p, VARIANT*) { p->Close(); }, {"PrnClose(job)"}},
  };
  // The rows that capture by reference use `picture16` and `handle`, so both must stay alive until
  // this returns.
  RunBothWays(cases);
  qyDeleteBitmap(bitmap);
}

TEST_F(PageMgrXCalls, EveryMethodReachesItsPageLayerCall) {
  const std::string picture = WritePicture(root_);
  const std::u16string picture16 = U16(picture);
  QyBitmap bitmap = qyCreateBitmap(6, 2, 1, 1);
  ASSERT_NE(bitmap, nullptr);
  const int handle = qyBitmapHandleNumber(bitmap);
  // A text printer: the page layer sends it fonts. 200 characters of 12
  // dots a line, 100 lines of 30 dots a page.
  driver_->state().cap = {0, 0, 0, 300, 300, 0};
  // A status of 0 counts as online, so the same preset gives 1 from IsPrinterOnline and 0 from
  // GetPrinterStatus.
  driver_->state().status = 0;
  // After a font change the page layer measures the width of one character and the line height
  // again, because its columns and lines per page depend on them. These two calls follow each of
  // the three font methods.
  const Strings recount = {"PrnGetCharsWidth(\"s\",1)", "PrnGetCharHeight"};
  // Takes the first list by value and appends to that copy, so `recount` stays unchanged for the
  // other rows.
  auto then = [](Strings first, const Strings& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
  };

  // The layer supplies the position itself, and on a new object that is 0,0, as the logo, bar code
  // and bitmap rows show. A size of -1 in PrintImage means the picture's own, here 4 by 3. The
  // page size rows expect no driver call: 2400 / 12 = 200 columns and 3000 / 30 = 100 lines are
  // already known once the job is open. Text and its line end are separate writes, so
  // PrintLine("ab") gives two writes of 2 bytes.
  const std::vector<MethodCase<IPageMgrX>> cases = {
      {"PrintText", {Str(u"abc")}, [](IPageMgrX* p, VARIANT*) { p->PrintText(B(u"abc")); }, {"PrnWrite(3)"},
       std::nullopt, "abc"},
      {"PrintLine", {Str(u"ab")}, [](IPageMgrX* p, VARIANT*) { p->PrintLine(B(u"ab")); },
       {"PrnWrite(2)", "PrnWrite(2)"}, std::nullopt, "ab\r\n"},
      {"PrintParagraph", {Str(u"short"), I4(1)}, [](IPageMgrX* p, VARIANT*) { p->PrintParagraph(B(u"short"), 1); },
       {"PrnWrite(1)", "PrnWrite(2)", "PrnWrite(5)", "PrnWrite(2)"}, std::nullopt, " \r\nshort\r\n"},
      {"NewLine", {}, [](IPageMgrX* p, VARIANT*) { p->NewLine(); }, {"PrnWrite(2)"}, std::nullopt, "\r\n"},
      {"NewPage", {}, [](IPageMgrX* p, VARIANT*) { p->NewPage(); }, {"PrnNewPage"}},
      {"SetFont", {I4(10), Str(u"Elite")}, [](IPageMgrX* p, VARIANT*) { p->SetFont(10, B(u"Elite")); },
       then({"PrnSetFont(10,\"Elite\")"}, recount)},
      {"SetFontOptions", {I4(2), I4(0), I4(1)}, [](IPageMgrX* p, VARIANT*) { p->SetFontOptions(2, 0, 1); },
       then({"PrnSetFontOptions(1,0,1)"}, recount)},
      {"Write", {ByteStr("\x1b@"), I4(2)},
       [](IPageMgrX* p, VARIANT*) {
         // Cleared first because only two of the four bytes are filled. The count of 2 must keep
         // the other two from reaching the printer.
         LONG words[1] = {};
         std::memcpy(words, "\x1b@", 2);
         p->Write(words, 2);
       },
       {"PrnWrite(2)"}, std::nullopt, "\x1b@"},
      {"DrawLogo", {I4(2), I4(3), Str(u"L")}, [](IPageMgrX* p, VARIANT*) { p->DrawLogo(2, 3, B(u"L")); },
       {"PrnDrawLogo(0,0,2,3,\"L\")"}},
      {"BarCode", {I4(3), Str(u"42"), I4(50), I4(2), I4(5), I4(9)},
       [](IPageMgrX* p, VARIANT*) { p->BarCode(3, B(u"42"), 50, 2, 5, 9); },
       {"PrnDrawBarCode(0,0,3,\"42\",50,2,5,1)"}},
      {"PrintImage", {Str(picture16), I4(-1), I4(-1), I4(0), I4(0), Out()},
       [&](IPageMgrX* p, VARIANT* out) { p->PrintImage(B(picture16), -1, -1, 0, 0, out); },
       {"PrnGetCharHeight", "PrnDrawBitmap(4,3,0,0)"}, 3},
      // The printer aligns: the line goes as it is between the two options.
      {"PrintLineJustified", {Str(u"ab"), I4(1)},
       [](IPageMgrX* p, VARIANT*) { p->PrintLineJustified(B(u"ab"), 1); },
       {"PrnSetOption(2,1)", "PrnWrite(2)", "PrnWrite(2)", "PrnSetOption(1,1)"}, std::nullopt, "ab\r\n"},
      {"IsPrinterOnline", {Out()}, [](IPageMgrX* p, VARIANT* out) { p->IsPrinterOnline(out); },
       {"PrnGetPrinterStatus"}, 1},
      {"GetPrinterStatus", {Out()}, [](IPageMgrX* p, VARIANT* out) { p->GetPrinterStatus(out); },
       {"PrnGetPrinterStatus"}, 0},
      {"DrawBitmapStretch", {I4(handle), I4(30), I4(40)},
       [&](IPageMgrX* p, VARIANT*) { p->DrawBitmapStretch(handle, 30, 40); },
       {"PrnGetCharHeight", "PrnDrawBitmap(30,40,0,0)"}},
      {"GetPageWidth", {Out()}, [](IPageMgrX* p, VARIANT* out) { p->GetPageWidth(out); }, {}, 200},
      {"GetPageHeight", {Out()}, [](IPageMgrX* p, VARIANT* out) { p->GetPageHeight(out); }, {}, 100},
      {"IsPrinterGraphical", {Out()}, [](IPageMgrX* p, VARIANT* out) { p->IsPrinterGraphical(out); }, {}, 0},
      {"SetFontEx", {Str(u"Pica"), I4(0), I4(10), I4(1), I4(2), I4(1), I4(0), I4(0)},
       [](IPageMgrX* p, VARIANT*) { p->SetFontEx(B(u"Pica"), 0, 10, 1, 2, 1, 0, 0); },
       then({"PrnSetFontEx(\"Pica\",0,10,1,2,1,0,0)"}, recount)},
      {"SetOption", {I4(7), I4(1)}, [](IPageMgrX* p, VARIANT*) { p->SetOption(7, 1); }, {"PrnSetOption(7,1)"}},
      {"Close", {}, [](IPageMgrX* p, VARIANT*) { p->Close(); }, {"PrnClose(job)"}},
  };
  RunBothWays(cases);
  // Only now is the handle number in the DrawBitmapStretch row no longer needed.
  qyDeleteBitmap(bitmap);
}

TEST_F(PageMgrXCalls, OptionFiftySetsTheLinesPerPageReportedAsTheHeight) {
  // Set before the object opens, as in the table above. With these capabilities the height would
  // be 100 lines, so a result of 20 can come only from the option.
  driver_->state().cap = {0, 0, 0, 300, 300, 0};
  auto pages = OpenObject();
  ASSERT_TRUE(pages);
  CallResult set = CallByName(pages.get(), u"SetOption", {I4(50), I4(20)});
  ASSERT_EQ(set.hr, S_OK);
  CallResult height = CallByName(pages.get(), u"GetPageHeight", {Out()});
  ASSERT_EQ(height.hr, S_OK);
  // Stops the test here if the type is wrong, since `lVal` has a meaning only for VT_I4.
  ASSERT_EQ(height.outs[0].vt, VT_I4);
  EXPECT_EQ(height.outs[0].lVal, 20);
  pages->Close();
}

} // namespace
