// Late binding as a scripting host uses it: names to dispatch IDs, the
// errors of the dispatch layer for wrong calls, and the type information
// that tells a host the methods and their out-parameters.
#include "platform/com/guid.h"
#include "platform/text.h"
#include "tests/pressmarkauto/automation_fixture.h"

#include <map>

using namespace quillory;
using namespace quillory::test;

namespace {

using Strings = std::vector<std::string>;

// Returns the ID, DISPID_UNKNOWN for a name refused in the proper way, or -2 for anything
// inconsistent. `id` starts at 12345, so a lookup that fails without writing DISPID_UNKNOWN gives
// -2 and fails the test. The name is taken by value because the interface wants a pointer to
// writable characters.
DISPID IdOf(IDispatch* object, std::u16string name) {
  LPOLESTR names[] = {name.data()};
  DISPID id = 12345;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return SUCCEEDED(hr) ? id : (id == DISPID_UNKNOWN && hr == DISP_E_UNKNOWNNAME ? DISPID_UNKNOWN : -2);
}

// Clients may store these numbers instead of the names, so an ID must not change once it is in
// use. The range is 1 to 26 without 15, which makes 25 methods, the count the type information has
// to report too. Later tests use 15 as an ID that belongs to no method.
const std::map<std::u16string, DISPID> kPressmarkXIds = {
    {u"PrintImage", 1},          {u"DrawBarCode", 2},   {u"DrawLogo", 3},      {u"SetFontOptions", 4},
    {u"GetCharsWidth", 5},       {u"GetCharHeight", 6}, {u"SetOrientation", 7}, {u"SetFont", 8},
    {u"DrawRectangleFrame", 9},  {u"DrawRectangle", 10}, {u"DrawLine", 11},    {u"NewPage", 12},
    {u"DrawChars", 13},          {u"Close", 14},         {u"OpenByConfig", 16}, {u"GetPrinterStatus", 17},
    {u"Write", 18},              {u"IsPrinterGraphical", 19}, {u"SetFontEx", 20}, {u"SetOption", 21},
    {u"GetLastError", 22},       {u"DrawBitmapStretch", 23}, {u"GetPageWidth", 24}, {u"GetPageHeight", 25},
    {u"PrintInRect", 26}};

// The two classes number their methods independently: NewPage is 8 here and 12 in the other table,
// so an ID means nothing without its class.
const std::map<std::u16string, DISPID> kPageMgrXIds = {
    {u"OpenByConfig", 2},      {u"Close", 3},               {u"PrintText", 4},       {u"PrintLine", 5},
    {u"PrintParagraph", 6},    {u"NewLine", 7},             {u"NewPage", 8},         {u"SetFont", 9},
    {u"SetFontOptions", 10},   {u"Write", 11},              {u"DrawLogo", 12},       {u"BarCode", 13},
    {u"PrintImage", 14},       {u"PrintLineJustified", 15}, {u"IsPrinterOnline", 16}, {u"GetPrinterStatus", 17},
    {u"DrawBitmapStretch", 18}, {u"GetPageWidth", 19},      {u"GetPageHeight", 20},  {u"IsPrinterGraphical", 21},
    {u"SetFontEx", 22},        {u"SetOption", 23},          {u"GetLastError", 24}};

using Dispatch = AutomationTest;

TEST_F(Dispatch, EveryMethodHasItsDispatchId) {
  auto printer = NewPressmarkX();
  for (const auto& [name, id] : kPressmarkXIds) EXPECT_EQ(IdOf(printer.get(), name), id) << ToUtf8(name);
  auto pages = NewPageMgrX();
  for (const auto& [name, id] : kPageMgrXIds) EXPECT_EQ(IdOf(pages.get(), name), id) << ToUtf8(name);
}

TEST_F(Dispatch, NamesAreFoundWithoutRegardToCase) {
  auto printer = NewPressmarkX();
  EXPECT_EQ(IdOf(printer.get(), u"drawchars"), 13);
  EXPECT_EQ(IdOf(printer.get(), u"DRAWCHARS"), 13);
  // The whole name must match. One letter less, one letter more, an empty name and a letter
  // outside ASCII are all refused.
  EXPECT_EQ(IdOf(printer.get(), u"DrawChar"), DISPID_UNKNOWN);
  EXPECT_EQ(IdOf(printer.get(), u"DrawCharsX"), DISPID_UNKNOWN);
  EXPECT_EQ(IdOf(printer.get(), u""), DISPID_UNKNOWN);
  EXPECT_EQ(IdOf(printer.get(), u"Dr\u00E4wChars"), DISPID_UNKNOWN);

  // A method's parameter names give their positions.
  std::u16string method = u"drawCHARS", x = u"nx", bad = u"nZ";
  // The first name is the method, and the names after it are looked up among that method's
  // parameters, again without regard to case.
  LPOLESTR names[] = {method.data(), x.data(), bad.data()};
  DISPID ids[3] = {};
  // A single unknown name makes the whole call fail, yet the names that were found still get their
  // IDs. "nx" is the second parameter, so its position counted from 0 is 1.
  EXPECT_EQ(printer->GetIDsOfNames(IID_NULL, names, 3, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 13);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], DISPID_UNKNOWN);
}

