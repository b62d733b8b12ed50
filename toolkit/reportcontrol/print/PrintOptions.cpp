/*
 * Expands, measures and draws the three-part header and footer of a printed page, and keeps the
 * print options with their margins. FormatTexts turns the format string into left, centre and
 * right texts; Draw then divides the width among them and fits the caller's rectangle to their
 * height, so the texts must be filled in before Draw is called. The options object creates one
 * such object for the header and one for the footer, and each points back to it. Margins are kept
 * in inch or metric units and converted on request to hundredths of a millimetre or to the logical
 * units of a device context.
 */
#include "toolkit/reportcontrol/print/PrintOptions.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/window/SystemTables.h"
#include "toolkit/reportcontrol/locale/ReportControlLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;

namespace {

// Stands for "&&" while the codes are replaced, so that an escaped
// ampersand never starts a code.
constexpr char kPrintAmpersand = '\x01';
// The tallest a column may be measured.
constexpr int kPrintMeasureHeight = 32000;
// The column search's step between candidate widths.
constexpr int kPrintWidthStep = 15;
constexpr win::UINT kPrintWordBreak = 0x10;  // DT_WORDBREAK
constexpr win::UINT kPrintCalcRect = 0x400;  // DT_CALCRECT
constexpr win::UINT kPrintNoPrefix = 0x800;  // DT_NOPREFIX
constexpr win::UINT kPrintCenter = 0x1;      // DT_CENTER
constexpr win::UINT kPrintRight = 0x2;       // DT_RIGHT

// The search goes on behind the inserted text, so a replacement that contains the code is not
// expanded again and the loop ends. The searched text must not be empty, as it would be found
// without end.
void printReplace(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The default font of headers and footers, used both on construction and by Clear.
win::LOGFONT printIconTitleFont() {
    win::LOGFONT font{};
    win::SystemParametersInfo(win::SPI_GETICONTITLELOGFONT, sizeof font, &font, 0);
    return font;
}

// The text's size on one line.
int printLineWidth(win::CDC* dc, const win::CString& text) {
    if (text.IsEmpty())
        return 0;
    return dc->GetTextExtent(text.GetString(), text.GetLength()).cx;
}

// The height of the text when wrapped at the given width. With DT_CALCRECT DrawText draws nothing
// and sets the rectangle's bottom to the end of the text.
int printMeasure(win::CDC* dc, const win::CString& text, int width, win::UINT align) {
    win::RECT rc{0, 0, width, kPrintMeasureHeight};
    if (text.IsEmpty())
        return 0;
    dc->DrawText(text.GetString(), text.GetLength(), &rc, kPrintCalcRect | kPrintWordBreak | align);
    return rc.bottom - rc.top;
}

// Lines a text of that width needs in a column of that width.
int printLines(int textWidth, int columnWidth) {
    // Rounds up: a text of 250 in a column of 100 gives (250 + 99) / 100 = 3 lines. It is an
    // estimate from widths alone, without regard to word breaks. A column without width gets
    // INT_MAX, which loses against any real candidate.
    return columnWidth > 0 ? (textWidth + columnWidth - 1) / columnWidth : INT_MAX;
}

}  // namespace

// The page header and footer.

CSTKPrintPageHeaderFooter::CSTKPrintPageHeaderFooter(CSTKPrintOptions* options, BOOL header)
    : m_lfFont(printIconTitleFont()), m_bHeader(header), m_pOptions(options) {}

// Copies the look and the texts. Whether the object is a header or a footer, and which options it
// belongs to, stays as it was set on construction.
void CSTKPrintPageHeaderFooter::Set(const CSTKPrintPageHeaderFooter* source) {
    if (!source)
        return;
    m_lfFont = source->m_lfFont;
    m_clrColor = source->m_clrColor;
    m_strFormatString = source->m_strFormatString;
    m_strLeft = source->m_strLeft;
    m_strCenter = source->m_strCenter;
    m_strRight = source->m_strRight;
}

// Goes back to the default font, black text and no texts.
void CSTKPrintPageHeaderFooter::Clear() {
    m_lfFont = printIconTitleFont();
    m_clrColor = 0;
    m_strFormatString.Empty();
    m_strLeft.Empty();
    m_strCenter.Empty();
    m_strRight.Empty();
}

// Looks at the three texts and not at the format string, so a format that FormatTexts has not yet
// expanded does not count.
BOOL CSTKPrintPageHeaderFooter::IsEmpty() const {
    return m_strLeft.IsEmpty() && m_strCenter.IsEmpty() && m_strRight.IsEmpty();
}

void CSTKPrintPageHeaderFooter::FormatDateTime(win::CString& text, win::DWORD) {
    // Today in the local time, in the environment's locale forms.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The tm structure counts years from 1900 and months from 0, hence the two corrections.
    const win::COleDateTime date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                 local.tm_sec);
    std::string out = text.str();
    // The codes differ by case: "&t" gives the locale's own form of the time, while "&T" always
    // gives hours, minutes and seconds on a 24-hour clock.
    const struct {
        const char* code;
        const char* format;
    } codes[] = {{"&d", "%x"}, {"&D", "%#x"}, {"&t", "%X"}, {"&T", "%H:%M:%S"}};
    for (const auto& code : codes) {
        if (out.find(code.code) == std::string::npos)
            continue;
        std::string value = CSTKReportControlLocale::FormatDateTimeDefault(date, code.format).str();
        // Limits what one code can insert to 200 bytes.
        if (value.size() > 200)
            value.resize(200);
        printReplace(out, code.code, value);
    }
    text = win::CString(out);
}

