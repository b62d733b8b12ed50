// Times the drawing layer on a 1280 x 1024 buffer: fills, blits, lines and
// text, so painters can be held to a budget. Prints one line per case,
//   gdi case=NAME ms=MEDIAN [floor=NAME floor_ms=MEDIAN ratio=R]
// where the blits are timed beside their floor (a plain loop over the same
// words, or pixman's composite for scaling and blending), alternating runs,
// and ratio is ours / floor. The case "dialog" builds a 40-control dialog
// template, makes and shows the dialog on a headless screen, paints it and
// destroys it. The case "scroll thumb" drags the thumb of a 10,000-row
// list box through 60 pointer moves (each repaints the list and its bar):
// under 1000 ms is 60 steps a second or better. "gdibench listview" runs
// only the list view's cases (ListViewCases.h); "gdibench filedialog" only
// the file dialog's (FileDialogCases.h).
//
// "gdibench print" instead prints 100 pages of 60 text lines each to a PDF
// file in a temporary folder with the Vantor PDF printer, then draws page
// 50 alone at screen scale through a preview DC:
//   print case=pdf_100_pages ms=MS pages=100 bytes=FILE_SIZE peak_rss_kb=KB
//   print case=preview_page_50 ms=MS
// (peak_rss_kb is the whole process's high-water mark).
//
//   gdibench [--runs N] [--fonts fonts.conf] [listview | filedialog]
//   gdibench print [--fonts fonts.conf]
//   gdibench --help | --version
#include "BenchHost.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "platform/win/HelpAndVersion.h"
#include "BenchHarness.h"
#include "FileDialogCases.h"
#include "ListViewCases.h"

#include <pixman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

using bench::medianMs;

constexpr int width = 1280;
constexpr int height = 1024;

// Forty controls in ten rows of edits, check boxes, lists and buttons.
DialogTemplateWriter fortyControls() {
    DialogTemplateWriter t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 0, 0, 320, 240, "Forty");
    for (int i = 0; i < 40; ++i) {
        // Four columns, 78 units apart, and ten rows, 23 apart: control 5 sits at (83, 28), and
        // the last, 39, at (239, 212), still inside the 320 x 240 dialog. The ids run from 100 to
        // 139.
        const int x = 5 + (i % 4) * 78;
        const int y = 5 + (i / 4) * 23;
        const WORD id = static_cast<WORD>(100 + i);
        switch (i % 4) {
        case 0: t.control("EDIT", "text", id, WS_VISIBLE | WS_TABSTOP | WS_BORDER, x, y, 70, 12); break;
        case 1: t.control("BUTTON", "&Check", id, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, x, y, 70, 10); break;
        case 2: t.control("LISTBOX", "", id, WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL, x, y, 70, 20); break;
        default: t.control("BUTTON", "Button", id, WS_VISIBLE | WS_TABSTOP, x, y, 70, 14); break;
        }
    }
    return t;
}

// TRUE for WM_INITDIALOG lets the dialog manager place the focus; FALSE leaves all other messages
// to its default handling.
INT_PTR benchDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Makes a 32-bit bitmap and passes its pixel memory back through bits. That memory belongs to the
// bitmap and is gone once the bitmap is deleted.
HBITMAP makeDib(void** bits) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, so pixel (x, y) is word y * width + x, the same
    // layout as the floors' buffers.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// One page of the print case: 60 numbered lines of text in 10-point type.
void printBenchPage(HDC dc, int page) {
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    // 62 parts for 60 lines leave a margin above and below. On a page 792 units high a line takes
    // 12, and the last one starts at 720. All measures come from dc, so the same code serves the
    // printer and the preview.
    const int lineHeight = GetDeviceCaps(dc, VERTRES) / 62;
    for (int line = 0; line < 60; ++line) {
        const std::string text = "Page " + std::to_string(page) + ", line " + std::to_string(line + 1) +
                                 ": the quick brown fox jumps over the lazy dog.";
        TextOut(dc, dpi / 2, lineHeight * (line + 1), text.c_str(), int(text.size()));
    }
}

