// A property grid on the headless screen inside an owner window that
// records every notification it hears and can answer chosen codes.
#pragma once

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/propertygrid/grid/PropertyGrid.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/propertygrid/item/PropertyGridItemKinds.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gridtest {

// Records each grid notification and then decides the reply in three steps: refuse sets the cancel
// flag in the edit record, onNotify runs, and answers gives the return value. A test fills these
// members beforehand and reads the record through codes, texts or take().
class Owner : public win::CWnd {
public:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override {
        if (message == VNT::STK_GRID_NOTIFY_MESSAGE) {
            const int code = static_cast<int>(wParam);
            codes.push_back(code);
            // Only for these three codes is lParam read as an edit record. Texts therefore grows
            // more slowly than codes, and their indexes need not match.
            if (code == VNT::STK_GRID_AFTER_EDIT || code == VNT::STK_GRID_REQUEST_EDIT ||
                code == VNT::STK_GRID_CANCEL_EDIT) {
                auto* record = reinterpret_cast<VNT::STKGridEditRecord*>(lParam);
                texts.push_back(record->strValue.str());
                // The presence of the key decides; the bool stored under it is not read.
                if (refuse.count(code))
                    record->bCancel = win::TRUE;
            }
            // The callback runs after the recording and before the lookup, so it can still change
            // the answer to the very notification it is handling.
            if (onNotify)
                onNotify(code, lParam);
            // A code without an entry is answered with 0.
            auto answer = answers.find(code);
            return answer == answers.end() ? 0 : answer->second;
        }
        if (message == 0x0138 && backBrush)  // WM_CTLCOLORSTATIC: the dialog's background
            return reinterpret_cast<win::LRESULT>(backBrush);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Returns the codes heard since the last call, joined by spaces, and forgets them along with
    // the texts. Codes 3 and 7 give "3 7", and none give an empty string.
    std::string take() {
        std::string out;
        for (int code : codes)
            out += (out.empty() ? "" : " ") + std::to_string(code);
        codes.clear();
        texts.clear();
        return out;
    }
    std::vector<int> codes;
    std::vector<std::string> texts;
    std::map<int, win::LRESULT> answers;
    std::map<int, bool> refuse;
    std::function<void(int, win::LPARAM)> onNotify;
    win::HBRUSH backBrush = nullptr;
};

// Members are built in the order screen, owner, grid, so the windows are created on an existing
// screen. The destructor removes the grid's window before its parent's.
struct Scene {
    explicit Scene(win::RECT rect = win::RECT{0, 0, 300, 300}) : screen(win::SIZE{1024, 768}) {
        const char* cls = win::AfxRegisterWndClass(0);
        owner.CreateEx(0, cls, "owner", win::WS_POPUP | win::WS_VISIBLE, 20, 20, 700, 600, nullptr, nullptr);
        // A constructor cannot return a failure, so the result is kept for the test to check.
        made = grid.Create(rect, &owner, 5) != win::FALSE;
    }
    ~Scene() {
        // A test may have destroyed the grid's window already.
        if (grid.GetSafeHwnd())
            grid.DestroyWindow();
        owner.DestroyWindow();
    }
    VNT::CSTKPropertyGridView& view() { return grid.GetGridView(); }
    win::HWND viewHwnd() { return grid.GetGridView().GetSafeHwnd(); }
    // The captions of the rows, in order.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int i = 0; i < view().GetCount(); ++i)
            out.push_back(view().GetItem(i)->GetCaption().str());
        return out;
    }
    // Plays the queued input first, then makes the owner paint at once whatever that left invalid.
    void pump() {
        screen.run();
        win::UpdateWindow(owner.GetSafeHwnd());
    }

    uitest::Screen screen;
    Owner owner;
    VNT::CSTKPropertyGrid grid;
    bool made = false;
};

// The demo content: "Appearance" (Name, Visible, Shape, Color,
// Transparency) and "Behaviour" (Anchored), both expanded.
inline void fillDemo(VNT::CSTKPropertyGrid& grid, bool ids = false) {
    using namespace VNT;
    CSTKPropertyGridItem* look = grid.AddCategory("Appearance");
    CSTKPropertyGridItem* name = look->AddChildItem(new CSTKPropertyGridItem("Name\nThe part's name", "Part"));
    CSTKPropertyGridItem* visible = look->AddChildItem(new CSTKPropertyGridItemBool("Visible", win::TRUE));
    // AddChildItem returns the base type, so the cast brings back the enum item for its
    // constraints. The initial value 0 matches "Ball".
    auto* shape = static_cast<CSTKPropertyGridItemEnum*>(look->AddChildItem(new CSTKPropertyGridItemEnum("Shape", 0)));
    shape->GetConstraints()->AddConstraint("Ball", 0);
    shape->GetConstraints()->AddConstraint("Block", 1);
    shape->GetConstraints()->AddConstraint("Cylinder", 2);
    CSTKPropertyGridItem* color = look->AddChildItem(new CSTKPropertyGridItemColor("Color", win::RGB(163, 162, 165)));
    CSTKPropertyGridItem* transparency = look->AddChildItem(new CSTKPropertyGridItemNumber("Transparency", 0));
    CSTKPropertyGridItem* behaviour = grid.AddCategory("Behaviour");
    CSTKPropertyGridItem* anchored = behaviour->AddChildItem(new CSTKPropertyGridItemBool("Anchored", win::FALSE));
    // IDs follow the order of the rows, categories included: "Appearance" is 1, "Name" 2,
    // "Behaviour" 7 and "Anchored" 8.
    if (ids) {
        win::UINT id = 1;
        // The list needs one common element type, hence the cast of shape to the base pointer.
        for (CSTKPropertyGridItem* item :
             {look, name, visible, static_cast<CSTKPropertyGridItem*>(shape), color, transparency, behaviour, anchored})
            item->SetID(id++);
    }
    // The categories are expanded once all their children are in place.
    look->Expand();
    behaviour->Expand();
}

}  // namespace gridtest
