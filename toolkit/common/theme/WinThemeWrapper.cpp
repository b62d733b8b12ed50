/*
 * Calls UxTheme and desktop window manager functions through pointers looked up by name, so a
 * missing library gives a failure value instead of a failed start. A UxTheme method gets its
 * pointer from entry(), which fills a cache on demand, casts it to the matching signature and
 * calls it. The caches are statics shared between wrappers; a wrapper itself holds only its theme
 * handle and its refresh flag. The window manager's two pointers are looked up together on first
 * use.
 */
#include "toolkit/common/theme/WinThemeWrapper.h"

#include "toolkit/common/system/ModuleHandle.h"
#include "toolkit/common/system/SystemLibraries.h"

namespace VNT {

using namespace win;

namespace {

// Indexed by Entry, so the order must match the enum: entryIsThemeActive is 3 and picks
// "IsThemeActive". An entry added to the enum without a name here leaves a null string in the last
// slot.
constexpr const char* kEntryNames[CSTKWinThemeWrapper::entryCount] = {
    "OpenThemeData",       "CloseThemeData",      "IsAppThemed",        "IsThemeActive",
    "DrawThemeBackground", "DrawThemeTextEx",     "GetThemeColor",      "GetThemePartSize",
    "GetThemeSysBool",     "GetCurrentThemeName", "BeginBufferedPaint", "EndBufferedPaint",
};

using OpenThemeDataProc = HTHEME (*)(HWND, const char*);
using CloseThemeDataProc = HRESULT (*)(HTHEME);
using BoolProc = BOOL (*)();
using DrawThemeBackgroundProc = HRESULT (*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
using DrawThemeTextExProc = HRESULT (*)(HTHEME, HDC, int, int, const char*, int, DWORD, RECT*, const void*);
using GetThemeColorProc = HRESULT (*)(HTHEME, int, int, int, COLORREF*);
using GetThemePartSizeProc = HRESULT (*)(HTHEME, HDC, int, int, const RECT*, int, SIZE*);
using GetThemeSysBoolProc = BOOL (*)(HTHEME, int);
using GetCurrentThemeNameProc = HRESULT (*)(char*, int, char*, int, char*, int);
using BeginBufferedPaintProc = HPAINTBUFFER (*)(HDC, const RECT*, int, void*, HDC*);
using EndBufferedPaintProc = HRESULT (*)(HPAINTBUFFER, BOOL);

template <class F>
F as(FARPROC proc) {
    return reinterpret_cast<F>(proc);
}

}  // namespace

// Entry points are null until first resolved; the module is UxTheme as
// loaded when the table was built (null when it is missing).
struct CSTKWinThemeWrapper::Table {
    // The common controls version is read once here; refreshModule() leaves it alone when the
    // module changes.
    Table() : module(STKSystemLibraryTable().loadLibrary("UXTHEME.DLL")), comctlVersion(STKGetComCtlVersion()) {}
    FARPROC procs[entryCount] = {};
    HMODULE module;
    DWORD comctlVersion;
};

CSTKWinThemeWrapper::CSTKWinThemeWrapper(BOOL refreshModule) : m_bRefreshModule(refreshModule) {}

CSTKWinThemeWrapper::~CSTKWinThemeWrapper() { CloseThemeData(); }

CSTKWinThemeWrapper::Table& CSTKWinThemeWrapper::table() const {
    // Both tables are built on the first call, whichever flag the wrapper has. Wrappers with the
    // same flag share one, so a refresh by one acts on the others too.
    static Table refreshing;
    static Table fixed;
    return m_bRefreshModule ? refreshing : fixed;
}

void CSTKWinThemeWrapper::refreshModule() const {
    if (!m_bRefreshModule)
        return;
    Table& t = table();
    const HMODULE now = STKSystemLibraryTable().getModuleHandle("UXTHEME.DLL");
    // Cached pointers belong to the old module, so they are dropped and entry() looks them up
    // again in the new one. If the module is gone, entry() then answers null for every name.
    if (now != t.module) {
        t.module = now;
        for (FARPROC& p : t.procs)
            p = nullptr;
    }
}

FARPROC CSTKWinThemeWrapper::entry(Entry which) const {
    Table& t = table();
    // Only a successful lookup is remembered; a name the module lacks is looked up again on each
    // call.
    if (!t.procs[which] && t.module)
        t.procs[which] = STKSystemLibraryTable().getProcAddress(t.module, kEntryNames[which]);
    return t.procs[which];
}

HTHEME CSTKWinThemeWrapper::OpenThemeData(HWND hwnd, const char* classList) {
    refreshModule();
    // Closing also nulls m_hTheme, so a missing entry point makes this return null rather than the
    // previous handle.
    CloseThemeData();
    if (FARPROC p = entry(entryOpenThemeData))
        m_hTheme = as<OpenThemeDataProc>(p)(hwnd, classList);
    return m_hTheme;
}

void CSTKWinThemeWrapper::CloseThemeData() {
    if (m_hTheme)
        if (FARPROC p = entry(entryCloseThemeData))
            as<CloseThemeDataProc>(p)(m_hTheme);
    // Cleared even when there was no entry point to call, so a second close, such as the
    // destructor's, does nothing.
    m_hTheme = nullptr;
}

BOOL CSTKWinThemeWrapper::IsAppThemed() {
    if (!m_hTheme)
        return FALSE;
    FARPROC p = entry(entryIsAppThemed);
    return p ? as<BoolProc>(p)() : FALSE;
}

BOOL CSTKWinThemeWrapper::IsThemeActive() {
    // While a handle is held, this query does not itself switch the shared table to another
    // module.
    if (!m_hTheme)
        refreshModule();
    FARPROC p = entry(entryIsThemeActive);
    return p ? as<BoolProc>(p)() : FALSE;
}

BOOL CSTKWinThemeWrapper::IsVistaThemeActive() {
    // The high word is taken as the major version: 0x00060000 gives 6 and passes, 0x00050052 gives
    // 5 and fails.
    return IsThemeActive() && HIWORD(table().comctlVersion) >= 6 ? TRUE : FALSE;
}

HRESULT CSTKWinThemeWrapper::DrawThemeBackground(HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
    FARPROC p = entry(entryDrawThemeBackground);
    return p ? as<DrawThemeBackgroundProc>(p)(m_hTheme, dc, part, state, rect, clip) : E_FAIL;
}

HRESULT CSTKWinThemeWrapper::DrawThemeTextEx(HDC dc, int part, int state, const char* text, int length, DWORD flags,
                                             RECT* rect, const void* options) {
    FARPROC p = entry(entryDrawThemeTextEx);
    return p ? as<DrawThemeTextExProc>(p)(m_hTheme, dc, part, state, text, length, flags, rect, options) : E_FAIL;
}

HRESULT CSTKWinThemeWrapper::GetThemeColor(int part, int state, int property, COLORREF* color) {
    FARPROC p = entry(entryGetThemeColor);
    return p ? as<GetThemeColorProc>(p)(m_hTheme, part, state, property, color) : E_FAIL;
}

HRESULT CSTKWinThemeWrapper::GetThemePartSize(HDC dc, int part, int state, const RECT* rect, int sizeKind, SIZE* size) {
    FARPROC p = entry(entryGetThemePartSize);
    return p ? as<GetThemePartSizeProc>(p)(m_hTheme, dc, part, state, rect, sizeKind, size) : E_FAIL;
}

BOOL CSTKWinThemeWrapper::GetThemeSysBool(int id) {
    FARPROC p = entry(entryGetThemeSysBool);
    return p ? as<GetThemeSysBoolProc>(p)(m_hTheme, id) : FALSE;
}

HRESULT CSTKWinThemeWrapper::GetCurrentThemeName(char* fileName, int fileLength, char* colorName, int colorLength,
                                                 char* sizeName, int sizeLength) {
    refreshModule();
    FARPROC p = entry(entryGetCurrentThemeName);
    return p ? as<GetCurrentThemeNameProc>(p)(fileName, fileLength, colorName, colorLength, sizeName, sizeLength)
             : E_FAIL;
}

HPAINTBUFFER CSTKWinThemeWrapper::BeginBufferedPaint(HDC target, const RECT* rect, int format, void* parameters,
                                                     HDC* paintDC) {
    // Without the entry point *paintDC is not written, so the result must be tested before that DC
    // is used.
    FARPROC p = entry(entryBeginBufferedPaint);
    return p ? as<BeginBufferedPaintProc>(p)(target, rect, format, parameters, paintDC) : nullptr;
}

void CSTKWinThemeWrapper::EndBufferedPaint(HPAINTBUFFER buffer, BOOL updateTarget) {
    if (FARPROC p = entry(entryEndBufferedPaint))
        as<EndBufferedPaintProc>(p)(buffer, updateTarget);
}

namespace {

// The library reads this through a pointer, so the field order is fixed;
// STKDwmExtendFrameIntoClientArea() fills it by position.
struct MARGINS {
    int cxLeftWidth;
    int cxRightWidth;
    int cyTopHeight;
    int cyBottomHeight;
};

struct DwmLoader {
    DwmLoader() : module(STKSystemLibraryTable().loadLibrary("dwmapi.dll")) {
        // Looked up once only: unlike in entry(), a name not found here is not tried again.
        if (module) {
            defWindowProc = STKSystemLibraryTable().getProcAddress(module, "DwmDefWindowProc");
            extendFrame = STKSystemLibraryTable().getProcAddress(module, "DwmExtendFrameIntoClientArea");
        }
    }
    HMODULE module;
    FARPROC defWindowProc = nullptr;
    FARPROC extendFrame = nullptr;
};

DwmLoader& dwm() {
    static DwmLoader loader;
    return loader;
}

}  // namespace

HRESULT STKDwmDefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    using Proc = BOOL (*)(HWND, UINT, WPARAM, LPARAM, LRESULT*);
    FARPROC p = dwm().defWindowProc;
    // The entry point's BOOL is passed on as the HRESULT: TRUE arrives as 1 and FALSE as 0.
    return p ? as<Proc>(p)(hwnd, message, wParam, lParam, result) : E_FAIL;
}

HRESULT STKDwmExtendFrameIntoClientArea(HWND hwnd, int left, int right, int top, int bottom) {
    using Proc = HRESULT (*)(HWND, const MARGINS*);
    FARPROC p = dwm().extendFrame;
    const MARGINS margins{left, right, top, bottom};
    return p ? as<Proc>(p)(hwnd, &margins) : E_FAIL;
}

}  // namespace VNT
