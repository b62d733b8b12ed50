/*
 * Runs printer device contexts through whole print jobs and checks what callers see: capabilities,
 * coordinate mapping, the printer list, error codes and the files left on disk. Most tests build
 * settings with paper(), open a context with printerDC() and draw through printPages(), so page
 * handling is written once. A job follows StartDoc, StartPage, EndPage, EndDoc and DeleteDC, and
 * several tests break that order on purpose. Output goes to temporary folders, so a stray or
 * missing file shows up in a plain directory listing. Environment variables are overridden per
 * scope, because they steer the printer list, the paper and the output folder.
 */
#include "platform/gdi/printing/Printing.h"

#include "platform/gdi/GdiTestSupport.h"
#include "platform/win/CRuntime.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace win;

namespace {

// Starts from the printer's defaults so that the fields not set here, dmSize among them, hold
// accepted values. Tests that need a malformed DEVMODE spoil one field of the result.
DEVMODE paper(short size, short orientation) {
    DEVMODE m = DefaultDevMode(kPdfPrinterName);
    m.dmPaperSize = size;
    m.dmOrientation = orientation;
    return m;
}

// The fixture fonts are put in place before the context exists. The caller owns the result and
// ends it with DeleteDC.
HDC printerDC(const DEVMODE& m) {
    gditest::useFixtureFonts();
    return CreateDC("WINSPOOL", kPdfPrinterName, nullptr, &m);
}

// Subfolders are listed by name but not entered, and the order is unspecified. Callers therefore
// compare only with an empty list or a single name.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

// Prints "Page N of count" centred at the top of each page, inside a
// one-inch frame.
void printPages(HDC dc, int first, int last, int count) {
    // These are the printable area in device units, not the sheet, so the frame sits one inch
    // inside the printable edge.
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    // The horizontal resolution serves both axes, which holds because the printer reports 600 for
    // each.
    const int inch = GetDeviceCaps(dc, LOGPIXELSX);
    // A negative height asks for the character height without internal leading: 100 units at 600
    // per inch is 1/6 inch, or 12 points.
    HFONT font = CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    for (int page = first; page <= last; ++page) {
        // ASSERT macros need a function returning void, and a failure here leaves only this
        // helper: the calling test carries on.
        ASSERT_GT(StartPage(dc), 0);
        Rectangle(dc, inch, inch, width - inch, height - inch);
        const std::string text = "Page " + std::to_string(page) + " of " + std::to_string(count);
        // The full width is given so that DT_CENTER centres on the page. At 600 per inch the line
        // spans y 650 to 1000, just below the frame's top edge at 600.
        RECT line{0, inch + 50, width, inch + 400};
        DrawText(dc, text.c_str(), -1, &line, DT_CENTER | DT_SINGLELINE);
        ASSERT_GT(EndPage(dc), 0);
    }
    // The font has to be out of the context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
}

}  // namespace

TEST(Printing, DeviceCapabilitiesFollowPaperAndOrientation) {
    struct Case {
        short paper, orientation;
        int physicalWidth, physicalHeight;
    };
    // Sizes are the whole sheet at 600 dots per inch. Letter is 8.5 x 11 inches, so 5100 x 6600;
    // A4 is 210 mm wide, and 210 / 25.4 * 600 = 4960.6 rounds to 4961. Landscape swaps the two.
    const Case cases[] = {
        {DMPAPER_LETTER, DMORIENT_PORTRAIT, 5100, 6600}, {DMPAPER_LETTER, DMORIENT_LANDSCAPE, 6600, 5100},
        {DMPAPER_A4, DMORIENT_PORTRAIT, 4961, 7016},     {DMPAPER_A4, DMORIENT_LANDSCAPE, 7016, 4961},
        {DMPAPER_LEGAL, DMORIENT_PORTRAIT, 5100, 8400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " orientation " << c.orientation);
        HDC dc = printerDC(paper(c.paper, c.orientation));
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.physicalWidth);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.physicalHeight);
        // The offsets are the unprintable margins. The checks below subtract each twice, so the
        // margins must be equal on opposite sides.
        const int ox = GetDeviceCaps(dc, PHYSICALOFFSETX), oy = GetDeviceCaps(dc, PHYSICALOFFSETY);
        EXPECT_GT(ox, 0);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.physicalWidth - 2 * ox);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.physicalHeight - 2 * oy);
        // Millimetres of the printable area.
        EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), (c.physicalWidth - 2 * ox) * 25.4 / 600, 0.5);
        EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB, 0);
        DeleteDC(dc);
    }
}

