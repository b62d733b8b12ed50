// The colour dialog: a modal sheet titled "Colors" with a Standard page (a
// honeycomb of 144 hexagonal cells) and a Custom page (a hue and
// saturation field, a luminance bar and six spin-edits), beside a swatch
// split into the new colour (above) and the colour it was opened with
// (below), and optionally a read-only edit with the new colour's hex text.
// Read GetNewColor after DoModal answers IDOK.
#pragma once

#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/controls/CStatic.h"
#include "platform/mfc/dialogs/CPropertySheet.h"
#include "platform/mfc/window/CGdiObject.h"

#include <vector>

namespace VNT {

class CSTColorDialog;

// Sent between the pages and their controls: wParam a colour, lParam the
// sending control's window or 0.
constexpr win::UINT COLOR_PAGE_UPDATE = 10050;

// The honeycomb of the Standard page.
class CSTColorHex : public win::CStatic {
    DECLARE_DYNAMIC(CSTColorHex)
public:
    struct HEXCOLOR_CELL {
        int left = -1;
        int up = -1;
        int right = -1;
        int down = -1;
        win::BOOL small = win::TRUE;
        win::POINT origin{};
        std::vector<win::POINT> pixels;
        win::COLORREF color = 0;
    };
    static constexpr int kCellCount = 144;
    static constexpr int kLargeWhite = 142;
    static constexpr int kLargeBlack = 143;

    CSTColorHex() = default;
    virtual void Init();
    virtual win::BOOL IsHexColor(win::COLORREF color) const;
    void SetColor(win::COLORREF color);
    win::COLORREF GetColor() const { return m_clrColor; }
    // The cells in list order; made on first paint (or when asked here).
    const std::vector<HEXCOLOR_CELL>& GetCells();
    // The cell with a pixel at the point, or -1.
    int HitTest(win::POINT point);
    // The cell the arrow keys start from: the current colour's cell (the
    // small one for white), else the large black one.
    int GetKeyCell();
    // The cells whose outline the next paint draws.
    std::vector<int> GetOutlinedCells();

    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    win::CWnd* m_pNotify = nullptr;  // the page
    CSTColorDialog* m_pDialog = nullptr;

protected:
    void buildCells();
    void selectCell(int index, bool notify);
    bool onKey(win::UINT key);
    void paint(win::CDC* dc);

    win::BOOL m_bTracking = win::FALSE;
    win::BOOL m_bSmallSelected = win::TRUE;
    win::POINT m_ptSelected{-1, -1};
    win::COLORREF m_clrColor = 0xFFFFFFFF;
    win::CBitmap m_bitmap;
    std::vector<HEXCOLOR_CELL> m_cells;
    int m_nBuiltWidth = -1;
};

// The hue/saturation field and the luminance bar.
class CSTColorBase : public win::CStatic {
    DECLARE_DYNAMIC(CSTColorBase)
public:
    virtual void UpdatePickPoint(int x, int y) = 0;
    virtual void Init();
    virtual void SetHueSat(double hue, double sat) = 0;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    double m_luminance = 0;
    double m_saturation = 0;
    double m_hue = 0;
    win::POINT m_ptPick{0, 0};
    CSTColorDialog* m_pDialog = nullptr;
    // Which control has the keyboard focus: 0 none, 1 the field, 2 the bar.
    static int s_focus;

protected:
    virtual bool onKey(win::UINT key) = 0;
    virtual void paint(win::CDC* dc) = 0;
    virtual int focusId() const = 0;
    void endWithOK();
};

class CSTColorWnd : public CSTColorBase {
public:
    void UpdatePickPoint(int x, int y) override;
    void SetHueSat(double hue, double sat) override;

protected:
    bool onKey(win::UINT key) override;
    void paint(win::CDC* dc) override;
    int focusId() const override { return 1; }
    win::CBitmap m_bitmap;
    win::SIZE m_bitmapSize{0, 0};
};

class CSTColorLum : public CSTColorBase {
public:
    void UpdatePickPoint(int x, int y) override;
    void SetHueSat(double hue, double sat) override;
    void SetLuminance(double lum);
    // The bar: the client deflated by 4 vertically, 14 wide at the left.
    win::RECT GetBarRect() const;

protected:
    bool onKey(win::UINT key) override;
    void paint(win::CDC* dc) override;
    int focusId() const override { return 2; }
};

class CSTColorPageStandard : public win::CPropertyPage {
    DECLARE_DYNAMIC(CSTColorPageStandard)
public:
    explicit CSTColorPageStandard(CSTColorDialog* dialog);
    win::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    CSTColorHex m_hex;
    CSTColorDialog* m_pDialog;
};

class CSTColorPageCustom : public win::CPropertyPage {
    DECLARE_DYNAMIC(CSTColorPageCustom)
public:
    explicit CSTColorPageCustom(CSTColorDialog* dialog);
    win::BOOL OnInitDialog() override;
    win::BOOL OnSetActive() override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    CSTColorWnd m_field;
    CSTColorLum m_lum;
    int m_red = 0;
    int m_blue = 0;
    int m_green = 0;
    int m_hue = 0;
    int m_luminance = 0;
    int m_saturation = 0;
    CSTColorDialog* m_pDialog;

    // The edit of each value (hue, saturation, luminance, red, green, blue).
    static constexpr int kHueEdit = 115;
    static constexpr int kSatEdit = 114;
    static constexpr int kLumEdit = 113;
    static constexpr int kRedEdit = 110;
    static constexpr int kGreenEdit = 111;
    static constexpr int kBlueEdit = 118;

protected:
    // An edit's value, clamped into 0..255 (a negative or too large text
    // never wraps).
    int readEdit(int id) const;
    void writeEdit(int id, int value);
    void showValues(win::COLORREF color);
    // The field and the bar to the page's hue, saturation and luminance.
    void showPickers();
    void onEditChange(int id);
    void finishUpdate(win::COLORREF color);
    bool m_bUpdating = false;
};

class CSTColorDialog : public win::CPropertySheet {
    DECLARE_DYNAMIC(CSTColorDialog)
public:
    CSTColorDialog(win::COLORREF newColor, win::COLORREF current, win::DWORD flags = 0, win::CWnd* parent = nullptr);
    ~CSTColorDialog() override;

    win::COLORREF GetNewColor() const { return m_clrNew; }
    win::COLORREF GetCurrentColor() const { return m_clrCurrent; }
    void SetNewColor(win::COLORREF color, win::BOOL notifyPages);
    virtual void RepositionControls();
    // Ends the modal run as the OK button does.
    void EndWithOK();

    CSTColorPageStandard* GetStandardPage() const { return m_pStandard; }
    CSTColorPageCustom* GetCustomPage() const { return m_pCustom; }
    win::CEdit& GetHexEdit() { return m_hexEdit; }
    // The swatch halves of the last paint, client coordinates.
    win::RECT GetNewRect() const { return m_rcNew; }
    win::RECT GetCurrentRect() const { return m_rcCurrent; }

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

protected:
    virtual win::BOOL OnInitDialog();
    void createHexEdit();
    win::RECT swatchRect();
    void paint(win::CDC* dc);

    win::DWORD m_dwFlags;
    win::CEdit m_hexEdit;
    win::RECT m_rcNew{};
    win::RECT m_rcCurrent{};
    win::COLORREF m_clrNew;
    win::COLORREF m_clrCurrent;
    CSTColorPageStandard* m_pStandard = nullptr;
    CSTColorPageCustom* m_pCustom = nullptr;
};

}  // namespace VNT
