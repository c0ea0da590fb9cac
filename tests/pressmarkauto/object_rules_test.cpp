// The rules both classes share: the last result, the "needs a job" rule,
// one job per object, a failed open that still hands back a job, and the
// values the classes report on real drivers.
#include "platform/com/dispatch.h"
#include "platform/text.h"
#include "tests/pressmarkauto/automation_fixture.h"

using namespace quillory;
using namespace quillory::test;

namespace {

using Strings = std::vector<std::string>;

// Every method through Invoke, with harmless arguments of the right types,
// as the object's type information describes it.
template <typename Interface> void CallEveryMethodWithoutAJob(Interface* object, CallLogDriverState& driver) {
  // The method list comes from the type information, so a method added to the interface is covered
  // without a change here. A failed ASSERT leaves only this helper, and the calling test goes on.
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put()), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  for (uint32_t i = 0; i < attributes->cFuncs; ++i) {
    FUNCDESC* desc = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &desc), S_OK);
    com::Bstr name;
    uint32_t count = 0;
    ASSERT_EQ(info->GetNames(desc->memid, name.put(), 1, &count), S_OK);
    std::u16string method(name.view());
    std::vector<Arg> args;
    // Arguments are chosen by declared type alone and collected in declaration order. A pointer to
    // a VARIANT is tested before the general pointer case, because otherwise an out-value would be
    // handed a byte string.
    for (int p = 0; p < desc->cParams; ++p) {
      const TYPEDESC& type = desc->lprgelemdescParam[p].tdesc;
      if (type.vt == VT_BSTR) args.push_back(Str(u"x"));
      else if (type.vt == VT_PTR && type.lptdesc->vt == VT_VARIANT) args.push_back(Out());
      else if (type.vt == VT_PTR) args.push_back(ByteStr("abcd"));
      else args.push_back(I4(1));
    }
    info->ReleaseFuncDesc(desc);
    // OpenByConfig would create the job this walk must do without, and GetLastError reports the
    // last result instead of setting it. Close is not skipped: it has to give the same answer as
    // the drawing methods.
    if (method == u"OpenByConfig" || method == u"GetLastError") continue;
    SCOPED_TRACE(ToUtf8(method));
    CallResult result = CallByName(object, method, args);
    // Two channels are checked: the HRESULT stays S_OK, and the refusal shows only in the object's
    // last result.
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(LastError(object), PRN_ERR_NOT_OPEN);
    // Status questions still answer VT_I4 0; other out-values are not set.
    if (method == u"GetPrinterStatus" || method == u"IsPrinterOnline") {
      ASSERT_EQ(result.outs.size(), 1u);
      EXPECT_EQ(result.outs[0].vt, VT_I4);
      EXPECT_EQ(result.outs[0].lVal, 0);
    }
  }
  info->ReleaseTypeAttr(attributes);
  // An empty log after the whole walk shows that each refusal happened before the driver was
  // reached. The log is not cleared here, so the caller must pass a driver that has seen no calls
  // yet.
  EXPECT_EQ(driver.calls, Strings{});
}

using ObjectRules = AutomationTest;

TEST_F(ObjectRules, TheLastResultIsZeroOnANewObject) {
  // The temporary ComPtr lives until the end of the full expression, so the raw pointer stays
  // valid while LastError uses it.
  EXPECT_EQ(LastError(NewPressmarkX().get()), PRN_OK);
  EXPECT_EQ(LastError(NewPageMgrX().get()), PRN_OK);
}

TEST_F(ObjectRules, CloseWithoutAJobSetsTwo) {
  auto printer = NewPressmarkX();
  auto pages = NewPageMgrX();
  EXPECT_EQ(printer->Close(), S_OK);
  EXPECT_EQ(pages->Close(), S_OK);
  EXPECT_EQ(LastError(printer.get()), PRN_ERR_NOT_OPEN);
  EXPECT_EQ(LastError(pages.get()), PRN_ERR_NOT_OPEN);
  EXPECT_EQ(driver_->state().calls, Strings{});
}

TEST_F(ObjectRules, EveryMethodThatNeedsAJobSetsTwoWithoutOne) {
  auto printer = NewPressmarkX();
  // Both walks share one driver log, so the empty-log check at the end of the second walk covers
  // both objects.
  CallEveryMethodWithoutAJob(printer.get(), driver_->state());
  auto pages = NewPageMgrX();
  CallEveryMethodWithoutAJob(pages.get(), driver_->state());
}

