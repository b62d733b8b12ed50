/*
 * Builds the toolkit's colour palette from the system colours and, for known desktop styles, from
 * fixed tables. RefreshColors detects the style, copies the system colours, assigns base values to
 * the derived indexes, then blends and corrects them; the order matters because later steps read
 * earlier results. Lookups then choose between an override, a style colour and the standard value.
 * Contrast is judged as distance in a weighted colour space. SetColor recomputes nothing until
 * RefreshColors runs again.
 */
#include "toolkit/common/color/ColorManager.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Painting.h"
#include "toolkit/common/theme/WinThemeWrapper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace VNT {

using namespace win;

namespace {

constexpr int kFace = COLOR_BTNFACE;
constexpr int kShadow = COLOR_BTNSHADOW;
constexpr int kWindow = COLOR_WINDOW;
constexpr int kHighlight = COLOR_HIGHLIGHT;
constexpr int kGrayText = COLOR_GRAYTEXT;
constexpr int kHighlightText = COLOR_HIGHLIGHTTEXT;
constexpr int kWindowText = COLOR_WINDOWTEXT;
constexpr int kMenuText = COLOR_MENUTEXT;
constexpr int kButtonText = COLOR_BTNTEXT;
constexpr int kBlack = -1;  // the base assignment's literal black

// The base assignment of indexes 30 to 61 (62 is never assigned).
constexpr int kBase[] = {
    kFace,       kWindow,        kHighlight, kHighlight,     kShadow,    kGrayText, kWindow,     kHighlight,
    kShadow,     kShadow,        kShadow,    kWindow,        kShadow,    kShadow,   kWindowText, kMenuText,
    kButtonText, kHighlightText, kShadow,    kHighlightText, kHighlight, kFace,     kShadow,     kFace,
    kShadow,     kFace,          kFace,      kShadow,        kGrayText,  kBlack,    kShadow,     kShadow,
};
// RefreshColors copies exactly 32 entries, so a shorter table would be read past its end.
static_assert(sizeof kBase / sizeof kBase[0] == 32, "indexes 30 to 61");

// The colour at index becomes percent of colour a plus the rest of colour b. The percent follows
// BlendColors' two scales: 70 means 70%, but 165 means 16.5%.
struct Blend {
    int index, a, b, percent;
};
// Rows read system colours or index 46, which no row writes, so their order is free. 43 and 61 see
// 46 before its contrast correction.
constexpr Blend kBlends[] = {
    {30, kWindow, kFace, 165},  {31, kHighlight, kWindow, 30}, {33, kHighlight, kWindow, 50},
    {41, kFace, kWindow, 143},  {35, kGrayText, kWindow, 70},  {38, kShadow, kWindow, 75},
    {39, kShadow, kWindow, 70}, {43, 46, kShadow, 20},         {61, 46, kShadow, 15},
    {40, kShadow, kWindow, 90}, {42, kFace, kShadow, 90},
};

struct Correction {
    int index, reference, color, threshold;
};
// Rows run in order and later ones use earlier results as reference: 33 is settled before 37 and
// 47, and 31 before 45.
constexpr Correction kCorrections[] = {
    {31, 30, 31, 50},  {32, 30, 13, 100}, {33, 30, 33, 30},  {35, 41, 35, 80},  {37, 33, 37, 100},
    {38, 30, 38, 85},  {39, 30, 39, 50},  {43, 41, 43, 100}, {61, 30, 61, 100}, {40, 30, 40, 80},
    {44, 41, 44, 180}, {45, 31, 45, 180}, {46, 30, 46, 180}, {47, 33, 47, 180},
};

// The style table: blue (styles 1, 4, 5), olive (2), silver (3).
struct StyleColor {
    int index;
    COLORREF blue, olive, silver;
};
constexpr StyleColor kStyleColors[] = {
    {30, RGB(158, 190, 245), RGB(217, 217, 167), RGB(215, 215, 229)},
    {31, RGB(255, 238, 194), RGB(255, 238, 194), RGB(255, 238, 194)},
    {32, RGB(0, 0, 128), RGB(63, 93, 56), RGB(75, 75, 111)},
    {33, RGB(254, 128, 62), RGB(254, 128, 62), RGB(254, 128, 62)},
    {36, RGB(255, 192, 111), RGB(255, 192, 111), RGB(255, 192, 111)},
    {37, RGB(0, 0, 128), RGB(63, 93, 56), RGB(75, 75, 111)},
    {38, RGB(39, 65, 118), RGB(81, 94, 51), RGB(84, 84, 117)},
    {39, RGB(106, 140, 203), RGB(96, 128, 88), RGB(110, 109, 143)},
    {40, RGB(109, 150, 208), RGB(159, 174, 122), RGB(168, 167, 190)},
    {41, RGB(246, 246, 246), RGB(244, 244, 238), RGB(253, 250, 255)},
    {43, RGB(0, 45, 150), RGB(117, 141, 94), RGB(124, 124, 148)},
    {47, RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)},
    {50, RGB(0, 0, 128), RGB(63, 93, 56), RGB(75, 75, 111)},
    {59, RGB(22, 30, 54), RGB(31, 34, 25), RGB(36, 32, 41)},
};

