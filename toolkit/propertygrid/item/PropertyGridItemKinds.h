// Items holding a typed value beside the value text: true or false
// (optionally drawn as a check box), one of the constraints by its data
// value, a colour, and whole or decimal numbers. Each can be bound to a
// caller's variable of its type, which a row always shows.
#pragma once

#include "toolkit/propertygrid/item/PropertyGridItem.h"

namespace VNT {

class CSTKPropertyGridItemBool : public CSTKPropertyGridItem {
public:
    CSTKPropertyGridItemBool(const char* caption, win::BOOL value = win::FALSE, win::BOOL* bind = nullptr);
    virtual void SetBool(win::BOOL value);
    virtual win::BOOL GetBool() const { return m_bValue; }
    virtual void BindToBool(win::BOOL* bind);
    void SetCheckBoxStyle(win::BOOL checkBox = win::TRUE);
    win::BOOL IsCheckBoxStyle() const { return m_bCheckBoxStyle; }
    // Replaces the two texts (and the two constraints).
    void SetTrueFalseText(const char* trueText, const char* falseText);

    void SetValue(const char* value) override;
    win::BOOL OnDrawItemValue(win::CDC& dc, win::RECT rect) override;
    win::CString GetViewValue() override;
    void OnLButtonDblClk(win::UINT flags, win::POINT point) override;
    win::BOOL OnLButtonDown(win::UINT flags, win::POINT point) override;
    win::BOOL OnKeyDown(win::UINT key) override;
    void OnBeforeInsert() override;

protected:
    win::BOOL m_bValue = win::FALSE;
    win::BOOL* m_pBindBool = nullptr;
    win::CString m_strTrueText{"True"};
    win::CString m_strFalseText{"False"};
    win::BOOL m_bCheckBoxStyle = win::FALSE;
};

class CSTKPropertyGridItemEnum : public CSTKPropertyGridItem {
public:
    CSTKPropertyGridItemEnum(const char* caption, int value = 0, int* bind = nullptr);
    virtual void SetEnum(CSTKPropertyGridItemConstraint* constraint);
    virtual void SetEnum(int value);
    virtual int GetEnum() const { return m_nValue; }
    virtual void BindToEnum(int* bind);

    void SetValue(const char* value) override;
    void OnBeforeInsert() override;
    void OnConstraintsChanged() override;

protected:
    int m_nValue = 0;
    int* m_pBindEnum = nullptr;
};

// Which chooser a colour item's button opens.
enum : int {
    STKColorChooserPopup = 0,
    STKColorChooserToolkitDialog = 2,
};

class CSTKPropertyGridItemColor : public CSTKPropertyGridItem {
public:
    CSTKPropertyGridItemColor(const char* caption, win::COLORREF color = 0, win::COLORREF* bind = nullptr);
    virtual void SetColor(win::COLORREF color);
    virtual win::COLORREF GetColor() const { return m_clrValue; }
    virtual void BindToColor(win::COLORREF* bind);
    void SetChooser(int chooser) { m_nChooser = chooser; }
    int GetChooser() const { return m_nChooser; }
    // "r; g; b" to a colour: missing or non-numeric parts are 0, every
    // part is clamped to 0..255.
    static win::COLORREF StringToRGB(const char* text);
    static win::CString RGBToString(win::COLORREF color);

    win::RECT GetValueRect() override;
    void SetValue(const char* value) override;
    win::BOOL OnDrawItemValue(win::CDC& dc, win::RECT rect) override;
    void OnInplaceButtonDown(CSTKPropertyGridInplaceButton* button) override;
    void OnBeforeInsert() override;

    // Runs a chooser other than the popup on the colour: TRUE and the new
    // colour when the user accepted one. The toolkit dialog by default.
    virtual win::BOOL RunColorDialog(int chooser, win::COLORREF* color);
    // Takes a colour chosen in a chooser as if typed (after-edit, change).
    void ApplyChosenColor(win::COLORREF color);

protected:
    win::COLORREF m_clrValue = 0;
    win::COLORREF* m_pBindColor = nullptr;
    int m_nChooser = STKColorChooserToolkitDialog;
};

// A whole number; text that is no number reads as 0.
class CSTKPropertyGridItemNumber : public CSTKPropertyGridItem {
public:
    CSTKPropertyGridItemNumber(const char* caption, long value = 0, long* bind = nullptr);
    virtual void SetNumber(long value);
    virtual long GetNumber() const { return m_nValue; }
    virtual void BindToNumber(long* bind);
    void SetValue(const char* value) override;
    void OnBeforeInsert() override;

protected:
    long m_nValue = 0;
    long* m_pBindNumber = nullptr;
};

// A decimal number shown with up to six significant fraction digits.
class CSTKPropertyGridItemDouble : public CSTKPropertyGridItem {
public:
    CSTKPropertyGridItemDouble(const char* caption, double value = 0, double* bind = nullptr);
    virtual void SetDouble(double value);
    virtual double GetDouble() const { return m_fValue; }
    virtual void BindToDouble(double* bind);
    void SetValue(const char* value) override;
    void OnBeforeInsert() override;

protected:
    double m_fValue = 0;
    double* m_pBindDouble = nullptr;
};

}  // namespace VNT
