// The classic controls' shared system data: colours copied from the
// toolkit's colour table, system metrics, cursors, fonts and a few
// operating-system facts, built on first use and refreshed on request.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/window/WinTypes.h"

#include <cstdint>

namespace VNT {

// A LOGFONT in its 60-byte form followed by one 32-bit value.
struct STAuxFontRecord {
    STAuxFontRecord();
    explicit STAuxFontRecord(const win::LOGFONT& font);

    win::LOGFONT lf;
    std::uint32_t dwReserved;
};
static_assert(sizeof(win::LOGFONT) == 60, "the font record holds the 60-byte LOGFONT");
static_assert(sizeof(STAuxFontRecord) == 64, "LOGFONT and one 32-bit value");

class CSTAuxData {
public:
    static constexpr int kColorCount = 40;
    // The colour table entries the forty colours are copied from, in order.
    static const int kColorIndexes[kColorCount];

    static CSTAuxData& Instance();
    CSTAuxData();
    virtual ~CSTAuxData() = default;
    CSTAuxData(const CSTAuxData&) = delete;
    CSTAuxData& operator=(const CSTAuxData&) = delete;

    // Refreshes the colour table first, then copies the forty colours.
    void LoadSysColors();
    void LoadSysMetrics();
    void LoadSysCursors();
    // Rebuilds the fonts; null faces take the system's (see the source).
    void UpdateSysFonts(const char* face = nullptr, const char* verticalFace = nullptr);
    // Colours, metrics and fonts again.
    void RefreshAll();
    // What the two broadcasts do: WM_SYSCOLORCHANGE reloads the colours,
    // WM_SETTINGCHANGE the metrics and fonts; then every family's theme
    // refreshes its metrics and its controls are told. Other messages are
    // ignored.
    void OnSystemChange(win::UINT message);

    win::COLORREF m_colors[kColorCount] = {};

    win::HCURSOR m_hcurDragMove = nullptr;
    win::HCURSOR m_hcurDragCopy = nullptr;
    win::HCURSOR m_hcurDragNone = nullptr;
    win::HCURSOR m_hcurHand = nullptr;
    win::HCURSOR m_hcurVSplitBar = nullptr;  // columns: left and right
    win::HCURSOR m_hcurHSplitBar = nullptr;  // rows: up and down
    win::HCURSOR m_hcurMove = nullptr;

    int m_cxSmIcon = 0;
    int m_cySmIcon = 0;
    int m_cxSize = 0;  // always 18
    int m_cySize = 0;  // always 18
    int m_cxHThumb = 0;
    int m_cyVThumb = 0;
    int m_cyMenuItem = 0;

    win::CFont m_font;
    win::CFont m_fontBold;
    win::CFont m_fontULine;
    win::CFont m_fontVert;
    win::CFont m_fontVertBold;
    win::CFont m_fontIconTitle;
    win::CFont m_fontIconTitleBold;
    win::CFont m_fontMarlett;
    win::CFont m_fontStatus;
    win::CFont m_fontSmCaption;

    win::BOOL m_bWin95 = win::FALSE;
    win::BOOL m_bWin98 = win::FALSE;
    win::BOOL m_bWinNT4 = win::FALSE;
    win::BOOL m_bWin2K = win::FALSE;
    win::BOOL m_bWinXP = win::FALSE;

    win::BOOL m_bUseTahoma = win::FALSE;
    win::BOOL m_bNoScreenCopyShadows = win::FALSE;
    win::BOOL m_bDropShadows = win::TRUE;

    std::int32_t m_nComCtlVersion = -1;

private:
    void deleteFonts();
    // Listens, on the thread that built the data, for the broadcasts that
    // reach its top-level windows.
    void listen();
    static win::LRESULT callWndProc(int code, win::WPARAM wParam, win::LPARAM lParam);
    win::HHOOK m_hListener = nullptr;
};

}  // namespace VNT
