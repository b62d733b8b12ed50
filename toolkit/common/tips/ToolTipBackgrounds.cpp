// The backgrounds of the Luna and Office 2007 tips.
#include "platform/mfc/window/CDC.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/tips/ToolTipContextToolTip.h"

namespace VNT {

namespace {

// Packs red into the low byte, the order COLORREF uses: rgb(255, 212, 151) gives 0x97D4FF.
constexpr win::COLORREF rgb(int r, int g, int b)
{
    return static_cast<win::COLORREF>(r | (g << 8) | (b << 16));
}

// Draws a border one pixel wide inside the rectangle as four thin fills. Right and bottom are
// exclusive, so the last column starts at right - 1; the corners are filled twice with the same
// colour.
void frame(win::CDC* dc, const win::RECT& r, win::COLORREF color)
{
    const win::RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                               {r.left, r.bottom - 1, r.right, r.bottom},
                               {r.left, r.top, r.left + 1, r.bottom},
                               {r.right - 1, r.top, r.right, r.bottom}};
    for (const win::RECT& side : sides)
        dc->FillSolidRect(&side, color);
}

}  // namespace

void CSTKLunaToolTip::DrawTipBackground(win::CDC* dc, const win::RECT& client)
{
    const int theme = CSTKColorManager::Instance().GetCurrentSystemTheme();
    // A theme outside the range from blue to aero gets the base class's plain background, which
    // uses the context's colours, and no gradient.
    if (theme < stkSystemThemeBlue || theme > stkSystemThemeAero) {
        CSTKToolTipContextToolTip::DrawTipBackground(dc, client);
        return;
    }
    CSTKDrawHelpers::Instance().GradientFill(dc, &client, rgb(255, 212, 151), rgb(255, 242, 200), win::FALSE);
    // Themes in the range other than olive and silver all share the dark blue border.
    const win::COLORREF border = theme == stkSystemThemeOlive    ? rgb(63, 93, 56)
                                 : theme == stkSystemThemeSilver ? rgb(75, 75, 111)
                                                                 : rgb(0, 0, 128);
    frame(dc, client, border);
}

void CSTKOffice2007ToolTip::DrawTipBackground(win::CDC* dc, const win::RECT& client)
{
    // No theme resource is installed: the look's defaults.
    CSTKDrawHelpers::Instance().GradientFill(dc, &client, rgb(255, 255, 255), rgb(201, 217, 239), win::FALSE);
    frame(dc, client, rgb(118, 118, 118));
}

}  // namespace VNT
