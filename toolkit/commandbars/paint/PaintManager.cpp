/*
 * Keeps the one paint manager that the program draws with, builds it from a theme number, and
 * loads the colours, fonts and sizes it hands out. SetTheme runs CreateTheme and passes the result
 * to SetCustomTheme, which makes it current and calls RefreshMetrics; Instance starts the same
 * chain with theme 0 when nothing is current. RefreshMetrics loads the fonts, then the colour
 * table, then the values derived from that table, so that order matters. Done gives up the current
 * manager, and a later Instance call builds a new one.
 */
#include "toolkit/commandbars/paint/PaintManager.h"

#include "toolkit/commandbars/paint/ClassicTheme.h"
#include "toolkit/commandbars/paint/NativeXPTheme.h"
#include "toolkit/commandbars/paint/Office2007Theme.h"
#include "toolkit/commandbars/paint/Office2003Theme.h"
#include "toolkit/commandbars/paint/OfficeTheme.h"
#include "toolkit/common/system/SystemLibraries.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/system/OsVersion.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <strings.h>

namespace VNT {

namespace {

constexpr win::BYTE kClearTypeQuality = 5;
// Bounds each access to m_arrColor here, so the array must hold at least this many entries.
constexpr int kColorCount = 63;

// Holds one reference, given up through InternalRelease when another manager replaces it or Done
// runs.
CSTKPaintManager* g_global = nullptr;

void copyFace(win::LOGFONT& font, const char* face) {
    // A longer face name is cut to what the field holds.
    const std::size_t length = std::min(std::strlen(face), sizeof font.lfFaceName - 1);
    std::memcpy(font.lfFaceName, face, length);
    font.lfFaceName[length] = 0;
}

}  // namespace

// Colours and fonts are not loaded here; SetCustomTheme does that through RefreshMetrics.
CSTKPaintManager::CSTKPaintManager() {
    CSTKImageManager::Instance().RefreshAll();
    m_pGalleryPaintManager = new CSTKControlGalleryPaintManager(this);
    // Layered windows fade through this entry point when the system has it.
    const STKSystemLibraries& libraries = STKSystemLibraryTable();
    if (win::HMODULE user = libraries.getModuleHandle("USER32"))
        m_pfnSetLayeredWindowAttributes = libraries.getProcAddress(user, "SetLayeredWindowAttributes");
}

CSTKControlGalleryPaintManager::CSTKControlGalleryPaintManager(CSTKPaintManager* owner) : m_pPaintManager(owner) {
    loadScrollMetrics();
}

void CSTKControlGalleryPaintManager::loadScrollMetrics() {
    m_cxHScroll = win::GetSystemMetrics(win::SM_CXHSCROLL);
    m_cyHScroll = win::GetSystemMetrics(win::SM_CYHSCROLL);
    m_cyVScroll = win::GetSystemMetrics(win::SM_CYVSCROLL);
    m_cxVScroll = win::GetSystemMetrics(win::SM_CXVSCROLL);
}

// The two colours come from the owner's table, so the owner must have filled it first;
// CSTKPaintManager::RefreshMetrics therefore calls this last.
void CSTKControlGalleryPaintManager::RefreshMetrics() {
    loadScrollMetrics();
    m_nScrollUpHeight = 19;
    m_nScrollDownHeight = 19;
    m_nScrollButtonWidth = 16;
    m_themeScrollBar.OpenThemeData(nullptr, "SCROLLBAR");
    m_clrBack = m_pPaintManager->GetColor(5);
    m_clrBorder = m_pPaintManager->GetColor(16);
}

CSTKPaintManager::~CSTKPaintManager() {
    // A manager destroyed while still current clears the pointer, so Instance builds a new one
    // instead of returning a dead object.
    if (g_global == this)
        g_global = nullptr;
    m_themeStatusBar.CloseThemeData();
    m_themeButton.CloseThemeData();
    deleteCommandBarFonts();
    delete m_pGalleryPaintManager;
}

namespace {

// Looks registered from libraries above the command bars, by theme number.
struct PaintThemeFactory {
    int theme;
    CSTKPaintManager* (*make)();
};
std::vector<PaintThemeFactory>& paintThemeFactories() {
    // A function-local static is built on first use, so a library may register its look from its
    // own static initialiser, whatever the order of initialisation.
    static std::vector<PaintThemeFactory> factories;
    return factories;
}

}  // namespace

// Registering a number again replaces its earlier entry, so each number has at most one; a null
// make only removes it.
void CSTKPaintManager::RegisterThemeFactory(int theme, CSTKPaintManager* (*make)()) {
    auto& factories = paintThemeFactories();
    factories.erase(std::remove_if(factories.begin(), factories.end(),
                                   [theme](const PaintThemeFactory& f) { return f.theme == theme; }),
                    factories.end());
    if (make)
        factories.push_back(PaintThemeFactory{theme, make});
}

// Registered looks come before the built-in ones, so a factory for 2 takes the place of the Office
// 2003 look. A factory that returns null falls through to the switch.
CSTKPaintManager* CSTKPaintManager::CreateTheme(int theme) {
    // A number without a look of its own makes the classic look (and keeps
    // the number).
    CSTKPaintManager* paintManager = nullptr;
    for (const PaintThemeFactory& factory : paintThemeFactories())
        if (factory.theme == theme && !paintManager)
            paintManager = factory.make();
    if (paintManager) {
        paintManager->m_nTheme = theme;
        return paintManager;
    }
    switch (theme) {
    case 1: paintManager = new STKPaintThemes::CSTKOfficeTheme; break;
    case 2: paintManager = new STKPaintThemes::CSTKOffice2003Theme; break;
    case 3: paintManager = new STKPaintThemes::CSTKNativeXPTheme; break;
    case 4: paintManager = new STKPaintThemes::CSTKWhidbeyTheme; break;
    case 5: paintManager = new STKPaintThemes::CSTKOffice2007Theme; break;
    default: paintManager = new STKPaintThemes::CSTKDefaultTheme; break;
    }
    paintManager->m_nTheme = theme;
    return paintManager;
}

// Takes over the caller's reference: none is added here, yet the manager is released when
// replaced. Passing the current manager again only renumbers and refreshes it, and null leaves
// none until the next Instance call.
void CSTKPaintManager::SetCustomTheme(CSTKPaintManager* paintManager) {
    if (g_global && g_global != paintManager)
        g_global->InternalRelease();
    // Set before RefreshMetrics, so code that asks for Instance during the refresh gets the new
    // manager.
    g_global = paintManager;
    if (paintManager) {
        paintManager->m_nTheme = CustomThemeNumber;
        paintManager->RefreshMetrics();
    }
}

void CSTKPaintManager::SetTheme(int theme) {
    SetCustomTheme(CreateTheme(theme));
    // SetCustomTheme has just stored CustomThemeNumber, so the real number is put back.
    g_global->m_nTheme = theme;
}

CSTKPaintManager* CSTKPaintManager::Instance() {
    if (!g_global)
        SetTheme(0);
    return g_global;
}

void CSTKPaintManager::Done() {
    if (g_global)
        g_global->InternalRelease();
    g_global = nullptr;
}

// An index outside the table is returned as a colour itself, so a caller can pass either. Values 0
// to 62 are always looked up: 62 reads the table, 63 comes back as the colour 63.
win::COLORREF CSTKPaintManager::GetColor(int index) const {
    if (index >= 0 && index < kColorCount)
        return m_arrColor[index].GetColor();
    return static_cast<win::COLORREF>(index);
}

// Both arrays must hold count entries; pairs whose index is outside the table are skipped.
void CSTKPaintManager::SetColors(int count, const int* indexes, const win::COLORREF* colors) {
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] < kColorCount)
            m_arrColor[indexes[i]].SetStandardValue(colors[i]);
}

