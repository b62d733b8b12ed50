// The image editor's copy, paste and import: a plain picture stays
// ordinary with its button-face pixels transparent, a picture copied from
// an alpha image keeps its alpha, files of the known kinds load into a new
// undoable state and anything else changes nothing.
#include "toolkit/customize/editor/ImageEditorDlg.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/uitest/Screen.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "support/ClipboardPictures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

struct TransferEditor {
    // Declared first so that it exists before the dialog is built and is destroyed after it.
    uitest::Screen screen;
    CSTKImageEditorDlg dialog;
    CSTKImageEditorPicture& picture = dialog.GetPicture();
};

using testing_support::oneRowDib;
using testing_support::putLittle32;

// ASSERT_TRUE needs a function returning void. A failure here leaves this helper only; the calling
// test runs on to its own assertions.
void transferOwn(const std::vector<std::pair<UINT, std::vector<std::uint8_t>>>& blocks) {
    ASSERT_TRUE(testing_support::ownClipboard(blocks));
}

// The system colour has red in its low byte, while the DIB helper is given 0xRRGGBB, so red and
// blue change places: 0xC8D0D4 becomes 0xD4D0C8.
std::uint32_t transferFace() {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
}

}  // namespace

TEST(ImageEditorTransfer, PastedPicturesKeepTheirKind) {
    // Registering a name that is already registered returns the same number, so the test and the
    // editor can meet on a format by its name alone.
    const UINT marker = RegisterClipboardFormat("Alpha Bitmap Image");
    const UINT dib32 = RegisterClipboardFormat("XDIB32 pixels");
    struct Case {
        const char* what;
        std::vector<std::pair<UINT, std::vector<std::uint8_t>>> clipboard;
        // Whether the pasted image must be an alpha image. The two 32-bit rows carry an extra
        // one-byte block under a registered name next to the picture; the plain row has no such
        // block.
        bool alpha;
        COLORREF first, second;  // the first two pixels of the top row
        // Compared only when the row expects an alpha image.
        int secondAlpha;
    } cases[] = {
        {"plain", {{CF_DIB, oneRowDib(2, 24, {transferFace(), 0xFF0000u})}}, false, kEditorKeyColor, 0x0000FF, 255},
        {"marked",
         {{CF_DIB, oneRowDib(2, 32, {0xFF00FF00u, 0x80FF0000u})}, {marker, {0}}},
         true,
         0x00FF00,
         0x0000FF,
         128},
        {"DIB32 name",
         {{CF_DIB, oneRowDib(2, 32, {0xFF00FF00u, 0x40FF0000u})}, {dib32, {0}}},
         true,
         0x00FF00,
         0x0000FF,
         0x40},
    };
    for (const Case& c : cases) {
        TransferEditor e;
        // The clipboard is filled after the editor exists and before the paste reads it; each row
        // gets a fresh editor, so its undo count starts at 0.
        transferOwn(c.clipboard);
        ASSERT_TRUE(e.dialog.RunCommand(kEditorPaste)) << c.what;
        const auto& state = e.picture.GetCurrent();
        ASSERT_NE(state, nullptr) << c.what;
        // The pasted picture is 2 x 1, yet the image keeps its 16 columns: the picture is laid at
        // the top left and does not resize the editor.
        EXPECT_EQ(state->Width(), 16) << c.what << ": the editor's size";
        EXPECT_EQ(state->IsAlpha() != 0, c.alpha) << c.what;
        // Cell colours are COLORREFs and the DIB pixels are ARGB, so 0x80FF0000 is expected as
        // 0x0000FF here and its alpha is checked apart.
        EXPECT_EQ(e.picture.CellColor(0, 0), c.first) << c.what;
        EXPECT_EQ(e.picture.CellColor(1, 0), c.second) << c.what;
        if (c.alpha)
            EXPECT_EQ(state->GetAlpha(1, 0), c.secondAlpha) << c.what;
        EXPECT_EQ(e.picture.CellColor(5, 5), kEditorKeyColor) << c.what << ": uncovered pixels are transparent";
        EXPECT_EQ(e.picture.GetUndoCount(), 1) << c.what;
    }
}

