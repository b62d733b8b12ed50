/*
 * Sets up a property grid in an owner window, plays clicks and keys at it, and records how it
 * reacts. Input is written to the screen's script and played by screen.run(), so its results are
 * read after the run. The steps share one live grid and their order matters: each starts from the
 * sorting, help height, selection and expansion left by those before. The picture is taken at the
 * end, and the result is false when the windows cannot be made or the sort buttons did not work.
 */
#include "GridScene.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/propertygrid/grid/PropertyGrid.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/propertygrid/item/PropertyGridItemKinds.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"

#include <string>

namespace VNT::Probe {

namespace {

using namespace win;

// The owner: keeps the codes it hears.
class GridSceneOwner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STK_GRID_NOTIFY_MESSAGE) {
            // Each code brings its own leading blank, so the string can be put directly behind the
            // word "notify".
            codes += " " + std::to_string(static_cast<int>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::string codes;
};

// Each call makes new items with the same captions and ids 1 to 8. The update step relies on this
// to have the old state matched to the refilled rows.
void gridSceneFill(CSTKPropertyGrid& grid) {
    CSTKPropertyGridItem* look = grid.AddCategory("Appearance");
    look->SetID(1);
    // The text before the line break is the caption, which FindItem looks for; the rest is the
    // description.
    look->AddChildItem(new CSTKPropertyGridItem("Name\nThe name the part is known by in scripts.", "Part"))->SetID(2);
    look->AddChildItem(new CSTKPropertyGridItemBool("Visible\nWhether the part is drawn.", TRUE))->SetID(3);
    // Starts at 0, Ball, so one Down in the list reaches Block.
    auto* shape = new CSTKPropertyGridItemEnum("Shape\nThe part's basic form.", 0);
    look->AddChildItem(shape)->SetID(4);
    shape->GetConstraints()->AddConstraint("Ball", 0);
    shape->GetConstraints()->AddConstraint("Block", 1);
    shape->GetConstraints()->AddConstraint("Cylinder", 2);
    look->AddChildItem(new CSTKPropertyGridItemColor("Color\nRed; green; blue.", RGB(163, 162, 165)))->SetID(5);
    look->AddChildItem(new CSTKPropertyGridItemNumber("Transparency\nFrom 0 (solid) upwards.", 0))->SetID(6);
    CSTKPropertyGridItem* behaviour = grid.AddCategory("Behaviour");
    behaviour->SetID(7);
    behaviour->AddChildItem(new CSTKPropertyGridItemBool("Anchored\nAnchored parts do not move.", FALSE))->SetID(8);
    look->Expand();
    behaviour->Expand();
}

POINT gridSceneCentre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Drags the help splitter to `y`, ending with Escape or a release; answers
// the help height after.
int gridSceneDrag(uitest::Screen& screen, CSTKPropertyGrid& grid, int y, bool escape) {
    RECT client{};
    grid.GetClientRect(&client);
    const HWND hwnd = grid.GetSafeHwnd();
    // The splitter lies just above the help area: with a client bottom of 400 and a help height of
    // 58 the press lands at 340.
    const int start = client.bottom - grid.GetHelpHeight() - 2;
    screen.script().move(hwnd, POINT{60, start}).down().move(hwnd, POINT{60, y + 1}).move(hwnd, POINT{60, y});
    if (escape)
        screen.script().key(VK_ESCAPE);
    // The button is released after Escape too, so the next step does not start with it held down.
    screen.script().up();
    screen.run();
    return grid.GetHelpHeight();
}

}  // namespace

bool runGridScene(int height, std::vector<std::string>* facts, PixelBuffer* pixels) {
    // The owner ends at height + 40 (20 from the top, height + 20 tall), so the screen has room to
    // spare for any height.
    uitest::Screen screen(SIZE{800, height + 200});
    const char* cls = AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_3DFACE));
    GridSceneOwner owner;
    owner.CreateEx(0, cls, "grid", WS_POPUP | WS_VISIBLE, 20, 20, 360, height + 20, nullptr, nullptr);
    CSTKPropertyGrid grid;
    if (!owner.GetSafeHwnd() || !grid.Create(RECT{10, 10, 350, 10 + height}, &owner, 1)) {
        facts->push_back("the scene's windows cannot be made");
        return false;
    }
    grid.ShowToolBar(TRUE);
    gridSceneFill(grid);
    grid.GetVerbs()->Add("Reset", 1);
    grid.GetVerbs()->Add("Help", 2);
    screen.run();
    UpdateWindow(owner.GetSafeHwnd());
    CSTKPropertyGridView& view = grid.GetGridView();
    // Collects the sort checks without stopping, so the remaining facts and the picture are still
    // produced.
    bool whole = true;

    // Click Shape, F4, Down, Enter.
    owner.codes.clear();
    CSTKPropertyGridItem* shape = grid.FindItem("Shape");
    RECT caption = shape->GetItemRect();
    // Cut off at the divider, so the centre falls on the caption and the click does not hit the
    // value.
    caption.right = view.GetDividerPos();
    screen.script().click(view.GetSafeHwnd(), gridSceneCentre(caption));
    screen.script().key(VK_F4).key(VK_DOWN).key(VK_RETURN);
    screen.run();
    facts->push_back("notify" + owner.codes + " value=" + shape->GetValue().str());

    // The toolbar's "Alphabetical".
    CSTKPropertyGridToolBar& bar = grid.GetToolBar();
    RECT button{};
    // The button is found through its command, so the click does not depend on the toolbar's
    // layout.
    bar.GetItemRect(bar.CommandToIndex(STK_GRID_SORT_ALPHABETICAL), &button);
    screen.script().click(bar.GetSafeHwnd(), gridSceneCentre(button));
    screen.run();
    std::string alpha = "alpha";
    for (int i = 0; i < view.GetCount(); ++i)
        alpha += " " + view.GetItem(i)->GetCaption().str();
    facts->push_back(alpha);
    whole = whole && grid.GetPropertySort() == 1;
    RECT categorized{};
    bar.GetItemRect(bar.CommandToIndex(STK_GRID_SORT_CATEGORIZED), &categorized);
    screen.script().click(bar.GetSafeHwnd(), gridSceneCentre(categorized));
    screen.run();
    // Being back in category order also matters for the update step, which collapses a category.
    whole = whole && grid.GetPropertySort() == 0;

    // The help splitter: to y 10 it stops at 45; Escape keeps the height.
    gridSceneDrag(screen, grid, 10, false);
    facts->push_back("help-split y10=" + std::to_string(grid.GetLastTrackerTop()));
    // A known height to start from: the drag to 120 would change it, so 58 afterwards shows that
    // Escape undid the drag.
    grid.SetHelpHeight(58);
    facts->push_back("escape-keeps " + std::to_string(gridSceneDrag(screen, grid, 120, true)));

    // A refill with the same ids inside an update context.
    grid.FindItem("Behaviour")->Collapse();
    grid.FindItem("Color")->Select();
    grid.SetTopIndex(1);
    // Read back and not taken to be 1, since a tall grid may have no need to scroll.
    const int top = view.GetTopIndex();
    CSTKPropertyGridUpdateContext context;
    grid.BeginUpdate(context);
    // The refill makes new items, so pointers from before it, such as shape, are not used again;
    // items are looked up by caption from here on.
    gridSceneFill(grid);
    grid.GetVerbs()->Add("Reset", 1);
    grid.GetVerbs()->Add("Help", 2);
    grid.EndUpdate(context);
    std::string kept = "update-kept";
    // The refill expands both categories, so finding Behaviour closed shows that the earlier state
    // was carried over.
    if (grid.FindItem("Appearance")->IsExpanded() && !grid.FindItem("Behaviour")->IsExpanded())
        kept += " expanded";
    if (grid.GetSelectedItem() && grid.GetSelectedItem()->GetCaption().str() == "Color")
        kept += " selected";
    if (view.GetTopIndex() == top)
        kept += " top";
    facts->push_back(kept);

    // A colour typed into Color's edit.
    auto* color = static_cast<CSTKPropertyGridItemColor*>(grid.FindItem("Color"));
    color->Select();
    SetFocus(view.GetSafeHwnd());
    screen.script().chars("3");  // starts the edit with the first character
    screen.script().chars("00;-1;12").key(VK_RETURN);
    screen.run();
    // Each part is limited to 0 to 255 on its own: 300 becomes 255, -1 becomes 0 and 12 stays.
    const COLORREF c = color->GetColor();
    facts->push_back("color-text 300;-1;12=" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
                     std::to_string(GetBValue(c)));
    // Takes the selection away from the edited colour, so the picture shows Shape selected.
    grid.FindItem("Shape")->Select();
    SetFocus(view.GetSafeHwnd());
    if (!whole)
        facts->push_back("sort-toolbar-incomplete");

    InvalidateRect(owner.GetSafeHwnd(), nullptr, TRUE);
    screen.run();
    // Paints the owner and its children at once, so the snapshot does not catch a part still
    // waiting to be drawn.
    RedrawWindow(owner.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    *pixels = uitest::Screen::snapshot(owner.GetSafeHwnd());
    grid.DestroyWindow();
    owner.DestroyWindow();
    return whole;
}

}  // namespace VNT::Probe