void CSTKPaintManager::SetColor(int index, win::COLORREF color) {
    if (index >= 0 && index < kColorCount)
        m_arrColor[index].SetCustomValue(color);
}

int CSTKPaintManager::GetControlHeight() const { return std::max(m_nTextHeight, 22); }

// With a text height of 19, a fixed row height gives 2 * 19 - 17 = 21; otherwise h is 22 and the
// result 27.
int CSTKPaintManager::GetSplitDropDownHeight() const {
    if (m_nFixedRowHeight > 0)
        return 2 * m_nTextHeight - 17;
    const int h = std::max(m_nTextHeight + 3, 22);
    return 2 * h - 17;
}

// Automatic sizes are multiples of 8 that fit the control height less 4. A height of 22 gives 16
// and 32; a height of 26 gives 16 and 40, because the large size doubles before dividing.
win::CSize CSTKPaintManager::GetAutoIconSize(win::BOOL large) const {
    if (!m_bAutoResizeIcons)
        return large ? win::CSize(32, 32) : win::CSize(16, 16);
    const int h = GetControlHeight();
    int n = large ? 2 * (h - 4) / 8 : (h - 4) / 8;
    n = std::max(n, 2);
    return win::CSize(8 * n, 8 * n);
}

// 7 follows the colour manager's current theme, or gives 0 when Luna colours are disabled; 6 takes
// the detected theme regardless of that switch; other values are returned as they are.
int CSTKPaintManager::GetCurrentSystemTheme() const {
    const CSTKColorManager& colors = CSTKColorManager::Instance();
    if (m_nSystemTheme == 7)
        return colors.m_bDisableLunaColors ? 0 : colors.GetCurrentSystemTheme();
    if (m_nSystemTheme == 6)
        return colors.GetDetectedSystemTheme();
    return m_nSystemTheme;
}

