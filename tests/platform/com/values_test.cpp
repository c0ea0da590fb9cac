// GUIDs in their registry form, BSTR memory and VARIANT ownership.
#include "platform/com/bstr.h"
#include "platform/com/com_interfaces.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The buffer is one byte larger than QY_GUID_STRING_LENGTH because the count returned leaves out
// the closing NUL. Offered exactly that many bytes, the writer has no room for the NUL and must
// answer -1.
TEST(Guid, TextRoundTripsAndBadTextIsRefused) {
  const GUID g = {0x95CE2B94, 0x8A17, 0x4BC2, {0xB9, 0x10, 0xC1, 0xFB, 0x30, 0xE0, 0x4A, 0xA7}};
  char text[QY_GUID_STRING_LENGTH + 1];
  ASSERT_EQ(qyStringFromGUID(g, text, sizeof text), QY_GUID_STRING_LENGTH);
  EXPECT_STREQ(text, "{95CE2B94-8A17-4BC2-B910-C1FB30E04AA7}");
  EXPECT_EQ(qyStringFromGUID(g, text, QY_GUID_STRING_LENGTH), -1);
  GUID back{};
  // Lower-case digits must parse to the same GUID that the writer prints in upper case.
  ASSERT_EQ(qyGUIDFromString("{95ce2b94-8a17-4bc2-b910-c1fb30e04aa7}", &back), S_OK);
  EXPECT_TRUE(qyIsEqualGUID(back, g));
  // Each text breaks one rule: empty, no braces, no closing brace, a character after it, a plus
  // for a dash, a dash one place late, a digit beyond F, and blanks where digits belong. Number
  // parsers such as strtoul skip a leading blank, so the last case fails only if every position is
  // checked.
  for (const char* bad : {"", "95CE2B94-8A17-4BC2-B910-C1FB30E04AA7", "{95CE2B94-8A17-4BC2-B910-C1FB30E04AA7",
                          "{95CE2B94-8A17-4BC2-B910-C1FB30E04AA7}x", "{95CE2B94+8A17-4BC2-B910-C1FB30E04AA7}",
                          "{95CE2B94-8A17-4BC2-B910C-1FB30E04AA7}", "{95CE2B9G-8A17-4BC2-B910-C1FB30E04AA7}",
                          "{95CE2B94-8A17-4BC2-B910-C1FB30E04A 7}", "{ 5CE2B94-8A17-4BC2-B910-C1FB30E04AA7}"}) {
    GUID untouched = g;
    EXPECT_EQ(qyGUIDFromString(bad, &untouched), CO_E_CLASSSTRING) << bad;
    EXPECT_TRUE(qyIsEqualGUID(untouched, g)) << bad;
  }
}

TEST(Bstr, TheByteLengthSitsBeforeTheTextAndNulsAreKept) {
  // The length is passed because the literal holds a NUL, where a scan for the end would stop
  // after one character.
  BSTR text = qySysAllocStringLen(u"a\0b", 3);
  ASSERT_NE(text, nullptr);
  uint32_t prefix = 0;
  // The prefix counts bytes without the terminator: 3 characters of 2 bytes give 6.
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - 4, 4);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(qySysStringLen(text), 3u);
  EXPECT_EQ(std::u16string(text, 3), std::u16string(u"a\0b", 3));
  EXPECT_EQ(text[3], 0);
  qySysFreeString(text);

  // An odd byte count is kept as it is, while the character count rounds down: 3 / 2 = 1. The five
  // bytes compared are the three given and a full two-byte terminator.
  BSTR bytes = qySysAllocStringByteLen("xyz", 3);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(qySysStringByteLen(bytes), 3u);
  EXPECT_EQ(qySysStringLen(bytes), 1u);
  EXPECT_EQ(std::memcmp(bytes, "xyz\0\0", 5), 0);
  qySysFreeString(bytes);

  EXPECT_EQ(qySysAllocString(nullptr), nullptr);
  EXPECT_EQ(qySysStringLen(nullptr), 0u);
  qySysFreeString(nullptr);
  // 0x7FFFFFFF characters take 4294967294 bytes, so the prefix and terminator push the total past
  // 32 bits. The answer must be null, not a small block from a wrapped size.
  EXPECT_EQ(qySysAllocStringLen(nullptr, 0x7FFFFFFF), nullptr);
  BSTR blank = qySysAllocStringLen(nullptr, 4);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(std::u16string(blank, 4), std::u16string(4, u'\0'));
  qySysFreeString(blank);
}

// An object that counts its references.
struct Counted final : IUnknown {
  // The count starts at one for the test's own hold. Release deletes nothing, as the object lives
  // on the stack and its count is read after the variants let go.
  ULONG references = 1;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
};

TEST(Variant, CopiesOwnTheirValuesAndClearingReleasesThem) {
  VARIANT text, copy;
  qyVariantInit(&text);
  qyVariantInit(&copy);
  text.vt = VT_BSTR;
  // Three bytes make one and a half characters, so a copy sized by characters would lose the last
  // byte.
  text.bstrVal = qySysAllocStringByteLen("odd", 3);
  ASSERT_EQ(qyVariantCopy(&copy, &text), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(qySysStringByteLen(copy.bstrVal), 3u);
  EXPECT_EQ(std::memcmp(copy.bstrVal, "odd", 3), 0);
  // Copying over a value releases what it held.
  ASSERT_EQ(qyVariantCopy(&copy, &text), S_OK);
  EXPECT_EQ(qyVariantClear(&text), S_OK);
  EXPECT_EQ(text.vt, VT_EMPTY);
  EXPECT_EQ(qyVariantClear(&copy), S_OK);

  Counted object;
  VARIANT reference, second;
  qyVariantInit(&reference);
  qyVariantInit(&second);
  reference.vt = VT_DISPATCH;
  reference.punkVal = &object;
  // The variant was given the pointer without a reference, so one is added for it by hand. The
  // count goes 1, 2, then 3 with the copy, and the two clears bring it back to 1.
  object.AddRef();
  ASSERT_EQ(qyVariantCopy(&second, &reference), S_OK);
  EXPECT_EQ(object.references, 3u);
  qyVariantClear(&reference);
  qyVariantClear(&second);
  EXPECT_EQ(object.references, 1u);

  // Something pointed at is not owned.
  LONG number = 5;
  VARIANT byReference;
  qyVariantInit(&byReference);
  byReference.vt = VT_BYREF | VT_I4;
  byReference.plVal = &number;
  ASSERT_EQ(qyVariantCopy(&second, &byReference), S_OK);
  EXPECT_EQ(second.plVal, &number);
  EXPECT_EQ(qyVariantClear(&second), S_OK);
  EXPECT_EQ(number, 5);
}

TEST(Variant, UnknownTypesAreRefusedAndLeftAlone) {
  VARIANT strange, target;
  qyVariantInit(&strange);
  qyVariantInit(&target);
  strange.vt = 0x0FFE;
  strange.llVal = 77;
  target.vt = VT_I4;
  target.lVal = 3;
  EXPECT_EQ(qyVariantClear(&strange), DISP_E_BADVARTYPE);
  EXPECT_EQ(strange.vt, 0x0FFE);
  // The target must still hold its 3 afterwards, so a copy may not clear the target before it
  // knows that the source type can be copied.
  EXPECT_EQ(qyVariantCopy(&target, &strange), DISP_E_BADVARTYPE);
  EXPECT_EQ(target.vt, VT_I4);
  EXPECT_EQ(target.lVal, 3);
  EXPECT_EQ(qyVariantClear(nullptr), E_INVALIDARG);
}

} // namespace