TEST(Printing, MappingModesScaleLogicalUnitsToDevicePoints) {
    struct Case {
        int mode;
        POINT logical;
        POINT device;  // at 600 points per inch
    };
    // Each row can be worked out from its unit: 254 tenths of a millimetre are one inch, so 600
    // points, and 1440 twips are one inch too. The fixed modes other than MM_TEXT flip y, so a
    // negative logical y lands at a positive device y.
    const Case cases[] = {
        {MM_TEXT, {10, 10}, {10, 10}},
        {MM_LOENGLISH, {100, -100}, {600, 600}},  // 0.01 inch; y upwards
        {MM_LOENGLISH, {10, -5}, {60, 30}},
        {MM_HIENGLISH, {1000, -500}, {600, 300}},
        {MM_LOMETRIC, {254, -127}, {600, 300}},  // 0.1 mm
        {MM_HIMETRIC, {2540, -2540}, {600, 600}},
        {MM_TWIPS, {1440, -720}, {600, 300}},
    };
    HDC dc = printerDC(paper(DMPAPER_LETTER, DMORIENT_PORTRAIT));
    ASSERT_NE(dc, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " point " << c.logical.x << "," << c.logical.y);
        SetMapMode(dc, c.mode);
        POINT p = c.logical;
        ASSERT_TRUE(LPtoDP(dc, &p, 1));
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
        // The same variable is converted back, so each row also proves the round trip without
        // loss.
        ASSERT_TRUE(DPtoLP(dc, &p, 1));
        EXPECT_EQ(p.x, c.logical.x);
        EXPECT_EQ(p.y, c.logical.y);
    }
    // Anisotropic: the extents as set, origins included.
    SetMapMode(dc, MM_ANISOTROPIC);
    // The mode has to be set first, since a fixed mode would ignore the extents.
    SetWindowExtEx(dc, 1000, 1000, nullptr);
    SetViewportExtEx(dc, 250, -500, nullptr);
    SetWindowOrgEx(dc, 100, 0, nullptr);
    SetViewportOrgEx(dc, 7, 2000, nullptr);
    // x becomes (500 - 100) * 250 / 1000 + 7 = 107, and y becomes 400 * -500 / 1000 + 2000 = 1800.
    // The window origin is subtracted before scaling, the viewport origin added after it.
    POINT p{500, 400};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 7 + 100);
    EXPECT_EQ(p.y, 2000 - 200);
    // A zero extent would be a divisor in the mapping, so it must be refused.
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 10, nullptr));
    // A fixed mode ignores extents.
    SetMapMode(dc, MM_LOENGLISH);
    SIZE before, after;
    GetViewportExtEx(dc, &before);
    SetViewportExtEx(dc, 1, 1, nullptr);
    GetViewportExtEx(dc, &after);
    EXPECT_EQ(before.cx, after.cx);
    EXPECT_EQ(before.cy, after.cy);
    DeleteDC(dc);
}

