// The driver's entries on their own, loaded by name as the print manager
// loads them: driver information, capabilities, null jobs, the entries the
// driver does not offer, and the font factor.
#include "tests/drivers/drv-panasonic-raster/panasonic_raster_fixture.h"

#include "drivers/common/raster_canvas.h"
#include "tests/support/driver_library.h"

namespace quillory::test {
namespace {

// Looks up the driver's functions by export name and calls them through typed pointers, so the
// tests see what a program loading the DLL at run time would get. The first two tests need no
// printer: they compare the reported information, then pass a null job to a range of entries. The
// last two open a job on the simulated printer, one through pointers from the library and one
// through the fixture's Open and the Prn functions, and judge the driver by the packets that
// arrive or by the text height it reports.
constexpr const char* kDriver = "drv-panasonic-raster.dll";

TEST(PanasonicRasterEntries, DriverInformationAndCapabilities) {
  DriverLibrary driver(kDriver);
  ASSERT_TRUE(driver.loaded());
  auto info = driver.Entry<int (*)(QyString*, QyString*, QyStringList*, QyStringList*, QyStringList*)>(
      "DrvGetDriverInfo");
  ASSERT_NE(info, nullptr);
  const DriverInfo values = ReadDriverInfo(info);
  EXPECT_EQ(values.result, PRN_OK);
  EXPECT_EQ(values.name, u"Panasonic Fidelis");
  EXPECT_EQ(values.version, u"1.0");
  EXPECT_EQ(values.papers, std::vector<std::u16string>{u"Roll"});
  EXPECT_EQ(values.margins, (std::vector<std::u16string>{u"0", u"0.25", u"0.5", u"0.75", u"1"}));
  EXPECT_EQ(values.modes, std::vector<std::u16string>{u"Standard"});

  auto cap = driver.Entry<int (*)(PrnJob, PrnPrintCap*)>("PrnGetPrintCap");
  ASSERT_NE(cap, nullptr);
  PrnPrintCap record{};
  EXPECT_EQ(cap(nullptr, &record), PRN_OK);
  EXPECT_EQ(ValuesOf(record), (PrintCapValues{.graphical = 1, .rasterPage = 1, .capabilityMask = 7,
                                              .xResolution = 203, .yResolution = 203, .capabilityFlag = 1}));
}

TEST(PanasonicRasterEntries, NullJobAndUnsupportedEntries) {
  DriverLibrary driver(kDriver);
  ASSERT_TRUE(driver.loaded());
  // A valid type, so that the missing job is the only thing PrnDrawBarCode can object to.
  const int type = 0;
  // Starting at -1, a value no page extent would have, shows whether PrnGetPageExtent writes to
  // its outputs although it fails.
  int width = -1, height = -1;
  const unsigned char bytes[] = {1, 2};
  const struct {
    const char* name;
    int result;
    int expected;
  } table[] = {
      {"PrnClose", driver.Entry<int (*)(PrnJob)>("PrnClose")(nullptr), PRN_ERR_NO_JOB},
      {"PrnNewPage", driver.Entry<int (*)(PrnJob)>("PrnNewPage")(nullptr), PRN_OK},
      {"PrnWrite", driver.Entry<int (*)(PrnJob, const unsigned char*, int)>("PrnWrite")(nullptr, bytes, 2), PRN_OK},
      {"PrnDrawBarCode",
       driver.Entry<int (*)(PrnJob, int, int, const int*, const WCHAR*, int, int, int, int)>("PrnDrawBarCode")(
           nullptr, 0, 0, &type, u"1", 1, 1, 1, 0),
       PRN_ERR_NO_JOB},
      {"PrnDrawChars", driver.Entry<int (*)(PrnJob, const WCHAR*, int, int)>("PrnDrawChars")(nullptr, u"A", 0, 0),
       PRN_OK},
      {"PrnDrawLine", driver.Entry<int (*)(PrnJob, int, int, int, int)>("PrnDrawLine")(nullptr, 0, 0, 1, 1),
       PRN_ERR_NO_JOB},
      {"PrnGetPageExtent", driver.Entry<int (*)(PrnJob, int*, int*)>("PrnGetPageExtent")(nullptr, &width, &height),
       PRN_ERR_NO_JOB},
      {"PrnDrawBitmapStretch",
       driver.Entry<int (*)(PrnJob, QyBitmap, int, int, int, int)>("PrnDrawBitmapStretch")(nullptr, nullptr, 0, 0, 1,
                                                                                            1),
       PRN_ERR_NOT_SUPPORTED},
      {"PrnDrawLogo",
       driver.Entry<int (*)(PrnJob, int, int, int, int, const WCHAR*)>("PrnDrawLogo")(nullptr, 0, 0, 1, 1, u"L1"),
       PRN_ERR_NOT_SUPPORTED},
  };
  // The calls themselves already ran while the table was being initialised; this loop only
  // compares their results.
  for (const auto& row : table) EXPECT_EQ(row.result, row.expected) << row.name;
  EXPECT_EQ(width, -1);
  EXPECT_EQ(height, -1);
  EXPECT_EQ(driver.Entry<void* (*)(PrnJob)>("PrnGetDeviceContext")(nullptr), nullptr);
}

TEST_F(PanasonicRasterTest, BarcodeWithoutATypeIsRefused) {
  auto& printer = StartPrinter();
  DriverLibrary driver(kDriver);
  ASSERT_TRUE(driver.loaded());
  auto open = driver.Entry<int (*)(PrnJob*)>("PrnOpenByConfig");
  auto barcode = driver.Entry<int (*)(PrnJob, int, int, const int*, const WCHAR*, int, int, int, int)>(
      "PrnDrawBarCode");
  auto newPage = driver.Entry<int (*)(PrnJob)>("PrnNewPage");
  auto close = driver.Entry<int (*)(PrnJob)>("PrnClose");
  // Has to start as null: this driver answers PRN_ERR_ALREADY_OPEN when the variable already holds
  // a handle.
  PrnJob job = nullptr;
  ASSERT_EQ(open(&job), PRN_OK);
  EXPECT_EQ(barcode(job, 0, 50, nullptr, u"1", 1, 1, 1, 0), PRN_ERR_BAD_OPTION);
  EXPECT_EQ(newPage(job), PRN_OK);
  EXPECT_EQ(printer.packets().size(), 1u); // no item was kept
  EXPECT_EQ(close(job), PRN_OK);
}

TEST_F(PanasonicRasterTest, FontSizesAreScaledBy15) {
  StartPrinter();
  PrnJob job = Open();
  ASSERT_EQ(PrnSetFont(job, 10, u"Arial"), PRN_OK);
  int height = 0;
  ASSERT_EQ(PrnGetCharHeight(job, &height), PRN_OK);

  RasterCanvas canvas;
  // 8 inches at 203 dots per inch give 1624 lines, the height of the driver's portrait page.
  ASSERT_EQ(canvas.CreateFromInches(2.0, 8.0, 203, 0), PRN_OK);
  // Size 10 times 15 is 150, so a canvas font set to 150 must be exactly as high as the job's.
  canvas.SetFont(150, u"Arial");
  EXPECT_EQ(height, canvas.CharHeight(u"HI"));
  // The counter-check: were heights the same at 100 and 150, the match above would prove nothing
  // about the factor.
  canvas.SetFont(100, u"Arial");
  EXPECT_NE(height, canvas.CharHeight(u"HI"));
}

} // namespace
} // namespace quillory::test