int runPrintBench() {
    // A writable array, because mkdtemp puts the real name into it.
    char folder[] = "/tmp/gdibench_print_XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("gdibench print");
        return 1;
    }
    const std::string file = std::string(folder) + "/bench.pdf";
    HDC printer = CreateDC("WINSPOOL", kPdfPrinterName, nullptr, nullptr);
    LOGFONT lf;
    // A negative height asks for the size of the characters without the extra leading. A point is
    // 1/72 inch, so 10 points at 600 dots per inch give -83.
    lf.lfHeight = -(10 * GetDeviceCaps(printer, LOGPIXELSY) / 72);
    std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(printer, font);
    DOCINFO doc;
    doc.lpszDocName = "gdibench";
    doc.lpszOutput = file.c_str();
    int status = 0;
    // Runs once, and the lambda reports failure through status since it returns nothing. EndDoc is
    // inside, so finishing the document counts towards the time.
    const double printMs = medianMs(1, [&] {
        if (StartDoc(printer, &doc) <= 0) {
            status = 1;
            return;
        }
        for (int page = 1; page <= 100; ++page) {
            StartPage(printer);
            printBenchPage(printer, page);
            EndPage(printer);
        }
        if (EndDoc(printer) <= 0)
            status = 1;
    });
    // Zeroed, so that the size reads 0 if stat fails.
    struct stat st {};
    stat(file.c_str(), &st);
    struct rusage usage {};
    // Taken before the preview is drawn, so that the preview's memory does not count in the
    // printing case's peak.
    getrusage(RUSAGE_SELF, &usage);
    if (status == 0)
        std::printf("print case=pdf_100_pages ms=%.3f pages=100 bytes=%lld peak_rss_kb=%ld\n", printMs,
                    static_cast<long long>(st.st_size), usage.ru_maxrss);

    // Page 50 on a screen sheet, as print preview draws it: no other page.
    const int sheetWidth = 612, sheetHeight = 792;
    BITMAPINFO info;
    info.bmiHeader.biWidth = sheetWidth;
    info.bmiHeader.biHeight = -sheetHeight;
    info.bmiHeader.biBitCount = 32;
    HBITMAP sheet = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HDC canvas = CreateCompatibleDC(nullptr);
    SelectObject(canvas, sheet);
    const double previewMs = medianMs(1, [&] {
        // Making and deleting the preview DC is part of the measured time. The font was sized for
        // the printer's resolution and is selected unchanged, while the sheet width and the
        // printer's physical width give the scale.
        HDC preview = CreatePreviewDC(printer, canvas, sheetWidth, GetDeviceCaps(printer, PHYSICALWIDTH), POINT{8, 8});
        SelectObject(preview, font);
        printBenchPage(preview, 50);
        DeleteDC(preview);
    });
    std::printf("print case=preview_page_50 ms=%.3f\n", previewMs);
    // The DCs go before the bitmap and the font, because GDI objects should not be deleted while
    // they are selected into a DC.
    DeleteDC(canvas);
    DeleteObject(sheet);
    DeleteDC(printer);
    DeleteObject(font);
    // The file has to go first, as rmdir removes only an empty folder.
    unlink(file.c_str());
    rmdir(folder);
    // Reported after the cleanup, so a failed print leaves no folder behind; the preview is timed
    // in either case.
    if (status)
        std::fputs("gdibench print: the document could not be written\n", stderr);
    return status;
}

}  // namespace

const char kUsage[] = "usage: gdibench [--runs N] [--fonts fonts.conf] [listview | filedialog]\n"
                      "       gdibench print [--fonts fonts.conf]\n"
                      "       gdibench --help | --version\n"
                      "Times fills, blits, lines and text of the drawing layer on a 1280 x 1024 buffer;\n"
                      "with print, 100 text pages printed to PDF and one page drawn for preview.\n";

namespace {

// The cases of one run and their median times, printed together at the end.
class Timings {
public:
    explicit Timings(int runs) : m_runs(runs) {}

    // Times body without a floor: one uncounted call, then the median of m_runs calls. The empty
    // floor name stored here is what makes print() use the short form of the line.
    void run(const char* name, const std::function<void()>& body) {
        body();  // warm: fonts, caches
        m_results.push_back(Result{name, medianMs(m_runs, body), "", 0});
    }

