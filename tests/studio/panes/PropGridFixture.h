// The Properties pane's grid on the headless screen, showing the selection
// of a game of its own with a change history, and helpers to make parts
// and read the rows as the grid shows them.
#pragma once

#include "core/Creatable.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/Security.h"
#include "core/ServiceProvider.h"
#include "editing/ChangeHistoryService.h"
#include "editing/Selection.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "studio/panes/PropGrid.h"
#include "studio/panes/PropGridItems.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VNT::propgridtest {

// Builds a small game and a property grid in a window, and lets a test act on both. Game owns a
// model with change history and a selection, and takes the model's lock inside each of its calls.
// Pane owns the screen, a parent window and the grid, and finds rows again by caption. The usual
// path is to fill a Game, pass it to showSelected, commit a text and read rows or waypoints back.
// Changes made on the Game directly reach the rows at the next pump.
struct Game {
    Game() : model(DataModel::create(false)) {
        DataModel::Lock lock(model);
        // Stays in force until the constructor returns, so both services below are created under
        // it.
        Security::Impersonator trusted(4);
        history = model->ServiceProvider::create<ChangeHistoryService>();
        history->setEnabled(true);
        selection = model->ServiceProvider::create<Selection>();
    }
    // A named instance of the class in the workspace.
    std::shared_ptr<Instance> add(const char* className, const char* name) {
        // Held until the return, so another thread that takes the lock never meets the instance
        // half made, without its name or parent.
        DataModel::Lock lock(model);
        std::shared_ptr<Instance> made = Creatable<Instance>::create(&Name::lookup(className));
        made->setName(name);
        made->setParent(model->getWorkspace());
        return made;
    }
    void select(const std::vector<std::shared_ptr<Instance>>& instances) {
        DataModel::Lock lock(model);
        selection->setSelection(Instances(instances.begin(), instances.end()));
    }
    std::vector<std::string> waypoints() {
        DataModel::Lock lock(model);
        return history->getWaypointNames();
    }
    std::shared_ptr<DataModel> model;
    // Plain pointers to services of the model: this struct keeps only the model alive, so neither
    // may be used after it.
    ChangeHistoryService* history = nullptr;
    Selection* selection = nullptr;
};

template <class Grid = CDataModelPropGrid>
struct Pane {
    Pane() : screen(win::SIZE{1024, 768}) {
        const char* cls = win::AfxRegisterWndClass(0);
        owner.CreateEx(0, cls, "owner", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400, 700, nullptr, nullptr);
        // The result is kept for the test to check, because a fatal gtest assertion cannot be used
        // in a constructor.
        made = grid.Create(win::RECT{0, 0, 380, 680}, &owner, 5) != win::FALSE;
    }
    ~Pane() {
        // The child window goes before its parent. A grid that was never created has no handle and
        // is skipped.
        if (grid.GetSafeHwnd())
            grid.DestroyWindow();
        owner.DestroyWindow();
    }
    void show(Game& game) {
        grid.onActiveDocChanged(game.model, nullptr);
        pump();
    }
    // The game's document active with these instances selected.
    void showSelected(Game& game, const std::vector<std::shared_ptr<Instance>>& instances) {
        // The document comes first, so the grid is already on this game when the selection
        // changes; the second pump then brings in the rows.
        show(game);
        game.select(instances);
        pump();
    }
    void pump() { screen.run(); }
    // The first shown row of that caption (a component row by its parent).
    CSTKPropertyGridItem* row(const char* caption, const char* parent = nullptr) {
        for (CPropGrid::Item* item : grid.items()) {
            auto* r = dynamic_cast<CSTKPropertyGridItem*>(item);
            if (!r || r->IsHidden())
                continue;
            if (!parent && r->GetCaption().str() == caption)
                return r;
            // With a parent given, the caption is looked for among that row's children: row("x",
            // "Position") gives the x row under Position. A hidden parent was passed over above.
            if (parent && r->GetCaption().str() == parent)
                for (int i = 0; i < r->GetChilds()->GetCount(); ++i)
                    if (r->GetChilds()->GetAt(i)->GetCaption().str() == caption)
                        return r->GetChilds()->GetAt(i);
        }
        return nullptr;
    }
    std::string text(const char* caption, const char* parent = nullptr) {
        CSTKPropertyGridItem* r = row(caption, parent);
        // A missing row has its own text, so it cannot be mistaken for a row that is shown with an
        // empty value.
        return r ? r->GetValue().str() : "<no row>";
    }
    // Commits a text as the in-place edit does.
    void commit(const char* caption, const char* value, const char* parent = nullptr) {
        CSTKPropertyGridItem* r = row(caption, parent);
        // A failure here leaves this helper only; the calling test goes on.
        ASSERT_NE(r, nullptr) << caption;
        win::CString typed(value);
        // OnAfterEdit can refuse the text. A text equal to the shown value is not passed on, so
        // typing the same value again makes no edit.
        if (r->OnAfterEdit(typed) && typed.Compare(r->GetValue()) != 0)
            r->OnValueChanged(typed);
        pump();
    }
    // The shown categories, in order.
    std::vector<std::string> categories() {
        std::vector<std::string> out;
        CSTKPropertyGridItems* all = grid.GetCategories();
        for (int i = 0; i < all->GetCount(); ++i)
            if (!all->GetAt(i)->IsHidden())
                out.push_back(all->GetAt(i)->GetCaption().str());
        return out;
    }

    // Declared first, so it is built before the window objects and destroyed after them.
    uitest::Screen screen;
    win::CWnd owner;
    Grid grid;
    bool made = false;
};

}  // namespace VNT::propgridtest