// Cuts at the first two "&b" marks. Without a mark the whole text goes to the left, with one the
// rest goes to the centre, and a third mark would stay in the right text. All three are emptied
// first so that no old text remains in a part that is not set.
void CSTKPrintPageHeaderFooter::SplitFormatString(const win::CString& text) {
    m_strLeft.Empty();
    m_strCenter.Empty();
    m_strRight.Empty();
    const std::string& all = text.str();
    const std::size_t first = all.find("&b");
    if (first == std::string::npos) {
        m_strLeft = text;
        return;
    }
    m_strLeft = win::CString(all.substr(0, first));
    const std::string rest = all.substr(first + 2);
    const std::size_t second = rest.find("&b");
    if (second == std::string::npos) {
        m_strCenter = win::CString(rest);
        return;
    }
    m_strCenter = win::CString(rest.substr(0, second));
    m_strRight = win::CString(rest.substr(second + 2));
}

void CSTKPrintPageHeaderFooter::FormatTexts(win::CPrintInfo* info, const char* windowTitle) {
    // Without a format string the three texts stay as they are, so texts that were set directly
    // are kept.
    if (m_strFormatString.IsEmpty() || !info)
        return;
    std::string text = m_strFormatString.str();
    printReplace(text, "&&", std::string(1, kPrintAmpersand));
    printReplace(text, "&p", std::to_string(info->m_nCurPage));
    // MFC uses 0xFFFF as the last page when the number of pages is not known, so a star is printed
    // instead.
    printReplace(text, "&P", info->GetMaxPage() == 0xFFFF ? std::string("*") : std::to_string(info->GetMaxPage()));
    // The format string holds a backslash and an "n" as two characters, which become a real line
    // feed here.
    printReplace(text, "\\n", "\n");
    SplitFormatString(win::CString(text));
    const win::DWORD lcid = m_pOptions ? m_pOptions->GetActiveLCID() : 1024;
    // Date, time and title go in after the split, so a "&b" in a window title cannot shift the
    // columns. The title comes after the date codes, so a "&d" in it is printed as it stands.
    for (win::CString* part : {&m_strLeft, &m_strCenter, &m_strRight}) {
        FormatDateTime(*part, lcid);
        std::string s = part->str();
        if (windowTitle)
            printReplace(s, "&w", windowTitle);
        // Comes last, when no code is looked for any more.
        std::replace(s.begin(), s.end(), kPrintAmpersand, '&');
        *part = win::CString(s);
    }
}