    // Ours and the floor alternate, so that both see the same machine.
    void runBeside(const char* name, const std::function<void()>& body, const char* floorName,
                   const std::function<void()>& floor) {
        // One uncounted call of each side, so that neither pays for first-time work in its first
        // sample.
        body();
        floor();
        std::vector<double> ours, theirs;
        for (int i = 0; i < m_runs; ++i) {
            // medianMs with one run is a single timing; the median over all samples is taken
            // below, once per side.
            ours.push_back(medianMs(1, body));
            theirs.push_back(medianMs(1, floor));
        }
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        // The middle of the sorted samples: index 10 of 21. For an even count it is the upper of
        // the two middle ones, index 2 of 4.
        m_results.push_back(Result{name, ours[ours.size() / 2], floorName, theirs[theirs.size() / 2]});
    }

    void print() const {
        for (const Result& r : m_results) {
            std::string name;
            // Blanks separate the fields of the output line, so those inside a name become
            // underscores: "LineTo 10000 lines of 100 px" prints as LineTo_10000_lines_of_100_px.
            for (char c : r.name)
                name += c == ' ' ? '_' : c;
            if (r.floor.empty()) {
                std::printf("gdi case=%s ms=%.3f\n", name.c_str(), r.ms);
            } else {
                std::string floorName;
                for (char c : r.floor)
                    floorName += c == ' ' ? '_' : c;
                // A ratio of 1.50 means that the drawing layer took half as long again as the
                // floor, for example 3 ms against 2 ms.
                std::printf("gdi case=%s ms=%.3f floor=%s floor_ms=%.3f ratio=%.2f\n", name.c_str(), r.ms,
                            floorName.c_str(), r.floorMs, r.ms / r.floorMs);
            }
        }
    }

private:
    // One line of output. An empty floor means that the case has nothing to compare with, and
    // floorMs is then unused.
    struct Result {
        std::string name;
        double ms;
        std::string floor;
        double floorMs;
    };
    int m_runs;
    std::vector<Result> m_results;
};

// The buffer the drawing cases draw on, a source buffer of noise, and the
// font and brush they draw with.
struct Canvas {
    // Each bitmap is selected into its DC as soon as both exist, as drawing on a memory DC goes to
    // the selected bitmap.
    Canvas() {
        target = makeDib(&bits);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, target);
        source = makeDib(&srcBits);
        src = CreateCompatibleDC(nullptr);
        SelectObject(src, source);
        auto* sp = static_cast<std::uint32_t*>(srcBits);
        // The multiplication wraps and scatters the bits. The top bit is forced on, so alpha is at
        // least 128 and no source pixel is fully transparent: pixel 0 becomes 0x80000000, and
        // pixel 1 is 0x9E3779B1.
        for (int i = 0; i < width * height; ++i)
            sp[i] = std::uint32_t(i * 2654435761u) | 0x80000000u;

        LOGFONT lf;
        lf.lfHeight = -11;
        std::strncpy(lf.lfFaceName, "Tahoma", LF_FACESIZE - 1);
        font = CreateFontIndirect(&lf);
        SelectObject(dc, font);
        // Text is drawn without filling its background, so the text cases measure the glyphs and
        // not a fill.
        SetBkMode(dc, TRANSPARENT);
        brush = CreateSolidBrush(RGB(212, 208, 200));
    }
    // The DCs are deleted first, which releases the bitmaps and the font selected into them.
    ~Canvas() {
        DeleteDC(src);
        DeleteDC(dc);
        DeleteObject(source);
        DeleteObject(target);
        DeleteObject(font);
        DeleteObject(brush);
    }
    // A copy would delete the same handles a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // bits and srcBits point into target and source and are not freed on their own.
    void* bits = nullptr;
    HBITMAP target = nullptr;
    HDC dc = nullptr;
    void* srcBits = nullptr;
    HBITMAP source = nullptr;
    HDC src = nullptr;
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    const RECT all{0, 0, width, height};
};