TEST_F(Dispatch, WrongCallsAreRefusedByTheDispatchLayerBeforeTheMethodRuns) {
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  // Forgets the calls made by opening, so that the empty list expected at the end speaks only for
  // the refused calls.
  driver_->state().calls.clear();
  struct Case {
    std::u16string name;
    std::vector<Arg> args;
    HRESULT hr;
    uint32_t argError; // index in rgvarg, which holds the arguments last first
  };
  // A wrong count blames no single argument, which shows as 0xFFFFFFFF. Otherwise the index counts
  // from the end: with three arguments the first one is 3 - 1 - 0 = 2 and the second is 1. In
  // Write the count comes last, so a count that is too large is reported at 0.
  const Case cases[] = {
      {u"DrawChars", {Str(u"Hello"), I4(10)}, DISP_E_BADPARAMCOUNT, 0xFFFFFFFF},
      {u"DrawChars", {Str(u"Hello"), I4(10), I4(10), I4(10)}, DISP_E_BADPARAMCOUNT, 0xFFFFFFFF},
      {u"NewPage", {I4(1)}, DISP_E_BADPARAMCOUNT, 0xFFFFFFFF},
      {u"DrawChars", {I4(1), I4(10), I4(10)}, DISP_E_TYPEMISMATCH, 2},
      {u"DrawChars", {Str(u"Hello"), Str(u"10"), I4(10)}, DISP_E_TYPEMISMATCH, 1},
      {u"Write", {I4(65), I4(1)}, DISP_E_TYPEMISMATCH, 1},
      // A count beyond the bytes given is refused: nothing is read past them.
      {u"Write", {ByteStr("abc"), I4(4)}, DISP_E_OVERFLOW, 0},
      {u"Write", {ByteStr(""), I4(1)}, DISP_E_OVERFLOW, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name) + " with " + std::to_string(c.args.size()) + " arguments");
    CallResult result = CallByName(printer.get(), c.name, c.args);
    EXPECT_EQ(result.hr, c.hr);
    EXPECT_EQ(result.argError, c.argError);
  }
  // The driver saw nothing and the object's own last error is still PRN_OK. A refusal is reported
  // only through the result of Invoke, because the method never ran.
  EXPECT_EQ(driver_->state().calls, Strings{});
  EXPECT_EQ(driver_->state().written, "");
  EXPECT_EQ(LastError(printer.get()), PRN_OK);
  printer->Close();
}