// If exactly one text has more than spaces in it, that text gets the full width and the other two
// get size zero. In any other case the result is -1 with all sizes zero, and Calc3ColSizes goes on
// to share out the width.
int CSTKPrintPageHeaderFooter::Calc3ColSizesIfSingleCol(win::CDC* dc, int width, const win::CString& left,
                                                        const win::CString& center, const win::CString& right,
                                                        win::SIZE& leftSize, win::SIZE& centerSize,
                                                        win::SIZE& rightSize) {
    leftSize = centerSize = rightSize = win::SIZE{0, 0};
    auto blank = [](const win::CString& text) { return text.str().find_first_not_of(' ') == std::string::npos; };
    const int texts = (blank(left) ? 0 : 1) + (blank(center) ? 0 : 1) + (blank(right) ? 0 : 1);
    if (texts != 1)
        return -1;
    if (!blank(left)) {
        leftSize = win::SIZE{width, printMeasure(dc, left, width, 0)};
        return leftSize.cy;
    }
    if (!blank(center)) {
        centerSize = win::SIZE{width, printMeasure(dc, center, width, kPrintCenter)};
        return centerSize.cy;
    }
    rightSize = win::SIZE{width, printMeasure(dc, right, width, kPrintRight)};
    return rightSize.cy;
}

// Sets the three column sizes and returns the height of the tallest. It tries column widths in
// steps and keeps the set whose fullest column needs the fewest lines; among equals, the one
// nearest to three even columns.
int CSTKPrintPageHeaderFooter::Calc3ColSizes(win::CDC* dc, int width, const win::CString& left,
                                             const win::CString& center, const win::CString& right, win::SIZE& leftSize,
                                             win::SIZE& centerSize, win::SIZE& rightSize) {
    const int single = Calc3ColSizesIfSingleCol(dc, width, left, center, right, leftSize, centerSize, rightSize);
    if (single >= 0)
        return single;
    // The widths of the texts on a single line, from which the search estimates line counts
    // without measuring each candidate.
    int l = printLineWidth(dc, left), c = printLineWidth(dc, center), r = printLineWidth(dc, right);
    // The sizes are already zero from the call above, so nothing more is set.
    if (width <= 0 || (l == 0 && c == 0 && r == 0))
        return 0;
    // An empty text counts as one unit wide and so needs one line, like a short one.
    l = std::max(l, 1);
    c = std::max(c, 1);
    r = std::max(r, 1);
    // The narrowest column is a ninth of the width; a page narrower than
    // nine units has no room for three columns and prints them evenly.
    const int m = width / 9;
    int bestL = 1, bestC = 1, bestR = 1;
    if (m > 0) {
        int bestValue = INT_MAX;
        long long bestSpread = LLONG_MAX;
        const int third = width / 3;
        // For a width of 900 the left column runs from 100 to 350 and the centre from 100 to 800
        // less the left; the right takes the rest and so never falls below 100.
        for (int L = m; L <= width / 2 - m; L += kPrintWidthStep) {
            for (int C = m; C <= width - m - L; C += kPrintWidthStep) {
                const int R = width - L - C;
                const int lines = printLines(l, L), cLines = printLines(c, C), rLines = printLines(r, R);
                // A wider centre column may still bring the count down, so the search goes on.
                if (cLines > bestValue)
                    continue;
                // The right column only shrinks as the centre grows, so no later centre width can
                // do better.
                if (rLines > bestValue)
                    break;
                const int value = std::max({lines, cLines, rLines});
                const long long spread = std::llabs(third - L) + std::llabs(third - C) + std::llabs(third - R);
                // The comparison is strict, so the first of equal candidates stays. Three short
                // texts on a width of 900 get 295, 295 and 310, with a spread of 5 + 5 + 10 = 20;
                // 295, 310 and 295 has the same spread but comes later.
                if (value < bestValue || (value == bestValue && spread < bestSpread)) {
                    bestValue = value;
                    bestSpread = spread;
                    bestL = L;
                    bestC = C;
                    bestR = R;
                }
            }
        }
    } else {
        // The right column takes what the division leaves over: a width of 8 gives 2, 2 and 4. No
        // column goes below one unit.
        bestL = bestC = std::max(width / 3, 1);
        bestR = std::max(width - bestL - bestC, 1);
    }
    // The search worked with estimates, so the chosen columns are now measured with real word
    // wrapping.
    leftSize = win::SIZE{bestL, printMeasure(dc, left, bestL, 0)};
    centerSize = win::SIZE{bestC, printMeasure(dc, center, bestC, kPrintCenter)};
    rightSize = win::SIZE{bestR, printMeasure(dc, right, bestR, kPrintRight)};
    return std::max({leftSize.cy, centerSize.cy, rightSize.cy});
}