// The floors work on buffers of their own.
struct Floors {
    // Copies the canvas's noise, so that ours and the floor read the same source pixels. The
    // canvas must therefore be fully built before this runs.
    explicit Floors(const Canvas& canvas)
        : plain(std::size_t(width) * height),
          plainSource(static_cast<const std::uint32_t*>(canvas.srcBits),
                      static_cast<const std::uint32_t*>(canvas.srcBits) + std::size_t(width) * height) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < width; ++x)
                halftoneRows[y].push_back(((x + y) & 1) ? 0x00FFFFFFu : 0u);
        // The pixman images use the vectors' memory and do not copy it, so plain and plainSource
        // must not be resized while the images live.
        pixTarget = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, plain.data(), width * 4);
        pixSource = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, plainSource.data(), width * 4);
        // pixman's transform leads from target to source, so a factor of 0.5 doubles the picture:
        // target column 1000 reads source column 500.
        pixman_transform_init_scale(&half, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    }
    ~Floors() {
        // The images are released here, before the vectors they point into are destroyed with the
        // other members.
        pixman_image_unref(pixSource);
        pixman_image_unref(pixTarget);
    }
    Floors(const Floors&) = delete;
    Floors& operator=(const Floors&) = delete;

    std::vector<std::uint32_t> plain, plainSource;
    // The floor of a patterned fill reads its pattern as whole rows.
    std::vector<std::uint32_t> halftoneRows[8];
    pixman_image_t* pixTarget = nullptr;
    pixman_image_t* pixSource = nullptr;
    pixman_transform_t half;
};

void timeFillsAndLines(Timings& t, Canvas& c, Floors& f) {
    HDC dc = c.dc;
    t.run("FillRect 1280x1024 solid", [&] { FillRect(dc, &c.all, c.brush); });
    t.runBeside(
        "PatBlt 1280x1024 PATINVERT halftone",
        [&] {
            // PatBlt paints with the DC's selected brush, so the halftone brush is selected here.
            // It stays selected afterwards; the FillRect cases pass their own brush and do not
            // depend on it.
            SelectObject(dc, GetHalftoneBrush());
            PatBlt(dc, 0, 0, width, height, PATINVERT);
        },
        "xor loop",
        [&] {
            for (int y = 0; y < height; ++y) {
                std::uint32_t* row = &f.plain[std::size_t(y) * width];
                // The pattern repeats every 8 rows, so the low three bits of y pick the row.
                const std::uint32_t* pat = f.halftoneRows[y & 7].data();
                for (int x = 0; x < width; ++x)
                    row[x] ^= pat[x];
            }
        });
    t.run("FillRect 10000 rects 20x20", [&] {
        for (int i = 0; i < 10000; ++i) {
            // Scatters the rectangles in a fixed way and keeps them inside the buffer: i = 40
            // gives 1480 % 1260 = 220 and 2120 % 1004 = 112.
            const RECT r{(i * 37) % (width - 20), (i * 53) % (height - 20), 0, 0};
            const RECT rr{r.left, r.top, r.left + 20, r.top + 20};
            FillRect(dc, &rr, c.brush);
        }
    });
    t.run("LineTo 10000 lines of 100 px", [&] {
        for (int i = 0; i < 10000; ++i) {
            const int x = (i * 37) % (width - 100), y = (i * 53) % (height - 100);
            MoveToEx(dc, x, y, nullptr);
            // The drop runs from 0 to 99 rows, so the slopes go from level to almost 45 degrees.
            // The start leaves 100 pixels free to the right and below, which keeps the whole line
            // in the buffer.
            LineTo(dc, x + 100, y + (i % 100));
        }
    });
}