// The fonts stay owned by the manager, and SetCommandBarsFontIndirect recreates them, so don't
// keep a raw font handle across a refresh.
win::CFont* CSTKPaintManager::GetControlFont(int barPosition, win::BOOL bold) {
    if (barPosition == 2 || barPosition == 3)
        return bold ? &m_fontVertBold : &m_fontVert;
    return bold ? &m_fontRegularBold : &m_fontRegular;
}

void CSTKPaintManager::RefreshMetrics() {
    UpdateFonts();
    // The global colours must be renewed before the loop copies them, or the table would keep the
    // old ones.
    CSTKColorManager::RefreshGlobalColors();
    const CSTKColorManager& colors = CSTKColorManager::Instance();
    for (int i = 0; i < kColorCount; ++i)
        m_arrColor[i].SetStandardValue(colors.GetColor(static_cast<win::COLORREF>(i)));
    m_clrPopupShadow = 0;
    m_clrStatusTextColor = GetColor(18);
    m_clr3DShadow.SetStandardValue(GetColor(16));
    m_clr3DHighlight.SetStandardValue(GetColor(20));
    m_grcBar.SetStandardValue(GetColor(15), GetColor(16), 0.5f);
    // Closed whatever the flag says, so a refresh after m_bThemedStatusBar is turned off leaves no
    // theme open. The text colour set above stays unless the theme supplies one.
    m_themeStatusBar.CloseThemeData();
    if (m_bThemedStatusBar) {
        m_themeStatusBar.OpenThemeData(nullptr, "STATUS");
        win::COLORREF text = 0;
        if (m_themeStatusBar.IsAppThemed() && m_themeStatusBar.GetThemeColor(1, 0, 3803, &text) == 0)
            m_clrStatusTextColor = text;
    }
    m_themeButton.CloseThemeData();
    if (m_bThemedCheckBox)
        m_themeButton.OpenThemeData(nullptr, "BUTTON");
    m_pGalleryPaintManager->RefreshMetrics();
}

