/*
 * Collects the colours, metrics, cursors and fonts that the classic controls share, in one object
 * built on the first Instance() call. The constructor loads everything and then hooks the calling
 * thread's sent messages. When a top-level window there is sent a colour or setting change, the
 * hook reloads the matching part and has the theme manager refresh the themes. The fonts are
 * rebuilt as a set, in a fixed order that ends at the first failure.
 */
#include "toolkit/controls/theme/AuxData.h"

#include "toolkit/controls/theme/ThemeManager.h"

#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/drawing/NonClientMetrics.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/system/ModuleHandle.h"
#include "toolkit/common/system/OsVersion.h"

#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/SystemTables.h"

#include <cctype>
#include <cstring>

namespace VNT {

// The position here is the position in m_colors, so the order is part of the contract: m_colors[0]
// comes from colour table entry 15 and m_colors[3] from entry 20.
const int CSTAuxData::kColorIndexes[kColorCount] = {
    15, 16, 21, 20, 22, 18, 17, 13, 14, 4,  7,  5,  6,  8,  2,  3,  27, 28, 9,  19,
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
};

STAuxFontRecord::STAuxFontRecord() : lf(), dwReserved(0) {}  // every LOGFONT field starts at zero

STAuxFontRecord::STAuxFontRecord(const win::LOGFONT& font) : lf(font), dwReserved(0) {}

CSTAuxData& CSTAuxData::Instance() {
    static CSTAuxData data;
    return data;
}

// The version flags are cumulative, not exclusive: NT version 5.1 sets m_bWinNT4, m_bWin2K and
// m_bWinXP together. Test the newest one first when telling systems apart.
CSTAuxData::CSTAuxData() {
    const CSTKOsVersion& os = CSTKOsVersion::Instance();
    const win::OSVERSIONINFOA& info = os.Info();
    const bool nt = info.dwPlatformId == 2;
    const bool ninex = info.dwPlatformId == 1;
    const auto atLeast = [&](unsigned major, unsigned minor) {
        // The minor number counts only when the major numbers are equal, so 5.0 passes atLeast(4,
        // 10).
        return info.dwMajorVersion > major || (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
    };
    m_bWin95 = ninex && atLeast(4, 0) && !atLeast(4, 10);
    m_bWin98 = ninex && atLeast(4, 10);
    m_bWinNT4 = nt && atLeast(4, 0);
    m_bWin2K = nt && atLeast(5, 0);
    m_bWinXP = nt && atLeast(5, 1);
    m_nComCtlVersion = static_cast<std::int32_t>(STKGetComCtlVersion());
    LoadSysColors();
    LoadSysMetrics();
    LoadSysCursors();
    UpdateSysFonts();
    // Comes last because callWndProc goes through Instance(), which must not be entered again
    // while the static object is still under construction.
    listen();
}

void CSTAuxData::listen() {
    // Thread 0: the calling thread.
    m_hListener = win::SetWindowsHookEx(win::WH_CALLWNDPROC, &CSTAuxData::callWndProc, nullptr, 0);
}

// A WH_CALLWNDPROC hook runs before the window procedure gets the message, so the data here is
// already new when the window handles the change.
win::LRESULT CSTAuxData::callWndProc(int code, win::WPARAM wParam, win::LPARAM lParam) {
    CSTAuxData& data = Instance();
    const auto* sent = reinterpret_cast<const win::CWPSTRUCT*>(lParam);
    // The system tells each top-level window once; children hear nothing.
    if (code == win::HC_ACTION && sent &&
        (sent->message == win::WM_SYSCOLORCHANGE || sent->message == win::WM_SETTINGCHANGE) &&
        !(win::GetWindowLongPtr(sent->hwnd, win::GWL_STYLE) & win::WS_CHILD))
        data.OnSystemChange(sent->message);
    return win::CallNextHookEx(data.m_hListener, code, wParam, lParam);
}

void CSTAuxData::LoadSysColors() {
    CSTKColorManager::RefreshGlobalColors();
    const CSTKColorManager& colors = CSTKColorManager::Instance();
    for (int i = 0; i < kColorCount; ++i)
        m_colors[i] = colors.GetColor(static_cast<win::COLORREF>(kColorIndexes[i]));
}

void CSTAuxData::LoadSysMetrics() {
    m_cxSmIcon = win::GetSystemMetrics(win::SM_CXSMICON);
    m_cySmIcon = win::GetSystemMetrics(win::SM_CYSMICON);
    m_cxSize = 18;
    m_cySize = 18;
    m_cxHThumb = win::GetSystemMetrics(win::SM_CXHTHUMB);
    m_cyVThumb = win::GetSystemMetrics(win::SM_CYVTHUMB);
    m_cyMenuItem = win::GetSystemMetrics(win::SM_CYMENU);
}

void CSTAuxData::LoadSysCursors() {
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    m_hcurDragMove = resources.LoadCursor(9308);
    m_hcurDragCopy = resources.LoadCursor(9309);
    m_hcurDragNone = resources.LoadCursor(9311);
    m_hcurHand = win::LoadCursor(nullptr, win::IDC_HAND);
    // Systems without a stock hand cursor give null here, and the toolkit's own resource stands
    // in.
    if (!m_hcurHand)
        m_hcurHand = resources.LoadCursor(9973);
    m_hcurVSplitBar = resources.LoadCursor(9970);
    m_hcurHSplitBar = resources.LoadCursor(9971);
    m_hcurMove = win::LoadCursor(nullptr, win::IDC_SIZEALL);
}

// Has to run before the fonts are made again: the same CFont objects receive the new handles, and
// the old ones would otherwise leak.
void CSTAuxData::deleteFonts() {
    for (win::CFont* font : {&m_font, &m_fontBold, &m_fontULine, &m_fontVert, &m_fontVertBold, &m_fontIconTitle,
                             &m_fontIconTitleBold, &m_fontMarlett, &m_fontStatus, &m_fontSmCaption})
        font->DeleteObject();
}

namespace {

bool sameFace(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Equal only when both strings end together, so "Arial" does not match "Arial Black".
    return *a == *b;
}

void setFace(win::LOGFONT& lf, const char* face) {
    // strncpy writes no terminator when the name fills the space, hence the explicit one; longer
    // names are cut to LF_FACESIZE - 1 characters.
    std::strncpy(lf.lfFaceName, face, win::LF_FACESIZE - 1);
    lf.lfFaceName[win::LF_FACESIZE - 1] = '\0';
}

}  // namespace

// Font handles taken from the members earlier stop being valid here, so users must fetch them
// again. A null face permits the Tahoma choice, which also needs m_bUseTahoma and a menu font with
// character set 0 to 2. An empty or uninstalled face chooses nothing and keeps the system's faces.
void CSTAuxData::UpdateSysFonts(const char* face, const char* verticalFace) {
    deleteFonts();
    STKNonClientMetrics ncm;
    STAuxFontRecord work(ncm.lfMenuFont);
    STAuxFontRecord status(ncm.lfStatusFont);
    STAuxFontRecord smCaption(ncm.lfSmCaptionFont);

    const char* chosen = nullptr;
    if (face && *face && CSTKDrawHelpers::FontExists(face))
        chosen = face;
    else if (!face && m_bUseTahoma && ncm.lfMenuFont.lfCharSet <= 2 && CSTKDrawHelpers::FontExists("Tahoma"))
        chosen = "Tahoma";
    if (chosen) {
        setFace(work.lf, chosen);
        setFace(status.lf, chosen);
        setFace(smCaption.lf, chosen);
    }

    // Any font that cannot be made stops the sequence; the rest stay empty.
    const auto make = [](win::CFont& font, const win::LOGFONT& lf) {
        return font.CreateFontIndirect(&lf) != win::FALSE;
    };
    STAuxFontRecord bold(work.lf);
    bold.lf.lfWeight = win::FW_BOLD;
    STAuxFontRecord underline(work.lf);
    underline.lf.lfUnderline = 1;
    if (!make(m_font, work.lf) || !make(m_fontBold, bold.lf) || !make(m_fontULine, underline.lf))
        return;

    STAuxFontRecord vertical(work.lf);
    if (verticalFace) {
        // The test looks at the system's menu face, not at the chosen one. A system menu font of
        // Tahoma is kept for vertical text, and another face gives way to Arial if that is
        // installed.
        if (CSTKDrawHelpers::FontExists(verticalFace))
            setFace(vertical.lf, verticalFace);
    } else if (!sameFace(ncm.lfMenuFont.lfFaceName, "Tahoma") && CSTKDrawHelpers::FontExists("Arial")) {
        setFace(vertical.lf, "Arial");
    }
    // Angles are in tenths of a degree: an escapement of 900 turns the line of text 90 degrees
    // anticlockwise, so it reads upwards.
    vertical.lf.lfEscapement = 900;
    vertical.lf.lfOrientation = 2700;
    STAuxFontRecord verticalBold(vertical.lf);
    verticalBold.lf.lfWeight = win::FW_BOLD;
    if (!make(m_fontVert, vertical.lf) || !make(m_fontVertBold, verticalBold.lf))
        return;

    // The icon title fonts come straight from the system and ignore both face arguments.
    STAuxFontRecord iconTitle;
    win::SystemParametersInfo(win::SPI_GETICONTITLELOGFONT, sizeof(win::LOGFONT), &iconTitle.lf, 0);
    STAuxFontRecord iconTitleBold(iconTitle.lf);
    iconTitleBold.lf.lfWeight = win::FW_BOLD;
    if (!make(m_fontIconTitle, iconTitle.lf) || !make(m_fontIconTitleBold, iconTitleBold.lf) ||
        !make(m_fontStatus, status.lf) || !make(m_fontSmCaption, smCaption.lf))
        return;

    STAuxFontRecord marlett;
    marlett.lf.lfHeight = iconTitle.lf.lfHeight;
    // The record starts zeroed, which would mean the ANSI character set; Marlett is a symbol font,
    // so the default set lets it be matched by name.
    marlett.lf.lfCharSet = win::DEFAULT_CHARSET;
    setFace(marlett.lf, "Marlett");
    make(m_fontMarlett, marlett.lf);
}

// Unlike OnSystemChange, this does not tell the theme manager; cursors are left as they were
// loaded.
void CSTAuxData::RefreshAll() {
    LoadSysColors();
    LoadSysMetrics();
    UpdateSysFonts();
}

void CSTAuxData::OnSystemChange(win::UINT message) {
    if (message == win::WM_SYSCOLORCHANGE) {
        LoadSysColors();
    } else if (message == win::WM_SETTINGCHANGE) {
        LoadSysMetrics();
        UpdateSysFonts();
    } else {
        return;
    }
    // Runs after the reload, so controls told through their themes find the new colours and fonts
    // here.
    CSTThemeManager::Instance().RefreshMetrics();
}

}  // namespace VNT
