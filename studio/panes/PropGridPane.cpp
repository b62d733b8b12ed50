/*
 * Builds the Properties pane's splitter with its caption and grid, and turns what the pane shows
 * into lines of text. Each pane enters a shared list when constructed and leaves it when
 * destroyed, which is how code without a pointer finds the oldest live pane. Describing takes the
 * settings dialog's grid first and turns to the pane only while no such dialog shows.
 */
#include "studio/panes/PropGridPane.h"

#include "studio/frame/CMainFrame.h"
#include "platform/window/WindowConstants.h"
#include "studio/panes/PropGrid.h"
#include "studio/panes/SelectionCaption.h"

#include <algorithm>

namespace VNT {

namespace {

std::vector<CPropertiesPaneWnd*>& livePropertiesPanes() {
    static std::vector<CPropertiesPaneWnd*> panes;
    return panes;
}

}  // namespace

CPropertiesPaneWnd::CPropertiesPaneWnd()
    : captionBar(std::make_unique<CSelectionCaption>()), propertyGrid(std::make_unique<CDataModelPropGrid>()) {
    livePropertiesPanes().push_back(this);
}

CPropertiesPaneWnd::~CPropertiesPaneWnd() {
    auto& panes = livePropertiesPanes();
    panes.erase(std::remove(panes.begin(), panes.end(), this), panes.end());
}

CPropertiesPaneWnd* CPropertiesPaneWnd::current() {
    auto& panes = livePropertiesPanes();
    return panes.empty() ? nullptr : panes.front();
}

CPropertiesPaneWnd* CPropertiesPaneWnd::create(win::CWnd* parent) {
    auto* pane = new CPropertiesPaneWnd;
    if (!pane->CreateStatic(parent, 2, 1, win::WS_CHILD | win::WS_VISIBLE, win::AFX_IDW_PANE_FIRST)) {
        delete pane;
        return nullptr;
    }
    // From here the window owns the object: destroying it deletes it.
    const win::RECT none{0, 0, 0, 0};
    // The child ids tie each window to its splitter cell, the caption to row 0 and the grid to row
    // 1.
    if (!pane->captionBar->Create(pane, "", 0, 0x10000201, none, pane->IdFromRowCol(0, 0)) ||
        !pane->propertyGrid->Create(none, pane, pane->IdFromRowCol(1, 0))) {
        // No delete here: DestroyWindow() leads to PostNcDestroy(), which already frees the
        // object, and a second one would free it twice.
        pane->DestroyWindow();
        return nullptr;
    }
    pane->propertyGrid->ShowToolBar(win::TRUE);
    pane->propertyGrid->SetTheme(6);
    pane->propertyGrid->notifyCurrent();
    // Row 0 gets a height of 28 and a minimum of 0; RecalcLayout() below applies the sizes, so it
    // stays last.
    pane->SetRowInfo(0, 28, 0);
    pane->SetSplitterStyle(kNoMouse);
    pane->RecalcLayout();
    return pane;
}

void CPropertiesPaneWnd::PostNcDestroy() { delete this; }

std::vector<std::string> CPropertiesPaneWnd::describe() {
    std::vector<std::string> lines{"caption " + quotedForDescription(captionBar->text())};
    for (std::string& line : propertyGrid->describeRows())
        lines.push_back(std::move(line));
    return lines;
}

void registerPropertiesPane() {
    CMainFrame::registerPaneWindow(CMainFrame::kPropertiesPane, [](win::CWnd* parent) -> win::HWND {
        CPropertiesPaneWnd* pane = CPropertiesPaneWnd::create(parent);
        return pane ? pane->GetSafeHwnd() : nullptr;
    });
}

bool describePropertiesPane(std::vector<std::string>* lines, std::string* error) {
    // The settings dialog is modal: while it shows, its grid is the one
    // the user edits.
    if (CSettingsPropGrid* settings = CSettingsPropGrid::shown()) {
        *lines = {"settings"};
        for (std::string& line : settings->describeRows())
            lines->push_back(std::move(line));
        return true;
    }
    CPropertiesPaneWnd* pane = CPropertiesPaneWnd::current();
    // A pane is listed from its constructor on, before it has a window, so being found is not
    // enough.
    if (!pane || !pane->GetSafeHwnd()) {
        *error = "the program shows no Properties pane";
        return false;
    }
    *lines = pane->describe();
    return true;
}

}  // namespace VNT