TEST(Printing, DrawingOnAScreenBitmapGoesThroughTheMappingMode) {
    // 96 points per inch: one logical inch square in MM_LOENGLISH, drawn
    // upwards from the origin moved to the bottom, fills 96 x 96 whichever
    // call draws it.
    struct Case {
        const char* name;
        void (*draw)(HDC dc, HBRUSH black);
    };
    const Case cases[] = {
        {"FillRect",
         [](HDC dc, HBRUSH black) {
             // With y upwards, "bottom" 100 lies above "top" 0 on the bitmap, so the call has to
             // cope with a rectangle whose edges swap when mapped.
             const RECT inch{0, 0, 100, 100};
             FillRect(dc, &inch, black);
         }},
        {"PatBlt",
         [](HDC dc, HBRUSH black) {
             // PatBlt paints with the selected brush instead of taking one as an argument. The
             // loop puts the earlier brush back afterwards.
             SelectObject(dc, black);
             PatBlt(dc, 0, 0, 100, 100, PATCOPY);
         }},
        {"FillRgn",
         [](HDC dc, HBRUSH black) {
             // A region is created without a context and so carries bare numbers; FillRgn has to
             // read them as logical units.
             HRGN inch = CreateRectRgn(0, 0, 100, 100);
             FillRgn(dc, inch, black);
             DeleteObject(inch);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gditest::Canvas canvas(120, 120, false, 0x00FFFFFF);
        SetMapMode(canvas.dc, MM_LOENGLISH);
        // The device origin moves to the bottom edge of the 120 pixel high canvas; otherwise the
        // upward square would fall outside it.
        SetViewportOrgEx(canvas.dc, 0, 120, nullptr);
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        // White is selected so that a call which ignored its black brush argument would paint
        // white on white and leave no ink. It also yields the brush to restore.
        HGDIOBJ old = SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
        c.draw(canvas.dc, black);
        // The PatBlt case leaves the black brush selected, so it must be swapped out before
        // deletion.
        SelectObject(canvas.dc, old);
        DeleteObject(black);
        // Right and bottom are exclusive: 100 units of 0.01 inch are 96 pixels, covering x 0 to 95
        // and y 24 to 119.
        const RECT ink = canvas.ink(0x00FFFFFF);
        EXPECT_EQ(ink.left, 0);
        EXPECT_EQ(ink.top, 120 - 96);
        EXPECT_EQ(ink.right, 96);
        EXPECT_EQ(ink.bottom, 120);
    }
}

TEST(Printing, OnlyThePdfPrinterIsListedWithoutAPrintServer) {
    // An empty folder as the entire PATH hides any print commands installed on the test machine,
    // which could otherwise add queues to the list.
    testing_support::TempFolder noTools;
    testing_support::ScopedEnv path("PATH", noTools.path);
    for (DWORD level : {1u, 2u, 4u}) {
        SCOPED_TRACE(level);
        DWORD needed = 0, returned = 0;
        // The first call passes no buffer and only asks for the size. It must fail with ERANGE and
        // still fill in needed.
        EXPECT_FALSE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, level, nullptr, 0, &needed, &returned));
        EXPECT_EQ(GetLastError(), ERANGE);
        ASSERT_GT(needed, 0u);
        std::vector<BYTE> buffer(needed);
        // One byte short is still refused, and nothing is written.
        EXPECT_FALSE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, level, buffer.data(), needed - 1, &needed, &returned));
        ASSERT_TRUE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, level, buffer.data(), needed, &needed, &returned));
        ASSERT_EQ(returned, 1u);
        // Each level fills the buffer with a different structure, so the name has to be read
        // through the matching type.
        const char* name = level == 1   ? reinterpret_cast<PRINTER_INFO_1*>(buffer.data())->pName
                           : level == 2 ? reinterpret_cast<PRINTER_INFO_2*>(buffer.data())->pPrinterName
                                        : reinterpret_cast<PRINTER_INFO_4*>(buffer.data())->pPrinterName;
        EXPECT_STREQ(name, "Vantor PDF");
        if (level == 2) {
            const DEVMODE* m = reinterpret_cast<PRINTER_INFO_2*>(buffer.data())->pDevMode;
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->dmSize, sizeof(DEVMODE));
            // Compared with the locale's paper rather than a fixed one, so the test holds under
            // whatever locale it runs.
            EXPECT_EQ(m->dmPaperSize, LocalePaperSize());
        }
    }
    DWORD needed = 0;
    // A level other than those above is refused, and a null count pointer is accepted on that
    // path.
    EXPECT_FALSE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, nullptr));
    char name[64];
    // Too small on purpose: the refused call must store the room needed, ten characters and the
    // terminator, so 11.
    DWORD size = 3;
    EXPECT_FALSE(GetDefaultPrinter(name, &size));
    EXPECT_EQ(size, 11u);
    // The size is both input and output and now holds 11, so it is set back to the real capacity.
    size = sizeof name;
    ASSERT_TRUE(GetDefaultPrinter(name, &size));
    EXPECT_STREQ(name, "Vantor PDF");
}