struct StyleGradient {
    COLORREF first, second;
    float factor;
};
// Gradients 0 to 6 of the blue, olive and silver styles.
constexpr StyleGradient kStyleGradients[3][7] = {
    {{RGB(89, 135, 214), RGB(0, 45, 150), 0.5f},
     {RGB(158, 190, 245), RGB(196, 218, 250), 0.5f},
     {RGB(89, 135, 214), RGB(0, 45, 150), 0.5f},
     {RGB(221, 236, 254), RGB(129, 169, 226), 0.75f},
     {RGB(227, 239, 255), RGB(135, 173, 228), 0.5f},
     {RGB(203, 221, 246), RGB(121, 161, 220), 0.5f},
     {RGB(227, 239, 255), RGB(147, 181, 231), 0.5f}},
    {{RGB(175, 192, 130), RGB(99, 122, 68), 0.5f},
     {RGB(217, 217, 167), RGB(242, 241, 228), 0.5f},
     {RGB(120, 142, 111), RGB(73, 91, 67), 0.5f},
     {RGB(244, 247, 222), RGB(183, 198, 145), 0.3f},
     {RGB(255, 255, 237), RGB(184, 199, 146), 0.3f},
     {RGB(230, 230, 209), RGB(164, 180, 120), 0.3f},
     {RGB(236, 240, 213), RGB(194, 206, 159), 0.5f}},
    {{RGB(168, 167, 191), RGB(112, 111, 145), 0.5f},
     {RGB(215, 215, 229), RGB(243, 243, 247), 0.5f},
     {RGB(168, 167, 191), RGB(119, 118, 151), 0.5f},
     {RGB(249, 249, 255), RGB(156, 155, 183), 0.75f},
     {RGB(249, 249, 255), RGB(159, 157, 185), 0.75f},
     {RGB(215, 215, 226), RGB(128, 126, 158), 0.75f},
     {RGB(233, 231, 241), RGB(186, 185, 205), 0.5f}},
};
// Index 54 by style column; without a style it keeps the shadow colour of the base assignment.
constexpr COLORREF kStyleIndex54[3] = {RGB(0, 45, 150), RGB(96, 128, 88), RGB(124, 124, 148)};

// The column of a style's tables: 0 blue, 1 olive, 2 silver; -1 none.
int styleColumn(int style) {
    switch (style) {
    case stkSystemThemeBlue:
    case stkSystemThemeRoyale:
    case stkSystemThemeAero: return 0;
    case stkSystemThemeOlive: return 1;
    case stkSystemThemeSilver: return 2;
    default: return -1;
    }
}

// The weighted colour space: white lies about 440.85 from black; 442 is
// the ceiling the adjustments use.
constexpr double kRed = 195, kGreen = 390, kBlue = 65;
constexpr double kCeiling = 442;

// A colour as a point whose axes run to 195, 390 and 65 instead of 255, so plain distance counts
// green most and blue least.
struct Weighted {
    double r, g, b;
};

Weighted weighted(COLORREF c) {
    return Weighted{GetRValue(c) * kRed / 255, GetGValue(c) * kGreen / 255, GetBValue(c) * kBlue / 255};
}

double length(const Weighted& v) { return std::sqrt(v.r * v.r + v.g * v.g + v.b * v.b); }