TEST_F(Dispatch, InvokeRefusesWhatIsNotAPositionalMethodCall) {
  auto printer = NewPressmarkX();
  VARIANT arg;
  qyVariantInit(&arg);
  arg.vt = VT_I4;
  // The argument is tied to parameter 0 by name. Method 7, SetOrientation, takes exactly one
  // argument, so the count fits and only the naming can be the reason for the refusal.
  DISPID named = 0;
  DISPPARAMS withName{&arg, &named, 1, 1};
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(printer->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &withName, nullptr, nullptr, nullptr),
            DISP_E_NONAMEDARGS);
  // 15 is the gap in the numbering. The two calls after it use 12, NewPage, which exists and takes
  // no arguments, so they fail only for the property flag and for an interface identifier other
  // than IID_NULL.
  EXPECT_EQ(printer->Invoke(15, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(printer->Invoke(12, IID_NULL, 0, DISPATCH_PROPERTYPUT, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(printer->Invoke(12, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  // A scripting host's "x = obj.Method" asks for a method or a property.
  VARIANT result;
  qyVariantInit(&result);
  // Preset to another type, so that VT_EMPTY afterwards proves that Invoke wrote the result and
  // did not just leave it alone.
  result.vt = VT_I4;
  EXPECT_EQ(printer->Invoke(12, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(result.vt, VT_EMPTY);
  // No job was opened, so the method ran and failed, yet Invoke returned S_OK. A method's own
  // failure is read through GetLastError and not from the result code.
  EXPECT_EQ(LastError(printer.get()), PRN_ERR_NOT_OPEN);
}

TEST_F(Dispatch, ArgumentsConvertFromTheTypesScriptsPass) {
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  driver_->state().calls.clear();
  // DrawChars(text by reference, a boolean, an integer through a VARIANT by reference).
  BSTR text = qySysAllocString(u"ref");
  VARIANT inner;
  qyVariantInit(&inner);
  inner.vt = VT_I4;
  inner.lVal = 42;
  // The array holds the arguments last first: `args[2]` is the text, `args[1]` the x position and
  // `args[0]` the y position. VARIANT_TRUE is -1 as a number, so the driver receives ("ref", -1,
  // 42).
  VARIANT args[3];
  for (auto& a : args) qyVariantInit(&a);
  args[2].vt = VT_BYREF | VT_BSTR;
  args[2].pbstrVal = &text;
  args[1].vt = VT_BOOL;
  args[1].boolVal = VARIANT_TRUE;
  args[0].vt = VT_BYREF | VT_VARIANT;
  args[0].pvarVal = &inner;
  DISPPARAMS params{args, nullptr, 3, 0};
  EXPECT_EQ(printer->Invoke(13, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);

  // An out-parameter passed by value is written into the argument itself,
  // after what it held is released.
  VARIANT slot;
  qyVariantInit(&slot);
  slot.vt = VT_BSTR;
  slot.bstrVal = qySysAllocString(u"old");
  DISPPARAMS outByValue{&slot, nullptr, 1, 0};
  // 24 is GetPageWidth, whose only parameter is the out-parameter.
  EXPECT_EQ(printer->Invoke(24, IID_NULL, 0, DISPATCH_METHOD, &outByValue, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(slot.vt, VT_I4);
  EXPECT_EQ(slot.lVal, 2400);
  // `text` was passed by reference and still belongs to the test. The string that was in `slot`
  // was released by the call, so it must not be freed here.
  qySysFreeString(text);
  printer->Close();
  EXPECT_EQ(driver_->state().calls, (Strings{"PrnDrawChars(\"ref\",-1,42)", "PrnGetPageExtent", "PrnClose(job)"}));
}

TEST_F(Dispatch, WriteTakesTheFourBytesOfAnIntegerByReference) {
  auto printer = NewPressmarkX();
  printer->OpenByConfig();
  // On a little-endian machine the lowest byte 0x41 comes first in memory, so the bytes read A, B,
  // C, D and a count of 3 writes "ABC".
  LONG word = 0x44434241; // "ABCD"
  VARIANT args[2];
  qyVariantInit(&args[0]);
  qyVariantInit(&args[1]);
  args[1].vt = VT_BYREF | VT_I4;
  args[1].plVal = &word;
  args[0].vt = VT_I4;
  args[0].lVal = 3;
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(printer->Invoke(18, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
  // A LONG has four bytes, so a count of 5 would reach past it. The count is the last argument and
  // therefore has index 0, and the preset 99 shows that Invoke really stored that 0.
  args[0].lVal = 5;
  uint32_t argError = 99;
  EXPECT_EQ(printer->Invoke(18, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argError), DISP_E_OVERFLOW);
  EXPECT_EQ(argError, 0u);
  printer->Close();
  // Only the first call may have written: had the refused one sent any bytes, they would follow
  // "ABC".
  EXPECT_EQ(driver_->state().written, "ABC");
}

TEST_F(Dispatch, TheTypeInformationDescribesEachMethod) {
  auto printer = NewPressmarkX();
  uint32_t count = 0;
  ASSERT_EQ(printer->GetTypeInfoCount(&count), S_OK);
  // With one type description the only valid index is 0, so asking for index 1 must fail.
  EXPECT_EQ(count, 1u);
  ComPtr<ITypeInfo> none;
  EXPECT_EQ(printer->GetTypeInfo(1, 0, none.put()), DISP_E_BADINDEX);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(printer->GetTypeInfo(0, 0, info.put()), S_OK);

  // The structure belongs to the type information and goes back through ReleaseTypeAttr of the
  // same object. Function descriptions follow the same pattern below.
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_TRUE(qyIsEqualGUID(attributes->guid, IID_IPressmarkX));
  EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
  EXPECT_EQ(attributes->cFuncs, 25);
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  info->ReleaseTypeAttr(attributes);

  // MEMBERID_NIL asks for the name and description of the interface itself, not of one of its
  // methods.
  com::Bstr name, doc;
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.put(), doc.put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(name.view(), u"IPressmarkX");
  EXPECT_EQ(doc.view(), u"IPressmarkX Interface");

  // PrintInRect: five in-parameters and the out-parameter last, in table
  // place 31 after the seven IUnknown and IDispatch entries.
  int index = -1;
  // GetFuncDesc takes a place in the list and not a dispatch ID, so the method is searched by its
  // `memid`. Each description is released before the next is fetched, whether it matched or not.
  for (uint32_t i = 0; i < 25 && index < 0; ++i) {
    FUNCDESC* desc = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &desc), S_OK);
    if (desc->memid == 26) index = static_cast<int>(i);
    info->ReleaseFuncDesc(desc);
  }
  ASSERT_GE(index, 0);
  FUNCDESC* desc = nullptr;
  ASSERT_EQ(info->GetFuncDesc(static_cast<uint32_t>(index), &desc), S_OK);
  EXPECT_EQ(desc->cParams, 6);
  // The offset is in bytes: with pointers of 8 bytes, place 31 is at 31 * 8 = 248.
  EXPECT_EQ(desc->oVft, 31 * static_cast<int>(sizeof(void*)));
  EXPECT_EQ(desc->invkind, INVOKE_FUNC);
  // An out-parameter is described in two steps: its own type is VT_PTR, and the type pointed at,
  // checked after the loop, is VT_VARIANT.
  const VARTYPE types[] = {VT_BSTR, VT_I4, VT_I4, VT_I4, VT_I4, VT_PTR};
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(desc->lprgelemdescParam[p].tdesc.vt, types[p]) << p;
    EXPECT_EQ(desc->lprgelemdescParam[p].paramdesc.wParamFlags, p == 5 ? PARAMFLAG_FOUT : PARAMFLAG_FIN) << p;
  }
  EXPECT_EQ(desc->lprgelemdescParam[5].tdesc.lptdesc->vt, VT_VARIANT);
  info->ReleaseFuncDesc(desc);

  // The method has seven names, its own and those of six parameters, but there is room for three.
  // GetNames must fill what fits, the method first, and report 3.
  BSTR names[3] = {};
  uint32_t got = 0;
  ASSERT_EQ(info->GetNames(26, names, 3, &got), S_OK);
  ASSERT_EQ(got, 3u);
  EXPECT_EQ(std::u16string(names[0]), u"PrintInRect");
  EXPECT_EQ(std::u16string(names[1]), u"bstrTextToPrint");
  EXPECT_EQ(std::u16string(names[2]), u"nX1");
  // The caller owns the returned strings and has to free each one.
  for (BSTR n : names) qySysFreeString(n);
  ASSERT_EQ(info->GetDocumentation(26, name.put(), doc.put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(doc.view(), u"method PrintInRect");
  // The 25 functions have places 0 to 24, so 25 is the first one past the end. GetNames takes a
  // dispatch ID instead, and 15 belongs to no method.
  EXPECT_EQ(info->GetFuncDesc(25, &desc), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(info->GetNames(15, names, 3, &got), TYPE_E_ELEMENTNOTFOUND);
}

} // namespace