TEST_F(ObjectRules, ASecondOpenGivesThreeAndKeepsTheFirstJob) {
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  ASSERT_EQ(LastError(printer.get()), PRN_OK);
  printer->OpenByConfig();
  EXPECT_EQ(LastError(printer.get()), PRN_ERR_ALREADY_OPEN);
  // Drawing after the refused open shows that the first job is still usable, and that a successful
  // call replaces the earlier error in the last result.
  printer->DrawLine(1, 2, 3, 4);
  EXPECT_EQ(LastError(printer.get()), PRN_OK);
  printer->Close();
  // Two opens were requested but only one PrnOpenByConfig is logged: the object refuses the second
  // one itself.
  EXPECT_EQ(driver_->state().calls, (Strings{"PrnOpenByConfig", "PrnDrawLine(1,2,3,4)", "PrnClose(job)"}));

  driver_->state().calls.clear();
  auto pages = NewPageMgrX();
  pages->OpenByConfig();
  ASSERT_EQ(LastError(pages.get()), PRN_OK);
  // Clearing after the successful open leaves its calls out, so the empty log below speaks for the
  // second open alone.
  driver_->state().calls.clear();
  pages->OpenByConfig();
  EXPECT_EQ(LastError(pages.get()), PRN_ERR_ALREADY_OPEN);
  EXPECT_EQ(driver_->state().calls, Strings{});
  pages->Close();
  EXPECT_EQ(driver_->state().calls, Strings{"PrnClose(job)"});
}

TEST_F(ObjectRules, AFailedOpenLeavesAJobThatCloseReleases) {
  // The open reports a port error, yet the driver still hands back a job here; the next test
  // switches that off. A closeResult of 0 lets the checks tell the result of Close from the failed
  // open.
  driver_->state().openResult = PRN_ERR_PORT;
  driver_->state().closeResult = 0;
  // The lambda is generic because the two classes have different interface types but must pass the
  // same sequence. It clears the log first, since the run for the previous object ends with
  // another open and close.
  auto check = [&](auto object) {
    driver_->state().calls.clear();
    object->OpenByConfig();
    EXPECT_EQ(LastError(object.get()), PRN_ERR_PORT);
    object->OpenByConfig(); // the handle is still held
    EXPECT_EQ(LastError(object.get()), PRN_ERR_ALREADY_OPEN);
    object->Close();
    EXPECT_EQ(LastError(object.get()), PRN_OK);
    EXPECT_EQ(driver_->state().calls, (Strings{"PrnOpenByConfig", "PrnClose(job)"}));
    object->OpenByConfig(); // and a new open is tried again
    EXPECT_EQ(LastError(object.get()), PRN_ERR_PORT);
    // The retried open left a job again, and releasing the object would not close it, so it is
    // closed explicitly.
    object->Close();
  };
  check(NewPressmarkX());
  check(NewPageMgrX());
}

TEST_F(ObjectRules, AnOpenThatFailsBeforeAJobExistsLeavesNothingToClose) {
  driver_->state().openResult = PRN_ERR_PORT;
  // Without a job handed back, Close answers PRN_ERR_NOT_OPEN although an open was tried. What
  // counts is whether the object holds a job, not whether an open was attempted.
  driver_->state().handBackJobOnFailedOpen = false;
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  EXPECT_EQ(LastError(printer.get()), PRN_ERR_PORT);
  printer->Close();
  EXPECT_EQ(LastError(printer.get()), PRN_ERR_NOT_OPEN);
}

TEST_F(ObjectRules, ReleasingAnObjectLeavesItsJobOpen) {
  {
    // The inner scope drops the only reference before the log is read. No PrnClose may follow: a
    // client that wants its job ended has to call Close itself.
    auto printer = NewPressmarkX();
    printer->OpenByConfig();
  }
  EXPECT_EQ(driver_->state().calls, Strings{"PrnOpenByConfig"});
}

TEST_F(ObjectRules, BooleansReachThePrintManagerAsZeroOrOne) {
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  driver_->state().calls.clear();
  // Any nonzero flag must arrive as 1, so 2 and -7 both do. In the next call 0x10000 has its low
  // 16 bits clear and would turn into 0 if it were narrowed instead of compared with zero. The
  // null text there arrives as an empty string.
  printer->SetFontOptions(0, 2, -7);
  printer->DrawBarCode(0, 0, 1, nullptr, 10, 1, 2, 0x10000);
  printer->Close();
  EXPECT_EQ(driver_->state().calls,
            (Strings{"PrnSetFontOptions(0,1,1)", "PrnDrawBarCode(0,0,1,\"\",10,1,2,1)", "PrnClose(job)"}));
}

TEST_F(ObjectRules, SetFontExWithBoldAndNotItalicReachesTheDriverAsABoldUprightFont) {
  driver_->state().cap = {0, 0, 0, 300, 300, 0};
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  driver_->state().calls.clear();
  com::Bstr face(u"Courier");
  // The trailing values 1, 0, 0 must arrive unchanged and in the same places, so that one style
  // flag does not spill into its neighbour.
  printer->SetFontEx(face.get(), 0, 12, 1, 1, 1, 0, 0);
  printer->Close();
  EXPECT_EQ(driver_->state().calls[0], "PrnSetFontEx(\"Courier\",0,12,1,1,1,0,0)");
}

TEST_F(ObjectRules, AnOverlongTypefaceIsCutToTheRecord) {
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  driver_->state().calls.clear();
  // Of 80 characters the driver receives the first 51, and the call still goes through. Compare
  // the image name in the next test, which is refused instead of cut.
  com::Bstr face(std::u16string(80, u'F'));
  printer->SetFontEx(face.get(), 0, 12, 1, 1, 0, 0, 0);
  printer->Close();
  EXPECT_EQ(driver_->state().calls[0], "PrnSetFontEx(\"" + std::string(51, 'F') + "\",0,12,1,1,0,0,0)");
}

