// The control classes the collection makes by type (buttons and custom
// controls have files of their own). Labels, check boxes and radio buttons
// keep the base behaviour; a popup control holds
// the popup bar it opens; edit and combo box controls keep the label and
// button widths their paint manager measured. The edit window, the combo
// list and the gallery items come with their own controls.
#pragma once

#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlButton.h"
#include "toolkit/commandbars/controls/ControlCustom.h"
#include "toolkit/commandbars/controls/ControlPopup.h"

namespace VNT {

class CSTKControlLabel : public CSTKControl {
    DECLARE_DYNCREATE(CSTKControlLabel)
public:
    CSTKControlLabel() { m_controlType = stkControlLabel; }
    // Labels execute nothing.
    void OnClick(win::BOOL, win::POINT) override {}
};

class CSTKControlCheckBox : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlCheckBox)
public:
    CSTKControlCheckBox() { m_controlType = stkControlCheckBox; }
};

class CSTKControlRadioButton : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlRadioButton)
public:
    CSTKControlRadioButton() { m_controlType = stkControlRadioButton; }
};

class CSTKControlEdit : public CSTKControl {
    DECLARE_DYNCREATE(CSTKControlEdit)
public:
    CSTKControlEdit() { m_controlType = stkControlEdit; }

    // The label width plus 10.
    int GetCustomizeMinWidth() const override { return m_nLabelWidth + 10; }
    // The edit window is placed again on the next SetRect even when the
    // rectangle did not change.
    void OnThemeChanged() override { m_bReposition = win::TRUE; }
    void SetRect(const win::RECT& rect) override;
    int GetLabelWidth() const { return m_nLabelWidth; }
    // Stores the measured label width; a change marks the layout dirty.
    void SetLabelWidth(int width);
    const win::CString& GetEditText() const { return m_strEditText; }
    void SetEditText(const win::CString& text) { m_strEditText = text; }
    win::BOOL HasSpinButtons() const { return m_bSpinButtons; }
    void ShowSpinButtons(win::BOOL show) { m_bSpinButtons = show; }
    // The two spin buttons at the right end (the upper half steps up), or
    // an empty rectangle without them.
    win::RECT GetSpinButtonsRect() const
    {
        if (!m_bSpinButtons)
            return win::RECT{0, 0, 0, 0};
        const win::RECT& r = GetRect();
        return win::RECT{r.right - 18, r.top + 1, r.right - 1, r.bottom - 1};
    }
    // How often the edit window was placed (it exists once the edit
    // window of the control does).
    int GetPlacementCount() const { return m_nPlacements; }

protected:
    virtual void placeEditWindow() { ++m_nPlacements; }

    int m_nLabelWidth = 0;
    win::BOOL m_bReposition = win::FALSE;
    win::BOOL m_bSpinButtons = win::FALSE;
    win::CString m_strEditText;
    int m_nPlacements = 0;
};

class CSTKControlComboBox : public CSTKControl {
    DECLARE_DYNCREATE(CSTKControlComboBox)
public:
    CSTKControlComboBox() { m_controlType = stkControlComboBox; }

    int GetLabelWidth() const { return m_nLabelWidth; }
    void SetLabelWidth(int width);
    int GetThumbWidth() const { return m_nThumbWidth; }
    void SetThumbWidth(int width);
    const win::CString& GetEditText() const { return m_strEditText; }
    void SetEditText(const win::CString& text) { m_strEditText = text; }
    win::BOOL GetDroppedState() const { return m_bDropped; }
    void SetDroppedState(win::BOOL dropped) { m_bDropped = dropped; }

private:
    int m_nLabelWidth = 0;
    int m_nThumbWidth = 0;
    win::CString m_strEditText;
    win::BOOL m_bDropped = win::FALSE;
};

class CSTKControlGallery : public CSTKControl {
    DECLARE_DYNCREATE(CSTKControlGallery)
public:
    CSTKControlGallery() { m_controlType = stkControlGallery; }

    // How a popup holding the gallery may be resized: 0 not, bit 0x1 the
    // width, bit 0x2 the height; never below the minimum size.
    int GetResizeMode() const { return m_nResizeMode; }
    void SetResizeMode(int mode) { m_nResizeMode = mode; }
    int GetMinWidth() const { return m_nMinWidth; }
    int GetMinHeight() const { return m_nMinHeight; }
    void SetMinSize(int width, int height)
    {
        m_nMinWidth = width;
        m_nMinHeight = height;
    }

private:
    int m_nResizeMode = 0;
    int m_nMinWidth = 0;
    int m_nMinHeight = 0;
};

}  // namespace VNT
