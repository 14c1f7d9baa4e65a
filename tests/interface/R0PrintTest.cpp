// Printing on a fake 600 dpi printer: the printer table, the device mode,
// the checks of the device context, placement and the rows sent, and every
// failure leaving no document open. One test runs the system's printer
// calls, where this machine has no default printer.
#include "R0Print.h"
#include "SqFakePrinter.h"
#include "SqTraceCapture.h"

#include <gtest/gtest.h>

#include "R0Memory.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

// A picture in memory, locked as the graphics services lock one.
struct Picture {
  // Owns the pixels. The constructor sizes it once, and the lock's pointer stays good only while
  // this vector is neither resized nor reallocated.
  std::vector<uint8_t> bits;
  R0SurfaceLock lock = {};
  // Rows are packed without padding, so the pitch is width * bytes. The lock points into this
  // object's own vector, so a copied Picture would still refer to the first one's pixels.
  Picture(int width, int height, uint32_t format, int bytes) : bits(size_t(width) * height * bytes) {
    lock = {bits.data(), width * bytes, uint16_t(width), uint16_t(height), format, nullptr};
  }
};

// The zeros leave the source rectangle and the margins unset, and only the target size of 7 by 9
// inches is given. At 600 dpi that is 4200 by 5400 device pixels.
R0PrintSettings ProgressReport() { return {0, 0, 0, 0, 0, 0, 7.0f, 9.0f}; }

TEST(R0PrintTest, TheProgressReportFillsItsTargetCentredRowByRow) {
  SqFakePrinterScope printer;
  R0PrintInit();
  Picture picture(512, 512, 8, 4);
  picture.bits[0] = 0x11, picture.bits[1] = 0x22, picture.bits[2] = 0x33, picture.bits[3] = 0x44;
  const R0PrintSettings settings = ProgressReport();
  ASSERT_TRUE(R0PrintImage(&picture.lock, "Progress Report", &settings, 6));

  const auto& rows = printer->stretches;
  ASSERT_EQ(rows.size(), 512u);
  // The printable area is 4800 by 6600, so centring leaves 600 pixels above the picture and,
  // likewise, 300 to its left.
  int next = (6600 - 5400) / 2;
  for (const SqStretch& row : rows) {
    EXPECT_EQ(row.x, (4800 - 4200) / 2);
    EXPECT_EQ(row.width, 4200);  // 512 x 8.203125
    EXPECT_EQ(row.y, next) << "rows follow each other without gaps";
    // 5400 / 512 is 10.546875, so whole-pixel heights must alternate between 10 and 11 for the
    // rows to meet and still add up to 5400.
    EXPECT_TRUE(row.height == 10 || row.height == 11) << row.height;
    EXPECT_EQ(std::make_tuple(row.sourceX, row.columns, row.bitCount), std::make_tuple(0, 512, 32));
    next = row.y + row.height;
  }
  EXPECT_EQ(next, 600 + 5400) << "all 5400 rows of the 9 inches, centred";
  EXPECT_EQ(rows[0].firstPixel, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(rows[1].y - rows[0].y, 10);  // trunc(10.546875)

  EXPECT_EQ(printer->document, "Progress Report");
  EXPECT_EQ(std::make_tuple(printer->docs, printer->docsEnded, printer->pages, printer->pagesEnded),
            std::make_tuple(1, 1, 1, 1));
  // Opens and closes are compared with each other, not with a fixed number, so the code may open
  // the printer as often as it likes if it closes it each time.
  EXPECT_EQ(printer->opened, printer->closed) << "the printer handle is closed";
  EXPECT_EQ(printer->dcs, printer->dcsDeleted);
  const DEVMODEA& mode = printer->modeIn;
  // Only fields named in dmFields count for a driver, so this is checked along with the values.
  // Dither type 3 is DMDITHER_FINE and orientation 1 is portrait.
  EXPECT_EQ(mode.dmFields, DWORD(DM_DITHERTYPE | DM_PRINTQUALITY | DM_ORIENTATION));
  EXPECT_EQ(mode.dmDitherType, 3u);
  EXPECT_EQ(mode.dmOrientation, 1);
  EXPECT_EQ(mode.dmPrintQuality, 600);
}

TEST(R0PrintTest, PlacementByMarginsAndTheDerivedVerticalScale) {
  SqFakePrinterScope printer;
  // Only the vertical resolution changes; the horizontal one stays 600. Swapping the two axes in
  // the code would therefore show up in the numbers below.
  printer->caps[LOGPIXELSY] = 300;
  R0PrintInit();
  Picture picture(100, 50, 8, 4);
  // Columns 20 to 59 of rows 10 to 14, at 1 inch from the left and half an inch from the top, 2 inches wide.
  const R0PrintSettings settings = {20, 10, 40, 5, 1.0f, 0.5f, 2.0f, 0};
  ASSERT_TRUE(R0PrintImage(&picture.lock, nullptr, &settings, 8 | 1));
  const auto& rows = printer->stretches;
  ASSERT_EQ(rows.size(), 5u);
  // Each margin uses its own axis: 1 inch x 600 = 600 across and 0.5 x 300 = 150 down. The width
  // is 2 x 600 = 1200, which gives each of the 40 columns 30 pixels.
  EXPECT_EQ(std::make_tuple(rows[0].x, rows[0].y, rows[0].width), std::make_tuple(600, 150, 1200));
  EXPECT_EQ(std::make_tuple(rows[0].sourceX, rows[0].columns), std::make_tuple(20, 40));
  EXPECT_EQ(rows[0].height, 60) << "30 x 600 / 300";
  EXPECT_EQ(rows[4].y, 150 + 4 * 60);
  // The null title passed above reaches the printer as an empty document name.
  EXPECT_EQ(printer->document, "");
  // Flags 8 | 1 select landscape (2), where the 6 of the first test gave portrait.
  EXPECT_EQ(printer->modeIn.dmOrientation, 2);
}

TEST(R0PrintTest, TheTableHoldsNamesResolutionsAndTheBestSquareQuality) {
  SqFakePrinterScope printer;
  // The empty name at index 1 keeps its row in the table and gets a name made from its index, so
  // the indices of later printers do not shift.
  printer->names = {"Office", "", "Plotter Room", "Many", "Silent", "Unknown"};
  printer->resolutions["Office"] = {{300, 300}, {600, 600}, {1200, 600}};
  printer->resolutions["Plotter Room"] = {{300, 600}};
  printer->resolutionCount["Many"] = 40;
  // A negative count stands for a failed query. It is kept in the table as -1, and the device mode
  // must then cope without any resolution.
  printer->resolutionCount["Unknown"] = -1;
  printer->defaultName = "Many";
  R0PrintInit();
  ASSERT_TRUE(R0PrintHasPrinters());
  ASSERT_EQ(g_R0PrinterCount, 6);
  EXPECT_STREQ(static_cast<const char*>(R0StringGetCString(g_R0Printers[1].name)), "Printer1");
  EXPECT_EQ(R0PrintFindDefault(), 3);
  EXPECT_EQ(g_R0Printers[3].resolutionCount, 1) << "40 resolutions give the printable size";
  EXPECT_EQ(g_R0Printers[3].resolutions[0][0], 4800);
  EXPECT_EQ(g_R0Printers[3].resolutions[0][1], 6600);
  EXPECT_EQ(g_R0Printers[5].resolutionCount, -1);

  struct Row {
    int index;
    short quality;
  };
  // Office gives 600 because 1200 x 600 is not square and 600 x 600 is the larger square pair.
  // Plotter Room and Many have no square pair and give their first number, 300 and 4800. With no
  // usable resolution the answer is -4, which is DMRES_HIGH.
  for (const Row& row : {Row{0, 600}, Row{2, 300}, Row{3, 4800}, Row{4, -4}, Row{5, -4}}) {
    DEVMODEA* mode = R0PrintGetDeviceMode(row.index, 0, nullptr);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->dmPrintQuality, row.quality) << row.index;
    // The device mode belongs to the caller, who must release it with R0MemoryFree.
    R0MemoryFree(mode);
  }
}