TEST(ImageEditorTransfer, CopyThenPasteGivesTheSameImage) {
    for (bool alpha : {false, true}) {
        TransferEditor e;
        auto state = std::make_shared<CSTKImageEditorPicture::CAlphaBitmap>(16, 16, alpha ? TRUE : FALSE);
        state->Clear();
        // A partial alpha of 100 tells a kept alpha channel from one that is dropped or forced to
        // opaque. The plain image takes 255.
        state->SetPixel(3, 2, 0x00FF00, alpha ? 100 : 255);
        // The far corner shows that the full width and height make the trip, and three different
        // colour bytes would reveal swapped channels.
        state->SetPixel(15, 15, 0x123456, 255);
        e.dialog.LoadImage(state);
        ASSERT_TRUE(e.dialog.CopyImage());
        // Empties the image between copy and paste, so the pixels checked below can only have come
        // from the clipboard.
        e.dialog.RunCommand(kEditorClear);
        ASSERT_TRUE(e.dialog.PasteImage());
        const auto& pasted = e.picture.GetCurrent();
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->IsAlpha() != 0, alpha);
        EXPECT_EQ(e.picture.CellColor(3, 2), 0x00FF00u);
        EXPECT_EQ(e.picture.CellColor(15, 15), 0x123456u);
        // A cell that was never set must come back transparent, not as the solid background it may
        // have been copied with.
        EXPECT_EQ(e.picture.CellColor(0, 0), kEditorKeyColor);
        if (alpha)
            EXPECT_EQ(pasted->GetAlpha(3, 2), 100);
    }
}

TEST(ImageEditorTransfer, ImportLoadsKnownKindsAndRefusesTheRest) {
    testing_support::TempFolder folder;
    // A 2 x 1 24-bit bitmap file: red, then blue.
    std::vector<std::uint8_t> dib = oneRowDib(2, 24, {0xFF0000u, 0x0000FFu});
    std::vector<std::uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    putLittle32(file, 2, static_cast<std::uint32_t>(14 + dib.size()));
    // The offset of the pixels: 14 bytes of file header and 40 of info header, with no colour
    // table at 24 bits.
    putLittle32(file, 10, 14 + 40);
    file.insert(file.end(), dib.begin(), dib.end());
    // The upper-case extension checks that the kind of file is recognised whatever its case.
    const std::string bmp = folder.path + "/two.BMP";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the import opens the file.
    std::ofstream(bmp, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    const std::string gif = folder.path + "/picture.gif";
    // A bare signature: the kind is known, but no picture follows, so the import has to fail.
    std::ofstream(gif) << "GIF89a";

    // A 2 x 1 icon file with one 32-bit image: half-transparent green, then
    // opaque red.
    std::vector<std::uint8_t> image = oneRowDib(2, 32, {0x8000FF00u, 0xFFFF0000u});
    // Offset 8 is the height in the info header. An icon states twice the real height, so one row
    // is written as 2.
    putLittle32(image, 8, 2);                 // the XOR and AND halves
    // One mask bit per pixel, padded to 4 bytes; all zero, so the mask hides neither pixel.
    image.insert(image.end(), {0, 0, 0, 0});  // the AND mask row
    std::vector<std::uint8_t> ico = {0, 0, 1, 0, 1, 0, 2, 1, 0, 0, 1, 0, 32, 0};
    // The icon header is 6 bytes and its one directory entry 16. The last 8 bytes of the entry are
    // the image's length, at 14, and its offset, at 18; the image follows directly at 22.
    ico.resize(22, 0);
    putLittle32(ico, 14, static_cast<std::uint32_t>(image.size()));
    putLittle32(ico, 18, 22);
    ico.insert(ico.end(), image.begin(), image.end());
    const std::string icon = folder.path + "/two.ico";
    std::ofstream(icon, std::ios::binary)
        .write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));

    TransferEditor e;
    // Both failures are tried before any import succeeds, so an undo count of 0 proves that
    // neither left a state behind.
    EXPECT_FALSE(e.dialog.ImportFile(gif.c_str()));
    EXPECT_FALSE(e.dialog.ImportFile((folder.path + "/missing.bmp").c_str()));
    EXPECT_EQ(e.picture.GetUndoCount(), 0) << "a failed import changes nothing";
    ASSERT_TRUE(e.dialog.ImportFile(bmp.c_str()));
    EXPECT_EQ(e.picture.CellColor(0, 0), 0x0000FFu);
    EXPECT_EQ(e.picture.CellColor(1, 0), 0xFF0000u);
    EXPECT_EQ(e.picture.CellColor(2, 0), kEditorKeyColor);
    EXPECT_EQ(e.picture.GetUndoCount(), 1);
    // Imported over the bitmap, this makes a second undo state and turns the plain image into an
    // alpha one.
    ASSERT_TRUE(e.dialog.ImportFile(icon.c_str()));
    ASSERT_TRUE(e.picture.GetCurrent()->IsAlpha());
    EXPECT_EQ(e.picture.CellColor(0, 0), 0x00FF00u);
    EXPECT_EQ(e.picture.GetCurrent()->GetAlpha(0, 0), 0x80);
    EXPECT_EQ(e.picture.CellColor(1, 0), 0x0000FFu);
    EXPECT_EQ(e.picture.GetUndoCount(), 2);
}