// Clamps because PushAwayColor can yield points outside the colour range; adding 0.5 rounds to the
// nearest channel value.
int toChannel(double v, double scale) {
    v = std::min(std::max(v, 0.0), scale);
    const int c = static_cast<int>(v * 255 / scale + 0.5);
    return std::min(std::max(c, 0), 255);
}

COLORREF fromWeighted(const Weighted& v) {
    return RGB(toChannel(v.r, kRed), toChannel(v.g, kGreen), toChannel(v.b, kBlue));
}

// The distance of a colour from black, truncated.
int brightness(COLORREF c) { return static_cast<int>(CSTKColorManager::ColorDistance(c, 0)); }

// The threshold scaled by the reference's brightness (integer arithmetic):
// a reference darker than 220 doubles it.
int scaledThreshold(COLORREF reference, int threshold) {
    // Integer division makes this a switch, not a ramp: brightness 219 gives 2 - 0 and doubles the
    // threshold, 220 gives 2 - 1 and leaves it alone.
    return (2 - std::min(brightness(reference), 220) / 220) * threshold;
}

std::string lower(const char* text) {
    std::string s = text;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char may hold.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

CSTKColorManager& CSTKColorManager::Instance() {
    static CSTKColorManager* instance = new CSTKColorManager;
    return *instance;
}

CSTKColorManager::CSTKColorManager() {
    // CLR_NONE marks an empty slot; the lookups would take a zeroed slot for black.
    std::fill(std::begin(m_arrCustomColor), std::end(m_arrCustomColor), CLR_NONE);
    std::fill(std::begin(m_arrLunaColor), std::end(m_arrLunaColor), CLR_NONE);
    RefreshColors();
    m_grcGradients[7].SetStandardValue(RGB(255, 213, 140), RGB(255, 173, 85));
    m_grcGradients[8].SetStandardValue(RGB(254, 142, 75), RGB(255, 207, 139));
    m_grcGradients[9].SetStandardValue(RGB(255, 242, 200), RGB(255, 212, 151));
}

COLORREF CSTKColorManager::GetColor(COLORREF index) const {
    if (index > STKCOLOR_LAST)
        return index;
    return m_arrCustomColor[index] != CLR_NONE ? m_arrCustomColor[index] : m_arrStandardColor[index];
}

COLORREF CSTKColorManager::GetLunaColor(COLORREF index) const {
    // A style's table entry wins even over a colour set with SetColor; the override shows only
    // where the table has no entry.
    if (index >= STKCOLOR_BASE && index <= STKCOLOR_LAST && m_arrLunaColor[index] != CLR_NONE)
        return m_arrLunaColor[index];
    return GetColor(index);
}

void CSTKColorManager::SetColor(COLORREF index, COLORREF value) {
    if (index <= STKCOLOR_LAST)
        m_arrCustomColor[index] = value;
}

COLORREF CSTKColorManager::BlendColors(COLORREF a, COLORREF b, int percent) {
    // Below 100 percent counts in hundredths, from 100 on in thousandths, so 100 itself means 10%.
    // h is half the divisor and rounds to nearest. With percent 165, channels 255 and 200 give
    // (165 * 255 + 835 * 200 + 500) / 1000 = 209.
    const int d = percent < 100 ? 100 : 1000;
    const int h = percent < 100 ? 50 : 500;
    auto channel = [&](int x, int y) { return (percent * x + (d - percent) * y + h) / d; };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

BOOL CSTKColorManager::IsLowResolution(HDC hdc) const {
    int bits = 0;
    if (hdc) {
        bits = GetDeviceCaps(hdc, BITSPIXEL);
    } else if (m_pfnDesktopBitsPerPixel) {
        bits = m_pfnDesktopBitsPerPixel();
    } else {
        HDC desktop = GetDC(nullptr);
        if (!desktop)
            return FALSE;
        bits = GetDeviceCaps(desktop, BITSPIXEL);
        ReleaseDC(nullptr, desktop);
    }
    // A reported depth of 0 answers FALSE, as does a desktop device context that cannot be had.
    return bits >= 1 && bits <= 8 ? TRUE : FALSE;
}

int CSTKColorManager::GetCurrentSystemTheme() const {
    return m_nForcedSystemTheme == stkSystemThemeAuto || m_nForcedSystemTheme == stkSystemThemeDefault
               ? m_nDetectedSystemTheme
               : m_nForcedSystemTheme;
}

COLORREF CSTKColorManager::sysColor(int index) const {
    return m_pfnGetSysColor ? m_pfnGetSysColor(index) : GetSysColor(index);
}

// Style 0 has no table column, so disabling the Luna colours makes styleColumn answer -1.
int CSTKColorManager::styleForTables() const { return m_bDisableLunaColors ? 0 : GetCurrentSystemTheme(); }

int CSTKColorManager::detectSystemTheme() {
    CSTKWinThemeWrapper wrapper;
    // At low colour depth even an active theme counts as no style.
    if (!wrapper.IsThemeActive() || IsLowResolution())
        return stkSystemThemeNone;
    char file[260] = {}, color[260] = {}, size[260] = {};
    if (wrapper.GetCurrentThemeName(file, 260, color, 260, size, 260) < 0)
        return stkSystemThemeNone;
    // Terminates the buffers by hand, so the string building below stays inside them even if a
    // name was cut without a terminator.
    file[259] = color[259] = size[259] = 0;
    const std::string fileName = lower(file);
    const std::string colorName = lower(color);
    // The theme file may come with its path, hence the substring search, while the colour scheme
    // must match whole. An unlisted scheme falls through to the checks below.
    if (fileName.find("luna.msstyles") != std::string::npos ||
        fileName.find("winxp.luna.cjstyles") != std::string::npos) {
        if (colorName == "normalcolor")
            return stkSystemThemeBlue;
        if (colorName == "homestead")
            return stkSystemThemeOlive;
        if (colorName == "metallic")
            return stkSystemThemeSilver;
    }
    if (m_bEnableRoyaleDetection && (fileName.find("royale.msstyles") != std::string::npos ||
                                     fileName.find("winxp.royale.cjstyles") != std::string::npos))
        return stkSystemThemeRoyale;
    if (m_bEnableAeroDetection && fileName.find("aero.msstyles") != std::string::npos)
        return stkSystemThemeAero;
    return stkSystemThemeNone;
}

void CSTKColorManager::refreshStyleTable() {
    // Clearing first drops the entries of a previous style; indexes without a row stay empty, and
    // GetLunaColor falls back to GetColor for them.
    std::fill(std::begin(m_arrLunaColor), std::end(m_arrLunaColor), CLR_NONE);
    const int column = styleColumn(styleForTables());
    if (column < 0)
        return;
    for (const StyleColor& s : kStyleColors)
        m_arrLunaColor[s.index] = column == 0 ? s.blue : column == 1 ? s.olive : s.silver;
}

void CSTKColorManager::refreshGradients(bool lowResolution) {
    const COLORREF face = effective(kFace), shadow = effective(kShadow), window = effective(kWindow);
    const int column = styleColumn(styleForTables());
    // Without a style the gradients are mixed from face, shadow and window. Mind the two percent
    // scales: 215 is 21.5% face, while 93 is 93%.
    if (column < 0) {
        m_grcGradients[0].SetStandardValue(shadow, shadow);
        m_grcGradients[1].SetStandardValue(face, BlendColors(face, window, 215));
        m_grcGradients[2].SetStandardValue(face, shadow);
        m_grcGradients[3].SetStandardValue(BlendColors(face, window, 205), face);
        m_grcGradients[4].SetStandardValue(BlendColors(face, window, 145), BlendColors(face, window, 93));
        m_grcGradients[5].SetStandardValue(BlendColors(face, window, 40), BlendColors(face, shadow, 95));
        m_grcGradients[6].SetStandardValue(BlendColors(face, window, 165), BlendColors(face, window, 42));
    } else {
        for (int g = 0; g < 7; ++g) {
            const StyleGradient& s = kStyleGradients[column][g];
            m_grcGradients[g].SetStandardValue(s.first, s.second, s.factor);
        }
        m_arrStandardColor[54] = kStyleIndex54[column];
    }
    // Runs after either branch, so a forced style also gets the plain face colour here at low
    // depth.
    if (lowResolution) {
        m_grcGradients[1].SetStandardColor(face);
        m_grcGradients[3].SetStandardColor(face);
    }
}

void CSTKColorManager::RefreshColors() {
    m_nDetectedSystemTheme = detectSystemTheme();
    const bool lowResolution = IsLowResolution() != FALSE;

    m_arrStandardColor[0] = 0;
    for (int i = 1; i < STKCOLOR_BASE; ++i)
        m_arrStandardColor[i] = sysColor(i);
    for (int i = 0; i < 32; ++i)
        m_arrStandardColor[STKCOLOR_BASE + i] = kBase[i] == kBlack ? 0 : effective(kBase[i]);
    m_arrStandardColor[62] = 0;

    refreshStyleTable();
    // At low depth the derived indexes keep their base assignment: blends and contrast corrections
    // are skipped.
    if (lowResolution) {
        refreshGradients(true);
        return;
    }

    for (const Blend& b : kBlends)
        m_arrStandardColor[b.index] = BlendColors(effective(b.a), effective(b.b), b.percent);

    const COLORREF face = effective(kFace);
    // Keeps 30 close to the face colour: if it lies farther away than the scaled threshold, it is
    // pulled back to that distance.
    if (HasContrast(face, effective(30), 35))
        m_arrStandardColor[30] = PullTowardsColor(face, effective(30), 35);

    for (const Correction& c : kCorrections) {
        const COLORREF reference = effective(c.reference), color = effective(c.color);
        if (!HasContrast(reference, color, c.threshold))
            m_arrStandardColor[c.index] = PushAwayColor(reference, color, c.threshold);
    }

    // Follows the correction that pushes 35 away from 41 when closer than 80, so the two steps
    // together aim at a band of 80 to 145, before scaling.
    if (HasContrast(effective(41), effective(35), 145))
        m_arrStandardColor[35] = PullTowardsColor(effective(41), effective(35), 145);

    // Each term truncates by itself, so the sum cannot pass 255: three channels of 255 give 127 +
    // 102 + 25 = 254.
    auto mix36 = [](int c30, int c5, int c13) { return c30 * 50 / 100 + c5 * 40 / 100 + c13 * 10 / 100; };
    const COLORREF c30 = effective(30), c5 = effective(kWindow), c13 = effective(kHighlight);
    m_arrStandardColor[36] =
        RGB(mix36(GetRValue(c30), GetRValue(c5), GetRValue(c13)), mix36(GetGValue(c30), GetGValue(c5), GetGValue(c13)),
            mix36(GetBValue(c30), GetBValue(c5), GetBValue(c13)));

    const int faceMax = std::max({GetRValue(face), GetGValue(face), GetBValue(face)});
    if (faceMax == 0) {
        m_arrStandardColor[48] = RGB(35, 35, 35);
    } else {
        // Raises the largest channel by up to 35 and scales the others with it, which keeps the
        // hue: a face of (212, 208, 200) gives v = 247 and (247, 242, 233).
        const int v = faceMax + std::min(35, 255 - faceMax);
        m_arrStandardColor[48] =
            RGB(GetRValue(face) * v / faceMax, GetGValue(face) * v / faceMax, GetBValue(face) * v / faceMax);
    }

    const COLORREF shadow = effective(kShadow);
    const int shadowMax = std::max({GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)});
    if (face == 0) {
        m_arrStandardColor[49] = RGB(127, 127, 127);
    } else if (shadowMax == 0) {
        m_arrStandardColor[49] = 0;
    } else {
        // Darkens in the same proportional way: the largest channel drops by 43, not below 0, so
        // (128, 128, 128) becomes (85, 85, 85).
        const int v = std::max(shadowMax - 43, 0);
        m_arrStandardColor[49] = RGB(GetRValue(shadow) * v / shadowMax, GetGValue(shadow) * v / shadowMax,
                                     GetBValue(shadow) * v / shadowMax);
    }

    const COLORREF c31 = m_arrStandardColor[31];
    m_arrStandardColor[34] = RGB(static_cast<int>(GetRValue(c31) * 0.75), static_cast<int>(GetGValue(c31) * 0.75),
                                 static_cast<int>(GetBValue(c31) * 0.75));
    m_arrStandardColor[22] = RGB(std::min(GetRValue(face) + 15, 255), std::min(GetGValue(face) + 15, 255),
                                 std::min(GetBValue(face) + 15, 255));
    // Copied only here, once the pull and the corrections have settled 30 and 40.
    m_arrStandardColor[53] = effective(30);
    m_arrStandardColor[58] = effective(40);
    m_arrStandardColor[60] = m_arrStandardColor[40];

    refreshGradients(false);

    CSTKWinThemeWrapper treeView;
    // If the theme cannot be opened or gives no colour, 57 keeps its base shadow colour.
    if (treeView.OpenThemeData(nullptr, "TREEVIEW") && treeView.IsAppThemed()) {
        COLORREF border = 0;
        if (treeView.GetThemeColor(0, 0, 3801, &border) >= 0)
            m_arrStandardColor[57] = border;
    }
}

float CSTKColorManager::ColorDistance(COLORREF a, COLORREF b) {
    const Weighted p = weighted(a), q = weighted(b);
    const float square =
        static_cast<float>((p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b));
    return std::sqrt(square);
}

BOOL CSTKColorManager::HasContrast(COLORREF reference, COLORREF color, int threshold) {
    return ColorDistance(reference, color) > scaledThreshold(reference, threshold) ? TRUE : FALSE;
}

COLORREF CSTKColorManager::PullTowardsColor(COLORREF reference, COLORREF color, int threshold) {
    const double t = scaledThreshold(reference, threshold);
    const double distance = ColorDistance(reference, color);
    // Equal colours give no direction to move in, and the division below would be by zero.
    if (distance <= 0)
        return color;
    // l is the share of the way to the reference: distance 100 and t 70 give 0.3, leaving 70.
    // Below t it would turn negative and move the colour away, so callers test HasContrast with
    // the same threshold first.
    const double l = (distance - t) / distance;
    const Weighted r = weighted(reference), c = weighted(color);
    return fromWeighted(Weighted{c.r + l * (r.r - c.r), c.g + l * (r.g - c.g), c.b + l * (r.b - c.b)});
}

COLORREF CSTKColorManager::PushAwayColor(COLORREF reference, COLORREF color, int threshold) {
    const double t = scaledThreshold(reference, threshold);
    const double c = brightness(reference), k = brightness(color);
    // Picks the end to move towards. A colour brighter than its reference goes towards white if t
    // fits under the ceiling, else towards black; any other goes towards black if t is less than
    // the reference's brightness, else towards white. With reference 400, a brighter colour and t
    // 100, x is 342, so the result is sought on the dark side.
    const double x = c < k ? kCeiling - t : t;
    const bool fromWhite = !(x < c);
    Weighted ref = weighted(reference), col = weighted(color);
    if (fromWhite) {
        // Mirroring the channels makes white the origin, so the geometry below serves both
        // directions; the result is mirrored back at the end.
        ref = Weighted{kRed - ref.r, kGreen - ref.g, kBlue - ref.b};
        col = Weighted{kRed - col.r, kGreen - col.g, kBlue - col.b};
    }
    // The lower bound avoids dividing by zero when the colour sits at the origin; the result is
    // then the origin itself.
    const double u = std::max(length(col), 0.001);
    // Seeks the point where the line from the origin through the colour meets the sphere of radius
    // t around the reference, on the side nearer the origin. p / u is the reference's projection
    // onto that line, off its distance from it. For a grey against white with t 180, off is 0, s
    // is 440.85 - 180 = 260.85, and the result is RGB(151, 151, 151).
    const double p = col.r * ref.r + col.g * ref.g + col.b * ref.b;
    const Weighted foot{col.r * p / (u * u) - ref.r, col.g * p / (u * u) - ref.g, col.b * p / (u * u) - ref.b};
    const double off = length(foot);
    // The line may miss the sphere of radius t around the reference; the
    // nearest point of the line is taken then instead of no point at all.
    const double s = p / u - std::sqrt(std::max(t * t - off * off, 0.0));
    Weighted result{col.r * s / u, col.g * s / u, col.b * s / u};
    if (fromWhite)
        result = Weighted{kRed - result.r, kGreen - result.g, kBlue - result.b};
    return fromWeighted(result);
}

}  // namespace VNT