TEST(R0PrintTest, ThirtyFivePrintersFillThirtyOneRowsAndNoneLeavesTheTableEmpty) {
  SqFakePrinterScope printer;
  printer->names.clear();
  for (int i = 0; i < 35; ++i) printer->names.push_back("P" + std::to_string(i));
  R0PrintInit();
  EXPECT_EQ(g_R0PrinterCount, 31);
  // The rows hold the first 31 names in order; the last four, P31 to P34, are dropped.
  EXPECT_STREQ(static_cast<const char*>(R0StringGetCString(g_R0Printers[30].name)), "P30");
  R0PrintInit();
  EXPECT_EQ(g_R0PrinterCount, 31) << "read once";

  // Without the shutdown the next init would keep the 31 rows already read and never see the
  // emptied list.
  R0PrintShutdown();
  printer->names.clear();
  // The capture has to exist before the init, which is what writes the message.
  SqTraceCapture trace;
  R0PrintInit();
  EXPECT_FALSE(R0PrintHasPrinters());
  EXPECT_EQ(trace.Count("No printers to enumerate\n"), 1);
}

TEST(R0PrintTest, ATwoBytePictureIsSentAsTwentyFourBitRows) {
  SqFakePrinterScope printer;
  R0PrintInit();
  Picture picture(3, 2, 2, 2);  // R5G6B5
  // Pixels are little-endian words: bytes 00 F8 make 0xF800, the five red bits, and 1F 00 make
  // 0x001F, the five blue bits.
  picture.bits[0] = 0x00, picture.bits[1] = 0xF8;  // red
  picture.bits[2] = 0x1F, picture.bits[3] = 0x00;  // blue
  // Only the first source column is set. A column count of zero runs to the right edge, so 3 - 1 =
  // 2 columns are printed, and a target size of zero means the printable area.
  const R0PrintSettings settings = {1, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(R0PrintImage(&picture.lock, "rows", &settings, 0));
  ASSERT_EQ(printer->stretches.size(), 2u);
  EXPECT_EQ(printer->stretches[0].bitCount, 24);
  EXPECT_EQ(printer->stretches[0].sourceX, 1);
  // Starting at column 1 skips the red pixel. The blue one's five full bits widen to 0xFF, not to
  // 0xF8.
  EXPECT_EQ(printer->stretches[0].firstPixel, (std::vector<uint8_t>{0xFF, 0x00, 0x00})) << "blue, as BGR";
  EXPECT_EQ(printer->stretches[0].width, 4800) << "the two columns span the printable width";
}

TEST(R0PrintTest, ColumnsThePrinterRefusesGoInASecondStretch) {
  SqFakePrinterScope printer;
  printer->refuseAbove = 300;
  R0PrintInit();
  Picture picture(512, 2, 8, 4);
  const R0PrintSettings settings = ProgressReport();
  ASSERT_TRUE(R0PrintImage(&picture.lock, "split", &settings, 6));
  const auto& parts = printer->stretches;
  ASSERT_EQ(parts.size(), 4u);
  // The first part's width is cut to whole pixels: 300 x 8.203125 = 2460.9 gives 2460. The
  // remaining 212 columns give 1739.06, cut to 1739, and start exactly where the first part ends.
  EXPECT_EQ(std::make_tuple(parts[0].x, parts[0].width, parts[0].sourceX, parts[0].columns),
            std::make_tuple(300, 2460, 0, 300));
  EXPECT_EQ(std::make_tuple(parts[1].x, parts[1].width, parts[1].sourceX, parts[1].columns),
            std::make_tuple(300 + 2460, 1739, 300, 212));
  EXPECT_EQ(parts[1].y, parts[0].y);
}

TEST(R0PrintTest, EveryFailureGivesFalseAndLeavesNoDocumentOpen) {
  struct Case {
    const char* what;
    void (*arrange)(SqFakePrinter&);
    // Null where no message is checked.
    const char* trace;
    bool documentStarted;
  };
  // The two raster cases each leave out one capability and keep the other, so each reaches its own
  // check. Only the last case fails after the document has begun; the others must be turned down
  // before that.
  const Case cases[] = {
    {"no default printer", [](SqFakePrinter& p) { p.defaultName.clear(); }, "No default printer selected\n", false},
    {"a default printer not in the table", [](SqFakePrinter& p) { p.defaultName = "Elsewhere"; }, nullptr, false},
    {"a plotter", [](SqFakePrinter& p) { p.caps[TECHNOLOGY] = DT_PLOTTER; },
     "Trying to print graphics to a non-graphic printer\n", false},
    {"no bitmap copies", [](SqFakePrinter& p) { p.caps[RASTERCAPS] = RC_STRETCHDIB; }, "Cannot blit to printer device\n",
     false},
    {"no stretching", [](SqFakePrinter& p) { p.caps[RASTERCAPS] = RC_BITBLT; }, "Printer does not support stretch blt\n",
     false},
    {"every column refused", [](SqFakePrinter& p) { p.refuseAbove = 0; }, "StretchDIBits() failed\n", true},
  };
  for (const Case& c : cases) {
    SqFakePrinterScope printer;
    // The printer is arranged before R0PrintInit, since init reads the printer table and later
    // changes to it would go unseen.
    c.arrange(*printer);
    SqTraceCapture trace;
    R0PrintInit();
    Picture picture(4, 4, 8, 4);
    EXPECT_FALSE(R0PrintImage(&picture.lock, "fails", nullptr, 0)) << c.what;
    if (c.trace) {
      EXPECT_EQ(trace.Count(c.trace), 1) << c.what;
    }
    EXPECT_EQ(printer->docs, c.documentStarted ? 1 : 0) << c.what;
    EXPECT_EQ(printer->docsEnded, printer->docs) << c.what;
    EXPECT_EQ(printer->dcs, printer->dcsDeleted) << c.what;
    EXPECT_EQ(printer->opened, printer->closed) << c.what;
  }
}

TEST(R0PrintTest, TheSystemsPrinterCallsRunThrough) {
  // A null port selects the system's own calls. The shutdown that follows drops any table read
  // earlier, so that init reads this machine's printers.
  R0PrinterSetPort(nullptr);
  R0PrintShutdown();
  R0PrintInit();
  Picture picture(8, 8, 8, 4);
  const int index = R0PrintFindDefault();
  if (index < 0) {
    EXPECT_FALSE(R0PrintImage(&picture.lock, "Sumquest test", nullptr, 0)) << "no default printer here";
  } else {
    // The result is not checked, as it depends on the real printer. On a machine with a default
    // printer this sends it a job.
    R0PrintImage(&picture.lock, "Sumquest test", nullptr, 0);
    std::printf("printed on the default printer %d of %d\n", index, int(g_R0PrinterCount));
  }
  EXPECT_EQ(R0PrintTexture(0, "no texture", nullptr, 0), false);
  R0PrintShutdown();
}

}  // namespace