// A GIF picture is scaled to the editor's size, its transparent colour
// left transparent; one undoable edit.
TEST(ImageEditorTransfer, ImportScalesAGifPictureToTheEditor) {
    testing_support::TempFolder folder;
    // 2 x 1: red, then the transparent index 1 (codes clear, 0, 1, end).
    const std::vector<std::uint8_t> gif = {
        'G',  'I',  'F', '8', '9', 'a', 2, 0, 1,    0, 0x81, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0,    255,  255, 255, 255,
        0x21, 0xF9, 4,   1,   0,   0,   1, 0, 0x2C, 0, 0,    0, 0, 2,   0, 1, 0, 0,   2, 2, 0x44, 0x0A, 0,   0x3B};
    const std::string path = folder.path + "/two.GIF";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    TransferEditor e;
    ASSERT_TRUE(e.dialog.ImportFile(path.c_str()));
    // Two source pixels share the width, so with 16 columns 0 to 7 are red and 8 to 15
    // transparent. The probes sit on both sides of that border, and those in the last row show
    // that the single source row is stretched over the full height.
    const int w = e.picture.ImageWidth(), h = e.picture.ImageHeight();
    EXPECT_EQ(e.picture.CellColor(0, 0), 0x0000FFu);
    EXPECT_EQ(e.picture.CellColor(w / 2 - 1, h - 1), 0x0000FFu);
    EXPECT_EQ(e.picture.CellColor(w / 2, 0), kEditorKeyColor);
    EXPECT_EQ(e.picture.CellColor(w - 1, h - 1), kEditorKeyColor);
    EXPECT_EQ(e.picture.GetUndoCount(), 1);
}

// A metafile is played at the editor's size: its red left half drawn, the
// rest left transparent; one undoable edit. A broken one changes nothing.
TEST(ImageEditorTransfer, ImportPlaysAMetafileAtTheEditorsSize) {
    testing_support::TempFolder folder;
    const std::vector<std::uint8_t> wmf = {
        0xD7, 0xCD, 0xC6, 0x9A, 0,    0,    0, 0, 0,    0, 2, 0, 2, 0, 0xA0, 0x05, 0, 0, 0, 0, 0, 0,  // box 2 x 2
        1,    0,    9,    0,    0,    3,    0, 0, 0,    0, 2, 0, 0, 0, 0,    0,    0, 0,  // header, 2 objects
        7,    0,    0,    0,    0xFC, 0x02, 0, 0, 0xFF, 0, 0, 0, 0, 0,                    // red brush
        4,    0,    0,    0,    0x2D, 0x01, 0, 0,                                         // select it
        8,    0,    0,    0,    0xFA, 0x02, 5, 0, 0,    0, 0, 0, 0, 0, 0,    0,           // null pen
        4,    0,    0,    0,    0x2D, 0x01, 1, 0,                                         // select it
        7,    0,    0,    0,    0x1B, 0x04, 2, 0, 1,    0, 0, 0, 0, 0,                    // left half
        3,    0,    0,    0,    0,    0};
    const std::string path = folder.path + "/half.WMF";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(wmf.data()), static_cast<std::streamsize>(wmf.size()));
    const std::string broken = folder.path + "/broken.emf";
    std::ofstream(broken) << "not a metafile";
    TransferEditor e;
    // The broken file goes first, while the undo count is still 0 and a stray edit would show.
    EXPECT_FALSE(e.dialog.ImportFile(broken.c_str()));
    EXPECT_EQ(e.picture.GetUndoCount(), 0);
    ASSERT_TRUE(e.dialog.ImportFile(path.c_str()));
    // The box is 2 units wide and the rectangle covers the first, so red ends at half the width.
    // The probes stay one column in from the edges and well away from that border.
    const int w = e.picture.ImageWidth(), h = e.picture.ImageHeight();
    EXPECT_EQ(e.picture.CellColor(1, h / 2), 0x0000FFu);
    EXPECT_EQ(e.picture.CellColor(w - 2, h / 2), kEditorKeyColor);
    EXPECT_EQ(e.picture.GetUndoCount(), 1);
}