// Fits the rectangle to the texts and, unless only calculating, draws them. The caller gets the
// used area back in rect and can take it off the page. Without a device context the rectangle is
// left unchanged.
void CSTKPrintPageHeaderFooter::Draw(win::CDC* dc, win::RECT& rect, BOOL calculateOnly) {
    if (!dc)
        return;
    win::CFont font;
    font.CreateFontIndirect(&m_lfFont);
    // The font is selected before measuring, because the column widths and heights depend on it.
    win::CFont* oldFont = dc->SelectObject(&font);
    const win::COLORREF oldColor = dc->SetTextColor(m_clrColor);
    win::SIZE left{}, center{}, right{};
    const int width = rect.right - rect.left;
    const int h = Calc3ColSizes(dc, width, m_strLeft, m_strCenter, m_strRight, left, center, right);
    // A header keeps its top and a footer its bottom, with 3 units added to the height. For a
    // height of 40, a header at 100 ends at 143 and a footer ending at 1000 starts at 957. With no
    // text the rectangle collapses to zero height.
    if (m_bHeader)
        rect.bottom = h > 0 ? rect.top + h + 3 : rect.top;
    else
        rect.top = h > 0 ? rect.bottom - h - 3 : rect.bottom;
    if (!calculateOnly && h > 0) {
        const int oldMode = dc->SetBkMode(win::TRANSPARENT);
        win::RECT rc{rect.left, rect.top, rect.left + left.cx, rect.bottom};
        if (!m_strLeft.IsEmpty())
            dc->DrawText(m_strLeft.GetString(), m_strLeft.GetLength(), &rc, kPrintWordBreak | kPrintNoPrefix);
        // The centre column begins where the left one ends, while the right column is set from the
        // right edge. With a single text the other widths are zero, so its column covers the whole
        // rectangle.
        rc = win::RECT{rect.left + left.cx, rect.top, rect.left + left.cx + center.cx, rect.bottom};
        if (!m_strCenter.IsEmpty())
            dc->DrawText(m_strCenter.GetString(), m_strCenter.GetLength(), &rc,
                         kPrintWordBreak | kPrintNoPrefix | kPrintCenter);
        rc = win::RECT{rect.right - right.cx, rect.top, rect.right, rect.bottom};
        if (!m_strRight.IsEmpty())
            dc->DrawText(m_strRight.GetString(), m_strRight.GetLength(), &rc,
                         kPrintWordBreak | kPrintNoPrefix | kPrintRight);
        dc->SetBkMode(oldMode);
    }
    dc->SetTextColor(oldColor);
    // The old font goes back before the local font is destroyed on return, since a font must not
    // be deleted while it is selected.
    dc->SelectObject(oldFont);
}

// The options.

BOOL CSTKPrintOptions::LocaleMeasuresInInches() {
    // The environment's measurement locale: 1 metric, 2 the U.S. system.
    locale_t locale = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(nullptr));
    // Without a usable locale the margins are metric.
    if (!locale)
        return FALSE;
    const char* measure = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale);
    // The byte is compared before freelocale, because the string belongs to the locale object.
    const BOOL inches = measure && measure[0] == 2;
    freelocale(locale);
    return inches;
}

