// How a report prints: page margins in the locale's measure, black-and-white
// printing with a contrast, and a page header and footer. A header or footer
// is a format string with codes (&d &D &t &T dates and times, &p the page,
// &P the page count or "*" before it is known, &w the window title, &b the
// column breaks, && an ampersand, a backslash and n a line break) laid out
// in three columns, left, centre and right, whose widths are chosen so that
// the tallest column is as short as it can be.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/window/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

namespace win {
class CDC;
class CPrintInfo;
}  // namespace win

namespace VNT {

class CSTKPrintOptions;

class CSTKPrintPageHeaderFooter : public win::CCmdTarget {
public:
    CSTKPrintPageHeaderFooter(CSTKPrintOptions* options, win::BOOL header);

    // The three texts for the page `info` names (nothing without a format
    // string or information).
    virtual void FormatTexts(win::CPrintInfo* info, const char* windowTitle);
    // Sets the rectangle's bottom (a header) or top (a footer) to the
    // height the texts take, and draws them unless calculateOnly.
    virtual void Draw(win::CDC* dc, win::RECT& rect, win::BOOL calculateOnly = win::FALSE);
    virtual void Set(const CSTKPrintPageHeaderFooter* source);
    virtual void Clear();
    // TRUE when the three texts are empty.
    virtual win::BOOL IsEmpty() const;
    // The column widths and heights; answers the tallest height.
    virtual int Calc3ColSizes(win::CDC* dc, int width, const win::CString& left, const win::CString& center,
                              const win::CString& right, win::SIZE& leftSize, win::SIZE& centerSize,
                              win::SIZE& rightSize);
    // One text alone takes the whole width: its height; else -1.
    virtual int Calc3ColSizesIfSingleCol(win::CDC* dc, int width, const win::CString& left, const win::CString& center,
                                         const win::CString& right, win::SIZE& leftSize, win::SIZE& centerSize,
                                         win::SIZE& rightSize);
    virtual void SplitFormatString(const win::CString& text);
    // Replaces &d, &D, &t and &T by today's date and the time.
    virtual void FormatDateTime(win::CString& text, win::DWORD lcid);

    win::LOGFONT m_lfFont{};
    win::COLORREF m_clrColor = 0;
    win::CString m_strFormatString;
    win::CString m_strLeft;
    win::CString m_strCenter;
    win::CString m_strRight;

protected:
    win::BOOL m_bHeader;
    CSTKPrintOptions* m_pOptions;
};

class CSTKPrintOptions : public win::CCmdTarget {
public:
    CSTKPrintOptions();
    ~CSTKPrintOptions() override;
    CSTKPrintOptions(const CSTKPrintOptions&) = delete;
    CSTKPrintOptions& operator=(const CSTKPrintOptions&) = delete;

    // TRUE when the margins are in thousandths of an inch, else in
    // hundredths of a millimetre (decided by the locale at construction).
    virtual win::BOOL IsMarginsMeasureInches() const { return m_bInches; }
    // The margins in hundredths of a millimetre.
    virtual win::RECT GetMarginsHimetric() const;
    // The margins in the device context's logical units (empty without one).
    virtual win::RECT GetMarginsLP(win::CDC* dc) const;
    virtual win::DWORD GetActiveLCID() const { return 1024; }
    virtual void Set(const CSTKPrintOptions* options);

    CSTKPrintPageHeaderFooter* GetPageHeader() const { return m_pPageHeader; }
    CSTKPrintPageHeaderFooter* GetPageFooter() const { return m_pPageFooter; }

    // Whether the environment's locale measures in inches (the U.S. system).
    static win::BOOL LocaleMeasuresInInches();

    win::RECT m_rcMargins{};
    win::BOOL m_bBlackWhitePrinting = win::FALSE;
    int m_nBlackWhiteContrast = 0;

protected:
    win::BOOL m_bInches = win::FALSE;
    CSTKPrintPageHeaderFooter* m_pPageHeader;
    CSTKPrintPageHeaderFooter* m_pPageFooter;
};

class CSTKReportViewPrintOptions : public CSTKPrintOptions {
public:
    void Set(const CSTKPrintOptions* options) override;

    win::BOOL m_bRepeatHeaderRows = win::FALSE;
    win::BOOL m_bRepeatFooterRows = win::FALSE;
};

}  // namespace VNT