TEST(Printing, LocalePicksThePaper) {
    const struct {
        const char* lang;
        short paper;
    } cases[] = {{"en_US.UTF-8", DMPAPER_LETTER},
                 {"en_CA.UTF-8", DMPAPER_LETTER},
                 {"de_DE.UTF-8", DMPAPER_A4},
                 {"en_GB.UTF-8", DMPAPER_A4},
                 {"C", DMPAPER_LETTER}};
    // Both outrank LANG in the usual locale order, so a value inherited from the machine would
    // hide the one set for each case.
    testing_support::ScopedEnv all("LC_ALL", nullptr), paperVar("LC_PAPER", nullptr);
    for (const auto& c : cases) {
        testing_support::ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(LocalePaperSize(), c.paper) << c.lang;
    }
}

TEST(Printing, BadSettingsAndOutOfOrderCallsAreRefused) {
    DEVMODE wrongSize = paper(DMPAPER_A4, DMORIENT_PORTRAIT);
    // dmSize tells the callee which layout it was given; a value four bytes short must be refused
    // by both entry points.
    wrongSize.dmSize = sizeof(DEVMODE) - 4;
    EXPECT_EQ(CreateDC("WINSPOOL", kPdfPrinterName, nullptr, &wrongSize), nullptr);
    EXPECT_EQ(DocumentProperties(nullptr, nullptr, kPdfPrinterName, nullptr, &wrongSize, DM_IN_BUFFER), -1);
    // A paper number the printer does not take fails when the context is created, not later when
    // printing starts.
    DEVMODE badPaper = paper(42, DMORIENT_PORTRAIT);
    EXPECT_EQ(CreateDC("WINSPOOL", kPdfPrinterName, nullptr, &badPaper), nullptr);
    EXPECT_EQ(CreateDC("WINSPOOL", "No Such Printer", nullptr, nullptr), nullptr);

    testing_support::TempFolder folder;
    HDC dc = printerDC(paper(DMPAPER_LETTER, DMORIENT_PORTRAIT));
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);

    // An output that cannot be written fails StartDoc with the reason kept
    // and leaves nothing behind.
    const std::string missing = folder.path + "/no/such/folder/out.pdf";
    DOCINFO info;
    info.lpszDocName = "Report";
    info.lpszOutput = missing.c_str();
    EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);
    EXPECT_EQ(GetLastError(), ENOENT);
    EXPECT_TRUE(filesIn(folder.path).empty());

    const std::string out = folder.path + "/out.pdf";
    info.lpszOutput = out.c_str();
    ASSERT_GT(StartDoc(dc, &info), 0);
    EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);  // one document at a time
    // Starting a page still works, which shows that the refused second StartDoc left the first
    // document running.
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);  // already inside a page
    EndPage(dc);
    // The output had been opened by then; the folder check at the end of the test relies on this
    // call removing it.
    AbortDoc(dc);
    DeleteDC(dc);

    // An information context answers capability queries but cannot print. The null DEVMODE selects
    // the default settings.
    HDC ic = CreateIC("WINSPOOL", kPdfPrinterName, nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    EXPECT_GT(GetDeviceCaps(ic, HORZRES), 0);
    EXPECT_EQ(StartDoc(ic, &info), SP_ERROR);
    DeleteDC(ic);
    EXPECT_TRUE(filesIn(folder.path).empty());
}