CSTKPrintOptions::CSTKPrintOptions()
    : m_bInches(LocaleMeasuresInInches()),
      m_pPageHeader(new CSTKPrintPageHeaderFooter(this, TRUE)),
      m_pPageFooter(new CSTKPrintPageHeaderFooter(this, FALSE)) {
    // Half an inch in thousandths of an inch, or ten millimetres in hundredths of a millimetre.
    const int margin = m_bInches ? 500 : 1000;
    m_rcMargins = win::RECT{margin, margin, margin, margin};
}

// The two objects are counted by reference, so they are released and not deleted directly.
CSTKPrintOptions::~CSTKPrintOptions() {
    m_pPageHeader->InternalRelease();
    m_pPageFooter->InternalRelease();
}

win::RECT CSTKPrintOptions::GetMarginsHimetric() const {
    if (!IsMarginsMeasureInches())
        return m_rcMargins;
    // One thousandth of an inch is 2.54 hundredths of a millimetre, so 500 becomes 1270. The
    // product is made in 64 bits to avoid overflow, and fractions are cut off.
    auto himetric = [](win::LONG v) { return static_cast<win::LONG>(static_cast<long long>(v) * 254 / 100); };
    return win::RECT{himetric(m_rcMargins.left), himetric(m_rcMargins.top), himetric(m_rcMargins.right),
                     himetric(m_rcMargins.bottom)};
}

win::RECT CSTKPrintOptions::GetMarginsLP(win::CDC* dc) const {
    if (!dc || !dc->GetSafeHdc())
        return win::RECT{};
    // Hundredths of a millimetre to device pixels, then to logical units.
    const win::RECT himetric = GetMarginsHimetric();
    const int dpiX = dc->GetDeviceCaps(win::LOGPIXELSX), dpiY = dc->GetDeviceCaps(win::LOGPIXELSY);
    // An inch has 2540 hundredths of a millimetre, so a margin of 1270 at 600 dots per inch is 300
    // pixels.
    auto device = [](win::LONG v, int dpi) { return static_cast<win::LONG>(static_cast<long long>(v) * dpi / 2540); };
    win::POINT sizes[2] = {{device(himetric.left, dpiX), device(himetric.top, dpiY)},
                           {device(himetric.right, dpiX), device(himetric.bottom, dpiY)}};
    // DPtoLP converts positions, not lengths. Subtracting the converted origin removes any offset
    // of the window or viewport and leaves plain distances.
    win::POINT origin[1] = {{0, 0}};
    dc->DPtoLP(sizes, 2);
    dc->DPtoLP(origin, 1);
    return win::RECT{sizes[0].x - origin[0].x, sizes[0].y - origin[0].y, sizes[1].x - origin[0].x,
                     sizes[1].y - origin[0].y};
}

void CSTKPrintOptions::Set(const CSTKPrintOptions* options) {
    if (!options)
        return;
    m_rcMargins = options->m_rcMargins;
    m_bBlackWhitePrinting = options->m_bBlackWhitePrinting;
    m_nBlackWhiteContrast = options->m_nBlackWhiteContrast;
    // The contents are copied into this object's own header and footer, so the two sets of options
    // never share them.
    m_pPageHeader->Set(options->m_pPageHeader);
    m_pPageFooter->Set(options->m_pPageFooter);
}

void CSTKReportViewPrintOptions::Set(const CSTKPrintOptions* options) {
    CSTKPrintOptions::Set(options);
    // The source may be plain print options, which have no row flags; the flags here then keep
    // their values. A null source fails the cast as well and changes nothing.
    if (const auto* view = dynamic_cast<const CSTKReportViewPrintOptions*>(options)) {
        m_bRepeatHeaderRows = view->m_bRepeatHeaderRows;
        m_bRepeatFooterRows = view->m_bRepeatFooterRows;
    }
}

}  // namespace VNT
