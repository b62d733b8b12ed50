/*
 * Builds the tool verbs of a running game and opens small list windows beside it. A window is
 * described wholly by its ListWindowSpec: the frame fills a list from the entries, turns the
 * list's notifications into calls of pick with the entry's index, and calls closed when it is
 * destroyed. The index is the only link between an entry and what it stands for, so the caller
 * must keep its own data in the order of the entries.
 */
#include "GameMenuWindows.h"

#include "editing/tools/ArrowTool.h"
#include "editing/tools/ModelTools.h"
#include "editing/tools/PartTools.h"
#include "editing/tools/PlayTools.h"
#include "editing/tools/ResizeTool.h"
#include "editing/tools/ShootTools.h"
#include "editing/tools/StrikeTools.h"
#include "editing/tools/SurfaceTools.h"
#include "editing/verbs/ToolVerb.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/mfc/controls/CListBox.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Input.h"

namespace VNT {

namespace {

template <class... Tools>
std::vector<std::unique_ptr<Verb>> gameMenuToolVerbs(DataModel* game) {
    // A fold over the comma operator runs from left to right, so the verbs stand in the order of
    // the template arguments.
    std::vector<std::unique_ptr<Verb>> verbs;
    (verbs.push_back(std::make_unique<TToolVerb<Tools>>(game)), ...);
    return verbs;
}

// A frame holding one list over its whole client area.
class GameMenuListFrame : public win::CFrameWnd {
public:
    GameMenuListFrame(ListWindowSpec spec, win::HWND back) : spec(std::move(spec)), back(back) {}

    bool open(const win::RECT& place) {
        if (!Create(nullptr, spec.title, win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_VISIBLE, place,
                    nullptr))
            return false;
        win::RECT client{};
        GetClientRect(&client);
        if (!list.Create(win::WS_CHILD | win::WS_VISIBLE | win::WS_VSCROLL | win::LBS_NOTIFY, client, this,
                         spec.listId))
            return true;
        for (const std::string& entry : spec.entries)
            list.AddString(entry.c_str());
        if (spec.selected >= 0)
            list.SetCurSel(spec.selected);
        win::SetFocus(list.m_hWnd);
        return true;
    }

protected:
    win::BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override {
        // The low word is the control's id, the high word the notification: a selection change in
        // a list with id 1041 arrives as 0x00010411, that is 0x0411 = 1041 and code 1. Other
        // notifications of the list are consumed without effect.
        if ((wParam & 0xFFFF) == spec.listId) {
            const auto code = win::WORD(wParam >> 16);
            if (code == (spec.pickOnClick ? win::LBN_SELCHANGE : win::LBN_DBLCLK)) {
                const int chosen = list.GetCurSel();
                // The index is negative when no entry is selected.
                if (chosen >= 0 && spec.pick)
                    spec.pick(chosen);
            }
            return win::TRUE;
        }
        return win::CFrameWnd::OnCommand(wParam, lParam);
    }

    // The order matters: closed runs first, while spec still exists, and the base call comes last
    // because no member may be touched after it.
    void PostNcDestroy() override {
        if (spec.closed)
            spec.closed();
        giveBack();
        win::CFrameWnd::PostNcDestroy();  // deletes this
    }

private:
    // Closed, the window gives the keyboard back to the game.
    void giveBack() {
        // The game's window may be destroyed before this one, as when the whole game closes, so
        // the handle is tested first.
        if (back && win::IsWindow(back))
            win::SetFocus(back);
    }

    ListWindowSpec spec;
    win::HWND back;
    win::CListBox list;
};

}  // namespace

std::vector<std::unique_ptr<Verb>> makeGameToolVerbs(DataModel* game) {
    // The tools of the studio's tool bars that act on a running game.
    return gameMenuToolVerbs<ArrowTool, ResizeTool, GrabTool, CloneTool, HammerTool, FlatTool, GlueTool, WeldTool,
                             StudsTool, InletTool, HingeTool, RightMotorTool, LeftMotorTool, OscillateMotorTool,
                             AnchorTool, LockTool, FillTool, DropperTool, GameTool, SlingshotTool, RocketTool,
                             LaserTool>(game);
}

win::HWND openListWindow(ListWindowSpec spec, const win::RECT& place, win::HWND back) {
    // Once open, the frame belongs to its window and is deleted with it; the caller gets only the
    // handle.
    auto* frame = new GameMenuListFrame(std::move(spec), back);
    if (!frame->open(place)) {
        delete frame;
        return nullptr;
    }
    return frame->m_hWnd;
}

}  // namespace VNT