void timeBlits(Timings& t, Canvas& c, Floors& f) {
    HDC dc = c.dc;
    HDC src = c.src;
    t.runBeside(
        "BitBlt 1280x1024 SRCCOPY", [&] { BitBlt(dc, 0, 0, width, height, src, 0, 0, SRCCOPY); }, "memcpy",
        [&] { std::memcpy(f.plain.data(), f.plainSource.data(), f.plain.size() * 4); });
    t.runBeside(
        "BitBlt 1280x1024 SRCINVERT", [&] { BitBlt(dc, 0, 0, width, height, src, 0, 0, SRCINVERT); }, "xor-copy loop",
        [&] {
            for (std::size_t i = 0; i < f.plain.size(); ++i)
                f.plain[i] ^= f.plainSource[i];
        });
    t.runBeside(
        "StretchBlt 640x512 -> 1280x1024", [&] { StretchBlt(dc, 0, 0, width, height, src, 0, 0, 640, 512, SRCCOPY); },
        "pixman nearest",
        [&] {
            // Setting the scale is part of the floor's time. It is taken off again after the
            // composite because the same image feeds the "pixman over" floor, which needs it at
            // its own size.
            pixman_image_set_transform(f.pixSource, &f.half);
            pixman_image_set_filter(f.pixSource, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_composite32(PIXMAN_OP_SRC, f.pixSource, nullptr, f.pixTarget, 0, 0, 0, 0, 0, 0, width, height);
            pixman_image_set_transform(f.pixSource, nullptr);
        });
    BLENDFUNCTION bf;
    // Makes the blend use the alpha stored in each source pixel, as the floor's OVER operator
    // does.
    bf.AlphaFormat = AC_SRC_ALPHA;
    t.runBeside(
        "AlphaBlend 1280x1024 per-pixel", [&] { AlphaBlend(dc, 0, 0, width, height, src, 0, 0, width, height, bf); },
        "pixman over",
        [&] {
            pixman_image_composite32(PIXMAN_OP_OVER, f.pixSource, nullptr, f.pixTarget, 0, 0, 0, 0, 0, 0, width,
                                     height);
        });
    t.run("AlphaBlend 2000 icons 16x16", [&] {
        // Every icon is the top left 16 x 16 pixels of the noise; the targets are spread as in the
        // rectangle case and stay inside the buffer.
        for (int i = 0; i < 2000; ++i)
            AlphaBlend(dc, (i * 37) % (width - 16), (i * 53) % (height - 16), 16, 16, src, 0, 0, 16, 16, bf);
    });
}

void timeText(Timings& t, Canvas& c) {
    HDC dc = c.dc;
    t.run("DrawText 2000 captions (single line, ellipsis)", [&] {
        for (int i = 0; i < 2000; ++i) {
            RECT r{(i * 37) % (width - 120), (i * 53) % (height - 16), 0, 0};
            r.right = r.left + 120;
            r.bottom = r.top + 16;
            // A length of -1 means that the text ends at its null. The 120-pixel box sets the
            // width at which the ellipsis would cut the caption.
            DrawText(dc, "New Horizontal Tab Group", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
    });
    t.run("DrawText 500 word-wrapped paragraphs", [&] {
        for (int i = 0; i < 500; ++i) {
            RECT r{(i * 37) % (width - 200), (i * 53) % (height - 60), 0, 0};
            r.right = r.left + 200;
            r.bottom = r.top + 60;
            // DT_NOPREFIX is not given, so the & is handled as a mnemonic mark: it is not drawn,
            // and the J gets an underline.
            DrawText(dc, "Parts join when their surfaces touch and the &Join option is on.", -1, &r, DT_WORDBREAK);
        }
    });
    t.run("GetTextExtentPoint32 10000 strings", [&] {
        SIZE s;
        // Measures without drawing; 10 is the length of "Properties".
        for (int i = 0; i < 10000; ++i)
            GetTextExtentPoint32(dc, "Properties", 10, &s);
    });
}

// The cases of windows on a headless screen: the dialog, the list box's
// thumb drag and the list view's cases.
void timeWindows(Timings& t) {
    // Declared first, so that it exists before any window is made and is still there when the last
    // one is destroyed.
    uitest::Screen screen;
    // The template names its controls by class, so the classes must be registered before a dialog
    // is made from it.
    RegisterControlClasses();
    t.run("dialog", [&] {
        // Writing the template is inside the body, so its cost is part of the case.
        const DialogTemplateWriter dialogTemplate = fortyControls();
        HWND dialog = createDialogFromBytes(nullptr, dialogTemplate.bytes().data(), dialogTemplate.size(), nullptr,
                                            benchDialogProc, 0);
        // Paints at once; without it the dialog would be destroyed before its paint message came
        // up.
        UpdateWindow(dialog);
        DestroyWindow(dialog);
    });

    HWND host =
        CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 420, nullptr, nullptr, nullptr, nullptr);
    HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0, 0, 300,
                               420, host, nullptr, nullptr, nullptr);
    for (int i = 0; i < 10000; ++i)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("row " + std::to_string(i)).c_str()));
    UpdateWindow(list);
    RECT bar;
    GetWindowRect(list, &bar);
    // The middle of the vertical scroll bar at the list's right edge, in screen coordinates as the
    // pointer moves need.
    const int x = bar.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int top = bar.top + GetSystemMetrics(SM_CYVSCROLL) + 3;  // on the thumb at row 0
    t.run("scroll thumb", [&] {
        // The run before left the thumb at the end of its drag. Without going back to row 0 the
        // press at top would miss it.
        SendMessage(list, LB_SETTOPINDEX, 0, 0);
        UpdateWindow(list);
        screen.script().moveTo(POINT{x, top}).down();
        for (int step = 1; step <= 60; ++step)
            screen.script().moveTo(POINT{x, top + step * 6});
        screen.script().up();
        screen.run();
    });
    DestroyWindow(host);
    // These cases come last on this screen because they switch off its message observer and do not
    // put it back.
    runListViewCases([&](const char* name, const std::function<void()>& body) { t.run(name, body); });
}