TEST(Printing, CancelledDocumentsLeaveNoFile) {
    struct Case {
        const char* name;
        int how;  // 0 AbortDoc, 1 the abort procedure, 2 DeleteDC mid-document
    };
    // Static because the abort procedure is a plain function pointer: its lambda can capture
    // nothing and can reach only static storage.
    static bool keepGoing;
    const Case cases[] = {{"AbortDoc", 0}, {"abort procedure", 1}, {"DeleteDC", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder folder;
        HDC dc = printerDC(paper(DMPAPER_LETTER, DMORIENT_PORTRAIT));
        const std::string out = folder.path + "/out.pdf";
        DOCINFO info;
        info.lpszOutput = out.c_str();
        // Set again for each case, since the abort procedure case leaves it false and the next one
        // needs its page to print.
        keepGoing = true;
        SetAbortProc(dc, [](HDC, int) -> BOOL { return keepGoing; });
        ASSERT_GT(StartDoc(dc, &info), 0);
        // One finished page of three, so the document has content but is still open when it is
        // cancelled.
        printPages(dc, 1, 1, 3);
        if (c.how == 0) {
            EXPECT_GT(AbortDoc(dc), 0);
            EXPECT_EQ(EndDoc(dc), SP_ERROR);
        } else if (c.how == 1) {
            keepGoing = false;
            // Opening the page still succeeds; the abort procedure's refusal is reported by
            // EndPage. The document is gone after that, so the next StartPage fails.
            ASSERT_GT(StartPage(dc), 0);
            EXPECT_EQ(EndPage(dc), SP_APPABORT);
            EXPECT_EQ(StartPage(dc), SP_ERROR);
        }
        // For the third case this is the only thing that ends the open document, so the folder is
        // checked after it.
        DeleteDC(dc);
        EXPECT_TRUE(filesIn(folder.path).empty());
    }
}

TEST(Printing, PagesReachThePdfAsText) {
    if (!testing_support::havePdfTools())
        GTEST_SKIP() << "pdfinfo and pdftotext are not installed";
    testing_support::TempFolder folder;
    HDC dc = printerDC(paper(DMPAPER_LETTER, DMORIENT_PORTRAIT));
    const std::string out = folder.path + "/three.pdf";
    DOCINFO info;
    info.lpszDocName = "Three pages";
    info.lpszOutput = out.c_str();
    ASSERT_GT(StartDoc(dc, &info), 0);
    printPages(dc, 1, 3, 3);
    // A picture goes in as an image.
    const std::uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = 2;
    bi.bmiHeader.biHeight = -2;
    bi.bmiHeader.biBitCount = 32;
    ASSERT_GT(StartPage(dc), 0);
    // The result counts source scan lines, so it is 2 although the picture covers 600 x 600 device
    // units.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 600, 600, 0, 0, 2, 2, pixels, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    // Asked before DeleteDC, because the path is looked up through the context.
    EXPECT_EQ(GetPrintOutput(dc), out);
    DeleteDC(dc);
    EXPECT_EQ(filesIn(folder.path), std::vector<std::string>{"three.pdf"});
    // Three text pages and the picture's page; the "of 3" in the text counts only the former.
    EXPECT_EQ(testing_support::pdfPageCount(out), 4);
    const std::string pdfInfo = testing_support::commandOutput("pdfinfo '" + out + "'");
    // PDF sizes are in points, 72 per inch: 8.5 * 72 = 612 and 11 * 72 = 792. The page is the
    // whole sheet, not the printable area.
    EXPECT_NE(pdfInfo.find("612 x 792 pts"), std::string::npos) << pdfInfo;  // Letter
    // Only page 2 is extracted, so finding no "Page 1" proves the pages were kept apart.
    const std::string second = testing_support::pdfText(out, 2, 2);
    EXPECT_NE(second.find("Page 2 of 3"), std::string::npos) << second;
    EXPECT_EQ(second.find("Page 1 of 3"), std::string::npos) << second;
    EXPECT_NE(testing_support::commandOutput("pdfimages -list '" + out + "'").find("image"), std::string::npos);
}

TEST(Printing, TextWithAnEscapementIsTurnedOnPaper) {
    if (!testing_support::havePdfTools())
        GTEST_SKIP() << "pdfinfo and pdftotext are not installed";
    // The word's box on the page (pdftotext's word boxes, y downwards): a
    // line turned by 90 degrees is taller than wide and rises from its
    // reference point, one turned by 270 falls from it; the unturned line's
    // top-left corner is the reference point.
    struct Box {
        double left, top, right, bottom;
    };
    // Prints one word in a document of its own and returns its box in points. It uses EXPECT
    // throughout because ASSERT cannot be used in a function that returns a value. The folder
    // lives until the lambda returns, so the PDF is still there when pdftotext reads it.
    auto printed = [](int escapement) {
        testing_support::TempFolder folder;
        HDC dc = printerDC(paper(DMPAPER_LETTER, DMORIENT_PORTRAIT));
        const std::string out = folder.path + "/turned.pdf";
        DOCINFO info;
        info.lpszDocName = "Turned";
        info.lpszOutput = out.c_str();
        EXPECT_GT(StartDoc(dc, &info), 0);
        EXPECT_GT(StartPage(dc), 0);
        LOGFONT lf{};
        lf.lfHeight = -100;
        // Angles are in tenths of a degree, counter-clockwise, so 900 is a quarter turn up and
        // 2700 a quarter turn down.
        lf.lfEscapement = lf.lfOrientation = escapement;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        HGDIOBJ old = SelectObject(dc, CreateFontIndirect(&lf));
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, 2000, 3000, "Sideways", 8);
        // The inner call restores the earlier font and returns the turned one, which is then free
        // to be deleted.
        DeleteObject(SelectObject(dc, old));
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        const std::string boxes = testing_support::commandOutput("pdftotext -bbox '" + out + "' -");
        std::smatch m;
        // If the word is not found the box stays zero, and the failure is recorded with the tool's
        // full output.
        Box box{0, 0, 0, 0};
        if (std::regex_search(boxes, m,
                              std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                         "yMax=\"([0-9.]+)\">Sideways<")))
            box = Box{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
        else
            ADD_FAILURE() << escapement << ": " << boxes;
        return box;
    };
    const Box flat = printed(0), up = printed(900), down = printed(2700);
    EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top);
    EXPECT_GT(up.bottom - up.top, up.right - up.left);
    EXPECT_GT(down.bottom - down.top, down.right - down.left);
    // Rising: above the reference point, the text's top towards the left.
    EXPECT_LT(up.bottom, flat.top + 2);
    // The reference point is the line's top-left corner, so with its top facing left the body of
    // the text extends to the right. The 2 points of slack allow for the difference between word
    // boxes and the exact point.
    EXPECT_GT(up.left, flat.left - 2);
    // Falling: below it, the text's top towards the right.
    EXPECT_GT(down.top, flat.top - 2);
    // Turned the other way, the body extends to the left, so the right edge stays near the
    // reference point.
    EXPECT_LT(down.right, flat.left + 2);
}

