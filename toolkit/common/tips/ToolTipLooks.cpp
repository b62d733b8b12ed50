// The looks derived from the drawn tip: the Luna and Office 2007
// backgrounds and the rich-text content.
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/SystemTables.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/common/tips/ToolTipContextToolTip.h"

#include <algorithm>
#include <cstring>

namespace VNT {

namespace {

// Packs red into the low byte, green into the next and blue into the third, so rgb(0, 0, 128)
// gives 0x800000. Components must lie in 0 to 255, as nothing masks them and a larger one spills
// into its neighbour.
constexpr win::COLORREF rgb(int r, int g, int b) { return static_cast<win::COLORREF>(r | (g << 8) | (b << 16)); }

// Draws a one-pixel border as four thin fills. The right and bottom of a rectangle are exclusive,
// hence the - 1, which keeps those two lines inside r.
void frame(win::CDC* dc, const win::RECT& r, win::COLORREF color) {
    const win::RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                               {r.left, r.bottom - 1, r.right, r.bottom},
                               {r.left, r.top, r.left + 1, r.bottom},
                               {r.right - 1, r.top, r.right, r.bottom}};
    for (const win::RECT& side : sides)
        dc->FillSolidRect(&side, color);
}

}  // namespace

void CSTKLunaToolTip::DrawTipBackground(win::CDC* dc, const win::RECT& client) {
    const int theme = CSTKColorManager::Instance().GetCurrentSystemTheme();
    // Outside the range from blue to Aero the plain base background is drawn, with no gradient.
    if (theme < stkSystemThemeBlue || theme > stkSystemThemeAero) {
        CSTKToolTipContextToolTip::DrawTipBackground(dc, client);
        return;
    }
    CSTKDrawHelpers::Instance().GradientFill(dc, &client, rgb(255, 212, 151), rgb(255, 242, 200), win::FALSE);
    // Only olive and silver have their own border; the other themes in the range share the dark
    // blue.
    const win::COLORREF border = theme == stkSystemThemeOlive    ? rgb(63, 93, 56)
                                 : theme == stkSystemThemeSilver ? rgb(75, 75, 111)
                                                                 : rgb(0, 0, 128);
    frame(dc, client, border);
}

void CSTKOffice2007ToolTip::DrawTipBackground(win::CDC* dc, const win::RECT& client) {
    // No theme resource is installed: the look's defaults.
    CSTKDrawHelpers::Instance().GradientFill(dc, &client, rgb(255, 255, 255), rgb(201, 217, 239), win::FALSE);
    frame(dc, client, rgb(118, 118, 118));
}

// Besides measuring, this loads the text and format into m_richRender. DrawTipContent ignores its
// tool and draws what was loaded last, so measure a tool before drawing it.
win::SIZE CSTKRichEditToolTip::CalcTipSize(TOOLITEM* tool) {
    const win::CString text = GetToolText(tool);
    if (text.IsEmpty())
        return win::SIZE{0, 0};
    win::CClientDC dc(this);
    win::LOGFONT font{};
    win::GetObject(static_cast<win::HFONT>(m_pContext->GetFont()), sizeof font, &font);
    win::CHARFORMATW format = m_richRender.GetCharFormat();
    format.dwEffects = 0;  // bold, italic, underline, strike-out and protected cleared
    const int dpi = dc.GetSafeHdc() ? win::GetDeviceCaps(dc.GetSafeHdc(), win::LOGPIXELSY) : 96;
    // The rich format wants twips, 1440 to the inch, while lfHeight is in pixels and negative for
    // a character height: -12 at 96 dpi gives 180 twips, or 9 points.
    format.yHeight = -(font.lfHeight * 1440 / (dpi ? dpi : 96));
    format.crTextColor = m_pContext->GetTipTextColor();
    std::memset(format.szFaceName, 0, sizeof format.szFaceName);
    const std::u16string face = CSTKMultiByteToWide(font.lfFaceName).str();
    // At most 31 characters are copied, so the last zero from the memset ends the name.
    std::memcpy(format.szFaceName, face.data(), std::min<std::size_t>(face.size(), 31) * sizeof(char16_t));
    m_richRender.SetDefaultCharFormat(format);
    m_richRender.SetText(text);
    const win::RECT& margin = m_pContext->GetMargin();
    int maxWidth = m_pContext->GetMaxTipWidth();
    // A maximum width of -1 means no limit was set, so the screen width bounds the wrapping.
    if (maxWidth == -1)
        maxWidth = win::GetSystemMetrics(win::SM_CXSCREEN);
    // The 6 is 3 pixels of padding on each side: a maximum of 200 with margins of 2 leaves 190 for
    // the text.
    const win::SIZE extent = m_richRender.GetTextExtent(&dc, maxWidth - (margin.left + margin.right + 6));
    if (extent.cx <= 0 || extent.cy <= 0)
        return win::SIZE{0, 0};
    return win::SIZE{extent.cx + margin.left + margin.right + 6, extent.cy + margin.top + margin.bottom + 6};
}

void CSTKRichEditToolTip::DrawTipContent(win::CDC* dc, TOOLITEM*, const win::RECT& client) {
    const win::RECT& margin = m_pContext->GetMargin();
    // Undoes the margins and padding that CalcTipSize added; the two must change together.
    const win::RECT content{client.left + margin.left + 3, client.top + margin.top + 3, client.right - margin.right - 3,
                            client.bottom - margin.bottom - 3};
    m_richRender.DrawText(dc, content);
}

}  // namespace VNT
