// The theme image set: named pictures and a small INI text of colours
// that the Office 2007 looks draw from, both resources of one bound
// module. One collection per process binds the module, answers colour
// lookups by section and key, loads pictures by logical name and caches
// them, and serialises every drawing of a picture through one lock.
// Nothing is bound until a caller binds a module or a folder (the studio
// binds the set it ships, content/imageset); until then IsValid answers
// FALSE, every colour -1, every picture NULL, and each user draws its own
// fallback look.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/base/CCmdTarget.h"
#include "platform/res/Resources.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace win {
class CDC;
}

namespace VNT {

// The INI text's limits: a longer text, line or key list is cut there.
constexpr size_t STK_IMAGESET_MAX_TEXT = 64 * 1024;
constexpr size_t STK_IMAGESET_MAX_LINE = 256;
constexpr size_t STK_IMAGESET_MAX_KEYS = 4096;
// A folder bound as an image set: at most this many files are read, each
// picture at most this large, all of them together at most the total.
constexpr size_t STK_IMAGESET_MAX_FILES = 1024;
constexpr size_t STK_IMAGESET_MAX_PICTURE = 8u << 20;
constexpr size_t STK_IMAGESET_MAX_TOTAL = 64u << 20;

// The value of `key` in the first section named `section` of an INI text,
// upper-cased, or an empty text. Lines end at CR, CR LF or LF, the last
// line too; leading blanks are skipped; ';' starts a comment; a section
// header is '[' to the line's last character, which must be ']'.
std::string STKImageSetIniValue(const char* begin, const char* end, const char* section, const char* key);
// "R G B" read as three C integers (decimal, 0x hex or 0 octal), each cut
// to 8 bits, missing ones 0; an empty value gives -1.
win::COLORREF STKImageSetParseColor(const std::string& value);

// The rectangle of part `index` of `count` equal parts stacked top to
// bottom in a picture of `width` x `height`; empty for a part outside.
win::RECT STKImageSetPartRect(int width, int height, int index, int count);

// The destination border widths of a fixed-border (nine-part) drawing of
// a source of `sourceW` x `sourceH` with `margins` into `destW` x `destH`.
// A destination of the source's size has no borders (drawn as one part).
win::RECT STKImageSetNinePartBorders(int sourceW, int sourceH, const win::RECT& margins, int destW, int destH);

// A resource name made of a file name: upper case, every full stop,
// slash and backslash an underscore ("Tabs\\Tab.png" gives TABS_TAB_PNG).
std::string STKImageSetResourceName(const std::string& file);

// Registers the files of a folder and of its direct subfolders as a
// resource module: each *.ini as a "TEXTFILE" and each *.png as a "PNG"
// resource, named by STKImageSetResourceName of the path below the
// folder, in name order. Files past the limits above are left out. The
// same folder answers the module of its first registration. Null, with
// `error` set, when the folder cannot be read or holds no INI text.
win::HINSTANCE STKImageSetRegisterFolder(const char* folder, std::string* error);

// One loaded picture that draws parts of itself with fixed borders.
class CSTKOffice2007Image : public win::CCmdTarget {
public:
    CSTKOffice2007Image() = default;
    ~CSTKOffice2007Image() override;
    CSTKOffice2007Image(const CSTKOffice2007Image&) = delete;
    CSTKOffice2007Image& operator=(const CSTKOffice2007Image&) = delete;

    // Loads the named picture of the module: a "PNG" resource (with its
    // alpha channel), a 32-bit bitmap resource (alpha) or a plain bitmap.
    win::BOOL LoadFile(win::HINSTANCE module, const char* name);
    win::SIZE GetExtent() const;
    int GetWidth() const { return GetExtent().cx; }
    int GetHeight() const { return GetExtent().cy; }
    // Part `index` of `count` equal parts stacked top to bottom; empty
    // for a null image or a part outside.
    win::RECT GetSource(int index = 0, int count = 1) const;
    win::BOOL IsAlphaImage() const { return m_bAlpha; }
    win::BOOL IsMirrored() const { return m_bMirrored; }
    win::HBITMAP GetBitmap() const { return m_hBitmap; }