TEST_F(ObjectRules, AnImageNameLongerThanTheRecordPrintsNothing) {
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  driver_->state().calls.clear();
  // The name has 1 + 300 + 4 = 305 characters. It is refused as a whole, because a shortened path
  // would name a different file. The out-value stays VT_EMPTY and the driver sees nothing but the
  // close.
  com::Bstr name(u"/" + std::u16string(300, u'a') + u".bmp");
  com::Variant height;
  printer->PrintImage(name.get(), 0, 0, -1, -1, 0, 0, height.get());
  EXPECT_EQ(LastError(printer.get()), PRN_ERR_FAILED);
  EXPECT_EQ(height->vt, VT_EMPTY);
  printer->Close();
  EXPECT_EQ(driver_->state().calls, Strings{"PrnClose(job)"});
}

TEST_F(ObjectRules, ABitmapNumberThatNamesNoBitmapPrintsNothing) {
  auto printer = NewPressmarkX();
  auto pages = NewPageMgrX();
  printer->OpenByConfig();
  printer->DrawBitmapStretch(0x7654321, 0, 0, 10, 10);
  EXPECT_EQ(LastError(printer.get()), PRN_ERR_FAILED);
  printer->Close();
  pages->OpenByConfig();
  // The log is cleared here, so the check at the end covers only the page object. For the printer
  // object the refusal is checked through its last result.
  driver_->state().calls.clear();
  pages->DrawBitmapStretch(-5, 10, 10);
  EXPECT_EQ(LastError(pages.get()), PRN_ERR_FAILED);
  pages->Close();
  EXPECT_EQ(driver_->state().calls, Strings{"PrnClose(job)"});
}

TEST_F(ObjectRules, AFailingPrintManagerCallIsTheLastResultNotAFailedMethod) {
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  // With a job open, a failing driver call still fills the out-value with VT_I4 0. That differs
  // from a call without a job, where the page width would be left unset. A caller therefore has to
  // read the last result to tell a real 0 from a failure.
  driver_->state().callResult = PRN_ERR_NOT_SUPPORTED;
  com::Variant width;
  EXPECT_EQ(printer->GetPageWidth(width.get()), S_OK);
  EXPECT_EQ(LastError(printer.get()), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(width->vt, VT_I4);
  EXPECT_EQ(width->lVal, 0);
  com::Variant status;
  EXPECT_EQ(printer->GetPrinterStatus(status.get()), S_OK);
  EXPECT_EQ(status->vt, VT_I4);
  EXPECT_EQ(status->lVal, 0);
  driver_->state().callResult = PRN_OK;
  printer->Close();
}

// The page layer's counts and the driver's dots on drv-lineprinter with
// paper "8.5 x 11".
TEST_F(ObjectRules, PageWidthOnTheLinePrinterIsCharactersForPagesAndDotsForThePrinter) {
  // The configuration must be in place before OpenByConfig, which picks the driver and paper from
  // it.
  WriteTestConfig({.driver = u"drv-lineprinter.dll", .portType = 4, .paper = u"8.5 x 11"});
  auto pages = NewPageMgrX();
  pages->OpenByConfig();
  ASSERT_EQ(LastError(pages.get()), PRN_OK);
  com::Variant columns;
  pages->GetPageWidth(columns.get());
  EXPECT_EQ(columns->vt, VT_I4);
  EXPECT_EQ(columns->lVal, 79);
  pages->Close();

  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  ASSERT_EQ(LastError(printer.get()), PRN_OK);
  com::Variant dots;
  printer->GetPageWidth(dots.get());
  EXPECT_EQ(dots->vt, VT_I4);
  // Both objects describe the same paper in different units: 2370 dots over 79 columns makes 30
  // dots a column.
  EXPECT_EQ(dots->lVal, 2370);
  printer->Close();
}

TEST_F(ObjectRules, OnlyThePrinterObjectReportsAGraphicalPrinter) {
  WriteTestConfig({.driver = u"drv-pcl.dll", .portType = 4, .paper = u"Letter (8.5 x 11)"});
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  ASSERT_EQ(LastError(printer.get()), PRN_OK);
  com::Variant graphical;
  printer->IsPrinterGraphical(graphical.get());
  EXPECT_EQ(graphical->vt, VT_I4);
  EXPECT_EQ(graphical->lVal, 1);
  printer->Close();

  auto pages = NewPageMgrX();
  pages->OpenByConfig();
  ASSERT_EQ(LastError(pages.get()), PRN_OK);
  // The page object answers 0 on the very driver for which the printer object has just answered 1,
  // so this 0 says nothing about the driver.
  com::Variant pageGraphical;
  pages->IsPrinterGraphical(pageGraphical.get());
  EXPECT_EQ(pageGraphical->vt, VT_I4);
  EXPECT_EQ(pageGraphical->lVal, 0);
  pages->Close();
}

} // namespace