void CSTKPaintManager::UpdateFonts() {
    win::NONCLIENTMETRICS metrics;
    // On failure the existing fonts and text height are kept.
    if (!win::SystemParametersInfo(win::SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return;
    const bool clearType = m_bClearTypeTextQuality && CSTKOsVersion::Instance().IsWinXPOrGreater();
    const win::BYTE charSet = m_bUseResourceCharSet ? CSTKResourceManager::Instance().GetLanguageInfo().nFontCharSet
                                                    : metrics.lfMenuFont.lfCharSet;
    // Skipped once a caller has set its own font with useSystemFont false, so that font survives
    // refreshes. A menu height of -9 becomes -11, -15 stays, and zero or a positive height passes
    // unchanged.
    if (m_bUseStandardFont) {
        win::LOGFONT font;
        const win::LOGFONT& menu = metrics.lfMenuFont;
        // Never smaller than 11 pixels.
        font.lfHeight = menu.lfHeight < 0 ? std::min(menu.lfHeight, static_cast<win::LONG>(-11)) : menu.lfHeight;
        font.lfWeight = menu.lfWeight;
        font.lfItalic = menu.lfItalic;
        font.lfQuality = clearType ? kClearTypeQuality : menu.lfQuality;
        font.lfCharSet = charSet;
        copyFace(font, menu.lfFaceName);
        SetCommandBarsFontIndirect(&font, win::TRUE);
    }

    win::LOGFONT icon;
    win::SystemParametersInfo(win::SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0);
    win::LOGFONT small = metrics.lfSmCaptionFont;
    win::LOGFONT status = metrics.lfStatusFont;
    for (win::LOGFONT* f : {&icon, &small, &status}) {
        if (clearType)
            f->lfQuality = kClearTypeQuality;
        f->lfCharSet = charSet;
    }
    win::LOGFONT iconBold = icon;
    iconBold.lfWeight = 700;
    const struct {
        CSTKPaintManagerFont* font;
        const win::LOGFONT* from;
    } fonts[] = {
        {&m_fontSmCaption, &small}, {&m_fontIcon, &icon}, {&m_fontIconBold, &iconBold}, {&m_fontStatus, &status}};
    for (const auto& f : fonts) {
        // A font that is not marked standard and already has a handle is kept; the others are
        // rebuilt from the system settings.
        if (!f.font->m_bStandardFont && f.font->GetSafeHandle())
            continue;
        f.font->DeleteObject();
        f.font->CreateFontIndirect(f.from);
    }
}

void CSTKPaintManager::deleteCommandBarFonts() {
    m_fontRegular.DeleteObject();
    m_fontRegularBold.DeleteObject();
    m_fontVert.DeleteObject();
    m_fontVertBold.DeleteObject();
}

// A null logFont changes only the flag. Otherwise the four command bar fonts are rebuilt and the
// text height is measured anew.
void CSTKPaintManager::SetCommandBarsFontIndirect(const win::LOGFONT* logFont, win::BOOL useSystemFont) {
    m_bUseStandardFont = useSystemFont;
    if (!logFont)
        return;
    win::LOGFONT font = *logFont;
    if (m_bClearTypeTextQuality && CSTKOsVersion::Instance().IsWinXPOrGreater())
        font.lfQuality = kClearTypeQuality;
    deleteCommandBarFonts();
    // When UpdateFonts is the caller, its closing loop finds no handle here and creates the bold
    // icon font again.
    m_fontIconBold.DeleteObject();
    if (strcasecmp(font.lfFaceName, m_strOfficeFont.GetString()) == 0)
        m_bUseOfficeFont = win::TRUE;
    // The Office face replaces only a system font, and only when installed; a caller's own face is
    // kept.
    if (m_bUseOfficeFont && m_bUseStandardFont && CSTKDrawHelpers::FontExists(m_strOfficeFont))
        copyFace(font, m_strOfficeFont);
    m_fontRegular.CreateFontIndirect(&font);
    const win::LONG weight = font.lfWeight;
    font.lfWeight = 700;
    m_fontRegularBold.CreateFontIndirect(&font);

    // The vertical pair starts from the original weight again. Escapement counts tenths of a
    // degree, so 2700 turns the text by 270 degrees and it reads downwards.
    font.lfWeight = weight;
    font.lfOrientation = 900;
    font.lfEscapement = 2700;
    copyFace(font, CSTKDrawHelpers::GetDefaultFontFace(m_bUseOfficeFont));
    m_fontVert.CreateFontIndirect(&font);
    font.lfWeight = 700;
    m_fontVertBold.CreateFontIndirect(&font);

    win::HDC screen = win::GetDC(nullptr);
    if (screen) {
        // The old font is selected back before the screen DC is released. A space 13 pixels high
        // gives a text height of 19, which GetControlHeight raises to 22; without a DC the former
        // height stays.
        win::HGDIOBJ old = win::SelectObject(screen, static_cast<win::HFONT>(m_fontRegular));
        win::SIZE space{};
        win::GetTextExtentPoint32(screen, " ", 1, &space);
        win::SelectObject(screen, old);
        win::ReleaseDC(nullptr, screen);
        m_nTextHeight = space.cy + 6;
    }
}

}  // namespace VNT
