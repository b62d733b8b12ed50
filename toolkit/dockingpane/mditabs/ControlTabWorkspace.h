// A command-bar control that shows the document tabs inside a tool bar
// instead of above the MDI client. Bound to a tab client (BindTabClient) it
// is the client's only tab group: sizes, layout, drawing, mouse and tooltips
// go to the strip and the client's painter, and the tabs run along the dock
// side of the bar. Unbound it is a plain button 220 pixels wide.
#pragma once

#include "toolkit/commandbars/controls/ControlButton.h"
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"

namespace VNT {

// Makes the control creatable by class name (saved layouts, customising,
// copies); call once at start-up beside the command bars' registration.
void STKRegisterControlTabWorkspace();

class CSTKControlTabWorkspace : public CSTKControlButton, public CSTKTabClientWnd::CWorkspace {
    DECLARE_DYNCREATE(CSTKControlTabWorkspace)
public:
    CSTKControlTabWorkspace();
    ~CSTKControlTabWorkspace() override;

    // Makes the control the client's group (NULL unbinds); the client's
    // next synchronisation fills it.
    void BindTabClient(CSTKTabClientWnd* client);
    CSTKTabClientWnd* GetTabClient() const { return m_pClient; }
    win::BOOL IsBound() const;

    // The control.
    void SetRect(const win::RECT& rect) override;
    win::SIZE GetSize(win::CDC* dc) override;
    void Draw(win::CDC* dc) override;
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    void OnMouseMove(win::POINT point) override;
    void OnRemoved() override;
    win::INT_PTR OnToolHitTest(win::POINT point, void* toolInfo) const override;

    // The group.
    CSTKTabPaintManager* GetPaintManager() const override;
    void RedrawControl(const win::RECT* rect, win::BOOL leaving) override;
    int GetPosition() const override;
    win::CWnd* GetWindow() const override;
    void RepositionHost() override;
    void OnClientReleased() override { m_pClient = nullptr; }

private:
    CSTKTabClientWnd* m_pClient = nullptr;
    win::BOOL m_bRepositionRequested = win::FALSE;
};

}  // namespace VNT
