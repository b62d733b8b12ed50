// The image editor's copy, paste and import: its states to and from
// pictures on the clipboard and image files.
#include "toolkit/customize/editor/ImageEditorDlg.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Clipboard.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/customize/editor/ImageEditorPictureFiles.h"
#include "toolkit/customize/editor/ImageEditorMetafile.h"
#include "toolkit/customize/sheet/ButtonImageTransfer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace VNT {

namespace {

// Swaps red and blue, because a COLORREF keeps red in its lowest byte. 0xFF112233 becomes
// 0x332211; the alpha byte is dropped, so callers pass it on separately.
win::COLORREF transferColorOf(std::uint32_t argb) {
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// A state of the editor's size from pixels (top row first, 0xAARRGGBB,
// straight alpha), drawn at the top left; what the pixels do not cover is
// transparent. Without alpha a pixel is transparent or opaque.
CSTKImageEditorPicture::State transferStateOf(const std::vector<std::uint32_t>& argb, int width, int height, bool alpha,
                                              int editorWidth, int editorHeight) {
    auto state = std::make_shared<CSTKImageEditorPicture::CAlphaBitmap>(editorWidth, editorHeight, alpha);
    state->Clear();
    // Both bounds matter: a 48 x 48 picture in a 32 x 32 editor loses its right 16 columns and
    // bottom 16 rows, while a smaller one leaves the rest as Clear set it. The index still steps
    // by the source width, so argb must hold width * height pixels.
    for (int y = 0; y < std::min(height, editorHeight); ++y)
        for (int x = 0; x < std::min(width, editorWidth); ++x) {
            const std::uint32_t p = argb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            const int a = static_cast<int>(p >> 24);
            // With alpha, every covered pixel is written with its own value. Without it, any alpha
            // from 1 to 255 becomes 255, and alpha 0 is skipped so that the cleared pixel stays.
            if (alpha)
                state->SetPixel(x, y, transferColorOf(p), a);
            else if (a != 0)
                state->SetPixel(x, y, transferColorOf(p), 255);
        }
    return state;
}

// The extension in lower case without its dot, or an empty string for a null path or a name
// without one. "art/Icon.BMP" gives "bmp"; in "a.b/c" the dot at 1 lies before the slash at 3, so
// it belongs to the directory and the result is empty.
std::string transferExtension(const char* path) {
    const std::string name = path ? path : "";
    const auto dot = name.rfind('.');
    const auto slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = name.substr(dot + 1);
    // The lambda takes unsigned char because tolower is undefined for negative values, which plain
    // char can yield for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The bytes of a file of at most limit bytes; false when it cannot be
// read or is larger.
bool transferReadFile(const char* path, std::size_t limit, std::vector<std::uint8_t>* bytes) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    bytes->clear();
    std::uint8_t chunk[65536];
    bool fits = true;
    // The size is tested before each chunk is appended, so the vector never grows past limit. A
    // file of exactly limit bytes is still accepted.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        if (bytes->size() + got > limit) {
            fits = false;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
    // and it has to be asked before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return fits && !failed;
}

// Picture files read whole are refused above this size.
constexpr std::size_t kTransferPictureFileLimit = 64u * 1024u * 1024u;

}  // namespace

// Reads the whole file, decodes it and only then replaces the editor's state, so a false result
// leaves the current picture as it was. Width and height are scaled independently: a 64 x 32
// picture in a 16 x 16 editor is squeezed to half its proportion.
win::BOOL CSTKImageEditorDlg::importPicture(const char* path, bool gif) {
    // The picture is scaled to the editor's size; what it leaves
    // transparent (a GIF's transparent colour) stays so.
    std::vector<std::uint8_t> bytes;
    STKFilePicture picture;
    if (!transferReadFile(path, kTransferPictureFileLimit, &bytes) ||
        !(gif ? STKReadGifPicture(bytes.data(), bytes.size(), &picture)
              : STKReadJpegPicture(bytes.data(), bytes.size(), &picture)))
        return win::FALSE;
    const int width = m_picture.ImageWidth(), height = m_picture.ImageHeight();
    const STKFilePicture scaled = STKScalePicture(picture, width, height);
    // transferStateOf indexes the pixels without checking, so an empty result has to stop here.
    if (scaled.argb.empty())
        return win::FALSE;
    // The readers give alpha 0 or 255 only, so a state without an alpha channel loses nothing.
    m_picture.SetNewState(transferStateOf(scaled.argb, width, height, false, width, height));
    updateButtons();
    return win::TRUE;
}

// Works like importPicture, but the reader is told the editor's size and draws at it, so no
// scaling step follows. The pixels it returns are indexed with that same width and height.
win::BOOL CSTKImageEditorDlg::importMetafile(const char* path) {
    // Played straight at the editor's size; what no record drew stays
    // transparent.
    std::vector<std::uint8_t> bytes;
    STKFilePicture picture;
    const int width = m_picture.ImageWidth(), height = m_picture.ImageHeight();
    if (!transferReadFile(path, kTransferPictureFileLimit, &bytes) ||
        !STKReadMetafilePicture(bytes.data(), bytes.size(), width, height, &picture))
        return win::FALSE;
    m_picture.SetNewState(transferStateOf(picture.argb, width, height, false, width, height));
    updateButtons();
    return win::TRUE;
}

// Converts the current state to rows of blue, green, red and alpha bytes, bottom row first, and
// puts them on the clipboard. Returns false when there is no state, the clipboard cannot be opened
// or the picture cannot be put there.
win::BOOL CSTKImageEditorDlg::CopyImage() {
    const CSTKImageEditorPicture::State& state = m_picture.GetCurrent();
    if (!state)
        return win::FALSE;
    const int width = state->Width(), height = state->Height();
    const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE);
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            win::COLORREF c = state->GetColor(x, y);
            int a = 0;
            // A state without alpha marks transparent pixels with the key colour. They are copied
            // in the button face colour, so that the key colour does not show up in other
            // programs; the fourth byte stays 0 for such a state.
            if (state->IsAlpha())
                a = state->GetAlpha(x, y);
            else if (c == kEditorKeyColor)
                c = face;
            // Rows are flipped: in a 16 x 16 picture the top left pixel goes to byte (15 * 16 + 0)
            // * 4 = 960.
            std::uint8_t* at = &pixels[(std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4];
            at[0] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
            at[1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
            at[2] = static_cast<std::uint8_t>(c & 0xFF);
            at[3] = static_cast<std::uint8_t>(a);
        }
    // The pixels are ready before the clipboard is opened, so it is held only briefly.
    // EmptyClipboard must come before the put, since it makes this window the owner.
    if (!win::OpenClipboard(GetSafeHwnd()))
        return win::FALSE;
    win::EmptyClipboard();
    const win::BOOL put = STKPutClipboardPicture(pixels.data(), width, height, state->IsAlpha() != 0);
    win::CloseClipboard();
    return put;
}

// Unlike an imported GIF or JPEG, a pasted picture is not scaled: transferStateOf places it at the
// top left and cuts off what does not fit. The clipboard is closed before the result is tested, so
// a failed read does not leave it open.
win::BOOL CSTKImageEditorDlg::PasteImage() {
    if (!win::OpenClipboard(GetSafeHwnd()))
        return win::FALSE;
    STKClipboardPicture picture;
    const bool read = STKReadClipboardPicture(&picture, true);
    win::CloseClipboard();
    if (!read)
        return win::FALSE;
    m_picture.SetNewState(transferStateOf(picture.argb, picture.width, picture.height, picture.alpha,
                                          m_picture.ImageWidth(), m_picture.ImageHeight()));
    updateButtons();
    return win::TRUE;
}

// The extension alone chooses the reader. GIF, JPEG and metafiles have their own paths; the others
// give a bitmap that is turned into 32-bit pixels here and placed unscaled. An unknown extension
// leaves bitmap null and answers false.
win::BOOL CSTKImageEditorDlg::ImportFile(const char* path) {
    const std::string ext = transferExtension(path);
    win::HBITMAP bitmap = nullptr;
    win::BOOL alpha = win::FALSE;
    if (ext == "ico" || ext == "cur") {
        // The icon's 32-bit image of the editor's width, else of any width.
        bitmap = STKLoadAlphaIconFile(path, m_picture.ImageWidth());
        if (!bitmap)
            bitmap = STKLoadAlphaIconFile(path, 0);
        alpha = win::TRUE;
    } else if (ext == "bmp" || ext == "dib" || ext == "png") {
        bitmap = STKLoadBitmapFile(path, &alpha);
    } else if (ext == "gif" || ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") {
        return importPicture(path, ext == "gif");
    } else if (ext == "wmf" || ext == "emf") {
        return importMetafile(path);
    }
    if (!bitmap)
        return win::FALSE;
    win::BITMAPINFOHEADER header{};
    std::vector<win::BYTE> bottomUp;
    bool read = STKGetDIBits32(bitmap, header, bottomUp) != 0;
    if (!read) {
        // A bitmap of fewer bits is drawn into a 32-bit copy first.
        win::BITMAP info{};
        if (win::GetObject(bitmap, sizeof info, &info) && info.bmWidth > 0 && info.bmHeight != 0) {
            const int ih = std::abs(info.bmHeight);
            win::HBITMAP copy = STKCreateDIBSection32(nullptr, info.bmWidth, ih, nullptr);
            win::HDC from = win::CreateCompatibleDC(nullptr), to = win::CreateCompatibleDC(nullptr);
            win::HGDIOBJ oldFrom = win::SelectObject(from, bitmap), oldTo = win::SelectObject(to, copy);
            win::BitBlt(to, 0, 0, info.bmWidth, ih, from, 0, 0, win::SRCCOPY);
            // Both bitmaps are selected out of their contexts before these are deleted and before
            // the copy is read, as GetDIBits requires.
            win::SelectObject(from, oldFrom);
            win::SelectObject(to, oldTo);
            win::DeleteDC(from);
            win::DeleteDC(to);
            read = copy && STKGetDIBits32(copy, header, bottomUp);
            // The copy's fourth byte carries no transparency from the source, so the picture is
            // taken as opaque.
            alpha = win::FALSE;
            if (copy)
                win::DeleteObject(copy);
        }
    }
    // The loaded bitmap is owned here and is no longer needed once its bits are read, so it goes
    // before the test that may return.
    win::DeleteObject(bitmap);
    if (!read || header.biWidth <= 0 || header.biHeight == 0)
        return win::FALSE;
    const int w = header.biWidth, h = std::abs(header.biHeight);
    std::vector<std::uint32_t> argb(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const win::BYTE* p = &bottomUp[(std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 4];
            // Without alpha the value is forced to 255; a stored 0 would make transferStateOf skip
            // the pixel as transparent.
            const std::uint32_t a = alpha ? p[3] : 255u;
            argb[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                (a << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        }
    m_picture.SetNewState(transferStateOf(argb, w, h, alpha != 0, m_picture.ImageWidth(), m_picture.ImageHeight()));
    updateButtons();
    return win::TRUE;
}

}  // namespace VNT