TEST(Printing, TheSpoolFolderNeverOverwritesAFile) {
    testing_support::TempFolder folder;
    // With no lpszOutput in the DOCINFO below, the file goes into this folder under the document's
    // name.
    testing_support::ScopedEnv spool("VANTOR_PRINT_DIR", folder.path);
    {
        std::FILE* f = std::fopen((folder.path + "/Notes.pdf").c_str(), "w");
        std::fputs("keep", f);
        std::fclose(f);
    }
    HDC dc = printerDC(paper(DMPAPER_A4, DMORIENT_PORTRAIT));
    DOCINFO info;
    info.lpszDocName = "Notes";
    ASSERT_GT(StartDoc(dc, &info), 0);
    printPages(dc, 1, 1, 1);
    ASSERT_GT(EndDoc(dc), 0);
    // "Notes.pdf" is taken, so the next free name gets a number, starting at 2.
    EXPECT_EQ(GetPrintOutput(dc), folder.path + "/Notes (2).pdf");
    DeleteDC(dc);
    std::FILE* f = std::fopen((folder.path + "/Notes.pdf").c_str(), "r");
    // Zero-filled, and at most 7 of its 8 bytes are read, so it stays a terminated string. A count
    // of exactly 4 shows that nothing was appended either.
    char kept[8] = {};
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(kept, 1, 7, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(kept, "keep");
}

TEST(Printing, PrintQueuesJoinWhenAPrintServerAnswers) {
    // A print server's commands: lpstat lists two queues, lp keeps what it
    // is given.
    testing_support::TempFolder folder;
    const std::string bin = folder.path + "/bin", tmp = folder.path + "/tmp";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(tmp);
    auto script = [&](const char* name, const std::string& body) {
        const std::string file = bin + "/" + name;
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fputs(("#!/bin/sh\n" + body).c_str(), f);
        std::fclose(f);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    };
    script("lpstat", "printf 'Office\\nLab\\n'\n");
    // Saves its arguments, then loops over them so that the last one, the file to print, remains
    // in the variable. It copies that file because the original is expected to be removed.
    script("lp", "echo \"$@\" > '" + folder.path + "/lp-args'\nfor a; do last=$a; done\ncp \"$last\" '" + folder.path +
                     "/sent.pdf'\n");
    // The scripts' folder comes first so they win over installed commands; the system folders stay
    // because the lp script needs cp. TMPDIR gets an empty folder of its own, so leftovers can be
    // seen.
    testing_support::ScopedEnv path("PATH", bin + ":/usr/bin:/bin"), tmpdir("TMPDIR", tmp);

    DWORD needed = 0, returned = 0;
    // Fails for lack of a buffer, as intended: only the size in needed is used.
    EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 3u);
    const auto* info = reinterpret_cast<PRINTER_INFO_4*>(buffer.data());
    // The built-in printer comes first, then the queues in the order lpstat printed them. It also
    // stays the default when queues exist.
    EXPECT_STREQ(info[0].pPrinterName, "Vantor PDF");
    EXPECT_STREQ(info[1].pPrinterName, "Office");
    EXPECT_STREQ(info[2].pPrinterName, "Lab");
    char name[64];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetDefaultPrinter(name, &size));
    EXPECT_STREQ(name, "Vantor PDF");

    DEVMODE m = paper(DMPAPER_A4, DMORIENT_PORTRAIT);
    m.dmCopies = 2;
    // Called directly because this context names another printer and so does not come from
    // printerDC().
    gditest::useFixtureFonts();
    HDC dc = CreateDC("WINSPOOL", "Office", nullptr, &m);
    ASSERT_NE(dc, nullptr);
    DOCINFO doc;
    doc.lpszDocName = "Minutes";
    ASSERT_GT(StartDoc(dc, &doc), 0);
    printPages(dc, 1, 1, 1);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::FILE* f = std::fopen((folder.path + "/lp-args").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char args[256] = {};
    std::fread(args, 1, sizeof args - 1, f);
    std::fclose(f);
    // Position 0 anchors the match at the start, and the varying file path after it is left out.
    // The "--" ends the options, so a path cannot be taken for one.
    EXPECT_EQ(std::string(args).find("-d Office -n 2 -t Minutes --"), 0u) << args;
    // Checked straight after the job, so lp must have finished its copy by the time EndDoc and
    // DeleteDC have returned.
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/sent.pdf"));
    // The file handed over is gone from the temporary folder.
    EXPECT_TRUE(filesIn(tmp).empty());
    // One page although two copies were asked for: the copies are left to lp through -n and not
    // repeated in the file.
    if (testing_support::havePdfTools())
        EXPECT_EQ(testing_support::pdfPageCount(folder.path + "/sent.pdf"), 1);
}