    // Draws `src` of the picture into `dest`: corners at their size, edges
    // stretched along one axis and the centre along both; `margins` are
    // the border widths in source pixels. Draws nothing without a bitmap,
    // outside the collection, or for a source lower than its margins.
    void DrawImage(win::CDC* dc, const win::RECT& dest, const win::RECT& src, const win::RECT& margins);
    // The same, leaving out the key colour's pixels (-1: none) of a
    // picture without alpha.
    void DrawImageState(win::CDC* dc, const win::RECT& dest, const win::RECT& src, const win::RECT& margins,
                        win::COLORREF key);
    // With bit 0 of `flags`, the key colour becomes real transparency
    // through a 32-bit alpha bitmap; otherwise as DrawImageState.
    void DrawImageWithFlags(win::CDC* dc, const win::RECT& dest, const win::RECT& src, const win::RECT& margins,
                            win::COLORREF key, win::DWORD flags);

    // Mirror the picture when drawn into a right-to-left device context
    // (alpha pictures only).
    win::BOOL m_bMirrorInRightToLeft = win::FALSE;

private:
    friend class CSTKOffice2007Images;
    void mirrorBitmap();
    void drawPart(win::HDC dest, const win::RECT& rcDest, win::HDC memory, const win::RECT& rcSrc);
    void drawNineParts(win::HDC dest, const win::RECT& rcDest, win::HDC memory, const win::RECT& src,
                       const win::RECT& margins);

    win::HBITMAP m_hBitmap = nullptr;
    win::BOOL m_bAlpha = win::FALSE;
    win::BOOL m_bMirrored = win::FALSE;
    std::recursive_mutex* m_pLock = nullptr;
};

class CSTKOffice2007Images {
public:
    static CSTKOffice2007Images& Instance();

    // Binds the module and finds its text: the named "TEXTFILE" resource
    // (full stops read as underscores), or for no name OFFICE2007BLUE_INI
    // and else the first TEXTFILE the module lists. Empties the cache.
    // TRUE when the text was found; a named text the module lacks leaves
    // the module bound with no text. With `freeModule` the collection
    // frees the module when it binds another.
    win::BOOL SetHandle(win::HINSTANCE module, const char* iniName = nullptr, win::BOOL freeModule = win::FALSE);
    // Registers the folder (STKImageSetRegisterFolder) and binds it; FALSE
    // with `error` set when it cannot, leaving the binding as it was.
    win::BOOL SetFolder(const char* folder, std::string* error);
    win::HINSTANCE GetHandle() const { return m_hModule; }
    win::BOOL IsValid() const { return m_pIniBegin ? win::TRUE : win::FALSE; }
    std::string GetIniValue(const char* section, const char* key) const;
    win::COLORREF GetImageColor(const char* section, const char* key) const;
    // The cached picture of that logical name, else loaded and cached;
    // NULL when absent (nothing is cached then, so a later call searches
    // again).
    CSTKOffice2007Image* LoadImage(const char* name);
    // The resource name of a logical name: its value in the section
    // "Images" when there is one, with full stops and backslashes read as
    // underscores.
    std::string GetImageName(const char* name) const;
    // Releases every cached picture.
    void RemoveAll();

private:
    CSTKOffice2007Images() = default;

    win::HINSTANCE m_hModule = nullptr;
    win::BOOL m_bFreeModule = win::FALSE;
    const char* m_pIniBegin = nullptr;
    const char* m_pIniEnd = nullptr;
    std::recursive_mutex m_lock;
    std::unordered_map<std::string, CSTKOffice2007Image*> m_cache;
};

}  // namespace VNT