int runFileDialogOnly(int runs) {
    uitest::Screen screen;
    RegisterControlClasses();
    // Results are printed as they come and not collected, since there is just the one case. Its
    // name has no blanks, so it goes out unchanged.
    const bool made = runFileDialogCases([&](const char* name, const std::function<void()>& body) {
        body();  // warm
        std::printf("gdi case=%s ms=%.3f\n", name, medianMs(runs, body));
    });
    if (!made) {
        std::fputs("gdibench: the folder of files could not be made\n", stderr);
        return 1;
    }
    return 0;
}

// Needs no RegisterControlClasses here, as runListViewCases calls it itself. The screen still has
// to be made first and outlive the cases.
int runListViewOnly(int runs) {
    uitest::Screen screen;
    runListViewCases([&](const char* name, const std::function<void()>& body) {
        body();  // warm
        std::string shown = name;
        std::replace(shown.begin(), shown.end(), ' ', '_');
        std::printf("gdi case=%s ms=%.3f\n", shown.c_str(), medianMs(runs, body));
    });
    return 0;
}

int runAll(int runs) {
    Canvas canvas;
    // Floors copies the canvas's source pixels, so the canvas comes first.
    Floors floors(canvas);
    Timings timings(runs);
    timeFillsAndLines(timings, canvas, floors);
    timeBlits(timings, canvas, floors);
    timeText(timings, canvas);
    timeWindows(timings);
    // Printed after the last case, so that no output is written between measurements.
    timings.print();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = win::answerHelpOrVersion(argc, argv, "gdibench", kUsage, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    // An odd count, so the median is one true middle sample.
    int runs = 21;
    bool listViewOnly = false;
    bool fileDialogOnly = false;
    // "print" counts only as the first argument, and the options are then read from the second on.
    const bool print = argc > 1 && std::strcmp(argv[1], "print") == 0;
    for (int i = print ? 2 : 1; i < argc; ++i) {
        // Printing has a fixed number of runs, so --runs after print falls through to the usage
        // message and status 2; so does a --runs with no value after it.
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc && !print) {
            if (!bench::parseRuns(argv[++i], 10000, &runs)) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--fonts") == 0 && i + 1 < argc) {
            // fontconfig reads this variable when it loads its configuration, so it is set before
            // any font is made. The final 1 replaces a value already in the environment.
            setenv("FONTCONFIG_FILE", argv[++i], 1);
        } else if (std::strcmp(argv[i], "listview") == 0) {
            listViewOnly = true;
        } else if (std::strcmp(argv[i], "filedialog") == 0) {
            fileDialogOnly = true;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Printed once before the results in every mode, so that the figures stay with the machine
    // they came from.
    std::printf("%s\n", bench::hostLine().c_str());
    if (print)
        return runPrintBench();
    // When both names are given, filedialog is tested first and listview is not run.
    if (fileDialogOnly)
        return runFileDialogOnly(runs);
    if (listViewOnly)
        return runListViewOnly(runs);
    return runAll(runs);
}
