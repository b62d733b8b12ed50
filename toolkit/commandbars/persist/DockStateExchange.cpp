/*
 * Records where the tool bars stand, exchanges that record with a saved layout, and puts it into
 * effect. STKGetDockState fills an STKDockState from the live bars, and STKExchangeDockState
 * writes it or reads it back. Loading changes only the state, so STKValidateDockState can refuse
 * it before STKApplyDockState moves a single bar. Bars are known by id in the stored form, where 0
 * in a dock bar's list marks a row break. The screen size in the state has to be the current one
 * before a load, since the stored size is compared with it.
 */
#include "toolkit/commandbars/persist/DockStateExchange.h"

#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DialogBar.h"
#include "toolkit/commandbars/persist/CommandBarsExchange.h"
#include "toolkit/commandbars/persist/LayoutLoadState.h"
#include "toolkit/common/persist/PropExchange.h"

#include <algorithm>
#include <set>
#include <string>

namespace VNT {

namespace {

using win::BOOL;
using win::FALSE;
using win::TRUE;

// The first limit is for the two client sizes of a dialog bar, the second for the stored screen
// size.
constexpr int kMaxClientSize = 32767;
constexpr int kMaxScreenSize = 65535;
// The most entries a dock bar can hold: every bar with a row break.
constexpr int kMaxDockBarEntries = 2 * kMaxStoredBars + 2;
// How far a floating bar brought onto the screen stays from its right
// and bottom edges: its title and gripper show.
constexpr int kOnScreenMargin = 64;

// The virtual screen: every monitor's area.
win::RECT virtualScreen() {
    // The origin can be negative when a monitor stands left of or above the primary one: x = -1920
    // with a width of 3840 gives a right edge of 1920.
    const int x = win::GetSystemMetrics(win::SM_XVIRTUALSCREEN);
    const int y = win::GetSystemMetrics(win::SM_YVIRTUALSCREEN);
    return win::RECT{x, y, x + win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN),
                     y + win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN)};
}

bool pointOnScreen(win::POINT point, const win::RECT& screen) {
    // The right and bottom edges are outside: on a screen from 0 to 1920, x = 1919 is on it and
    // 1920 is not.
    return point.x >= screen.left && point.x < screen.right && point.y >= screen.top && point.y < screen.bottom;
}

// Coordinates inside a dock bar: no farther from its origin than the
// virtual screen is wide or high.
bool pointInDockBar(win::POINT point, const win::RECT& screen) {
    const int w = screen.right - screen.left;
    const int h = screen.bottom - screen.top;
    return STKInRange(point.x, -w, w) && STKInRange(point.y, -h, h);
}

bool rectInDockBar(const win::RECT& rect, const win::RECT& screen) {
    // An empty rectangle passes, one with its edges swapped does not.
    return rect.left <= rect.right && rect.top <= rect.bottom &&
           pointInDockBar(win::POINT{rect.left, rect.top}, screen) &&
           pointInDockBar(win::POINT{rect.right, rect.bottom}, screen);
}

CSTKToolBar* toolBarOf(CSTKCommandBars* commandBars, int id) {
    // Zero is the row break and is not looked up. The result is null as well for an unknown id or
    // a bar that is no tool bar, so callers have to test it.
    return id == 0 ? nullptr : dynamic_cast<CSTKToolBar*>(commandBars->GetToolBar(id));
}

// A layout saved on a larger screen (or another monitor set) places bars
// where this screen has no pixels: a floating bar comes onto the screen
// at its nearest corner, as far in as its title needs, and the layout log
// says so; remembered places off the screen are forgotten, and the next
// layout places those bars again.
void fitToScreen(STKBarInfo& info, const win::RECT& screen) {
    // On a screen of 1920 by 1080 a bar saved at (2500, 300) moves to (1856, 300), as 1920 - 64 =
    // 1856. The max calls keep the upper bound from falling below the lower one on a tiny screen,
    // which std::clamp requires.
    if (info.floating && !pointOnScreen(info.pointPos, screen)) {
        const int right = std::max(screen.left, screen.right - kOnScreenMargin);
        const int bottom = std::max(screen.top, screen.bottom - kOnScreenMargin);
        info.pointPos = win::POINT{std::clamp(info.pointPos.x, screen.left, right),
                                   std::clamp(info.pointPos.y, screen.top, bottom)};
        STKLogLayoutLine("layout: the floating tool bar " + std::to_string(info.barId) +
                         " lay outside this screen and is placed on it");
    }
    if (!info.floating && !pointInDockBar(info.pointPos, screen))
        info.pointPos = win::POINT{0, 0};
    if (!rectInDockBar(info.mruDockRect, screen))
        info.mruDockRect = win::RECT{0, 0, 0, 0};
    if (!pointOnScreen(info.mruFloatPos, screen))
        info.mruFloatPos = win::POINT{0, 0};
}

BOOL exchangeBarInfo(CSTKPropExchange* px, STKBarInfo& info, int version) {
    const BOOL loading = px->IsLoading();
    // Points are exchanged as sizes through PX_Size, and turned back into points after a load.
    win::SIZE point{info.pointPos.x, info.pointPos.y};
    win::SIZE floatPos{info.mruFloatPos.x, info.mruFloatPos.y};
    PX_Int(px, "BarId", info.barId, 0);
    PX_Bool(px, "Visible", info.visible, TRUE);
    PX_Bool(px, "Floating", info.floating, FALSE);
    // There is no default for this key: when it is missing, the width that the record started with
    // stays.
    PX_IntNoDefault(px, "MRUWidth", info.mruWidth);
    PX_Int(px, "MRUDockPosition", info.mruDockPosition, 0);
    PX_Size(px, "PointPos", point, win::SIZE{0, 0});
    PX_Rect(px, "MRUDockPos", info.mruDockRect, win::RECT{0, 0, 0, 0});
    PX_Size(px, "MRUFloatPos", floatPos, win::SIZE{0, 0});
    // On loading this is the version found in the data. Older records have no dialog bar keys, and
    // their client sizes keep their initial values.
    if (version >= 7) {
        PX_Bool(px, "DialogBar", info.dialogBar, FALSE);
        if (info.dialogBar) {
            PX_Size(px, "DialogBarDockingClientSize", info.dockingClientSize, win::SIZE{0, 0});
            PX_Size(px, "DialogBarFloatingClientSize", info.floatingClientSize, win::SIZE{0, 0});
        }
    }
    if (!loading)
        return TRUE;
    info.pointPos = win::POINT{point.cx, point.cy};
    info.mruFloatPos = win::POINT{floatPos.cx, floatPos.cy};
    // Positions are repaired and never fail the load. Widths, the dock side and the client sizes
    // are not repaired, and a bad one refuses the whole state.
    fitToScreen(info, virtualScreen());
    return STKInRange(info.mruWidth, 0, 32767) && STKInRange(info.mruDockPosition, stkBarTop, stkBarRight) &&
                   STKSizeInRange(info.dockingClientSize, kMaxClientSize) &&
                   STKSizeInRange(info.floatingClientSize, kMaxClientSize)
               ? TRUE
               : FALSE;
}

BOOL exchangeDockBars(CSTKPropExchange* px, STKDockState& state, CSTKCommandBars* commandBars) {
    const BOOL loading = px->IsLoading();
    for (int side = 0; side < 4; ++side) {
        CSTKPropExchangeSection section(px->GetSection(("DockBar" + std::to_string(side)).c_str()));
        std::vector<int>& ids = state.dockBarIds[side];
        if (!loading) {
            ids.clear();
            CSTKDockBar* dock = commandBars->GetDockBar(side);
            // A missing dock bar skips the loop and is stored with a count of 0.
            for (int i = 0; dock && i < dock->GetCount(); ++i) {
                const CSTKToolBar* bar = dock->GetAt(i);
                const int id = bar ? bar->GetBarID() : 0;
                // Breaks in a row are folded into one: the entries 0, 5, 0, 0, 7, 0 become 0, 5,
                // 0, 7, 0, and the closing break is dropped below, which leaves four ids.
                if (id == 0 && !ids.empty() && ids.back() == 0)
                    continue;
                ids.push_back(id);
            }
            // The break closing the last row is implied.
            if (!ids.empty() && ids.back() == 0)
                ids.pop_back();
            // A well-formed list with one bar already has two entries, the leading break and the
            // bar. Anything shorter is stored as empty, and the load treats counts below 2 the
            // same way.
            int count = ids.size() < 2 ? 0 : static_cast<int>(ids.size());
            PX_Int(section.get(), "Count", count, 0);
            for (int i = 0; i < count; ++i)
                PX_Int(section.get(), ("Id" + std::to_string(i)).c_str(), ids[static_cast<std::size_t>(i)], 0);
            continue;
        }
        int count = 0;
        PX_Int(section.get(), "Count", count, 0);
        ids.clear();
        if (count < 2)
            continue;
        // Checked before the ids are read, so the stored count cannot make the list grow past what
        // a dock bar can hold.
        if (count > kMaxDockBarEntries)
            return FALSE;
        for (int i = 0; i < count; ++i) {
            int id = 0;
            PX_Int(section.get(), ("Id" + std::to_string(i)).c_str(), id, 0);
            ids.push_back(id);
        }
    }
    return TRUE;
}

// Keeps the entries well formed: one leading row break, no empty rows, a
// break closing the last row.
std::vector<CSTKToolBar*> normalized(const std::vector<CSTKToolBar*>& entries) {
    // The leading null makes back() valid from the first step and absorbs breaks at the front. The
    // entries null, null, A, null, null, B come out as null, A, null, B, null, and an empty input
    // gives a single null.
    std::vector<CSTKToolBar*> out{nullptr};
    for (CSTKToolBar* entry : entries)
        if (entry || out.back())
            out.push_back(entry);
    if (out.back())
        out.push_back(nullptr);
    return out;
}

void floatBar(CSTKCommandBars* commandBars, CSTKToolBar* bar) {
    // The dock bar must let go of the bar first, or it would still list a bar that now floats.
    if (CSTKDockBar* dock = bar->GetDockBar())
        dock->RemoveCommandBar(bar);
    bar->CreateBarWindow(commandBars->GetSite(), TRUE);
    bar->SetBarPosition(stkBarFloating);
}

void applyDockBars(CSTKCommandBars* commandBars, const STKDockState& state) {
    // All four sides are resolved before any dock bar changes, because a bar may move from one
    // side to another. The set names every bar the state places, so that its old side can drop it.
    std::set<CSTKToolBar*> moved;
    std::vector<CSTKToolBar*> loaded[4];
    for (int side = 0; side < 4; ++side)
        for (int id : state.dockBarIds[side]) {
            CSTKToolBar* bar = toolBarOf(commandBars, id);
            loaded[side].push_back(bar);
            if (bar)
                moved.insert(bar);
        }
    for (int side = 0; side < 4; ++side) {
        CSTKDockBar* dock = commandBars->GetDockBar(side);
        if (!dock)
            continue;
        std::vector<CSTKToolBar*> entries = loaded[side];
        // Loaded entries come first, then the bars this dock bar already had and the state does
        // not mention. With A and B at the top and a state that puts A on the left, the top keeps
        // B and the left gets A. Surplus breaks are left to normalized.
        entries.insert(entries.begin(), nullptr);
        for (int i = 0; i < dock->GetCount(); ++i) {
            CSTKToolBar* bar = dock->GetAt(i);
            if (!bar || !moved.count(bar))
                entries.push_back(bar);
        }
        dock->SetEntries(normalized(entries));
    }
    // A second pass, so windows and positions change only after every dock bar has its final list.
    for (int side = 0; side < 4; ++side) {
        CSTKDockBar* dock = commandBars->GetDockBar(side);
        if (!dock)
            continue;
        for (CSTKToolBar* bar : loaded[side]) {
            if (!bar)
                continue;
            bar->CreateBarWindow(dock, FALSE);
            bar->SetDockBar(dock);
            bar->SetBarPosition(side);
            bar->SetMRUDockPosition(side);
        }
    }
}

}  // namespace

// Rebuilds the record from scratch. Bars that are no tool bars are left out, and the bar pointers
// it keeps are borrowed.
void STKGetDockState(CSTKCommandBars* commandBars, STKDockState& state) {
    state.bars.clear();
    state.screenSize = win::SIZE{win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
    for (int i = 0; i < commandBars->GetCount(); ++i) {
        auto* bar = dynamic_cast<CSTKToolBar*>(commandBars->GetAt(i));
        if (!bar)
            continue;
        STKBarInfo info;
        info.barId = bar->GetBarID();
        info.bar = bar;
        info.visible = bar->IsVisible();
        info.mruWidth = bar->GetMRUWidth();
        if (bar->GetSafeHwnd()) {
            win::RECT rect;
            win::GetWindowRect(bar->GetSafeHwnd(), &rect);
            win::POINT point{rect.left, rect.top};
            // A docked bar's place is relative to its dock bar, a floating one's to the screen. A
            // bar at (110, 60) in a dock bar whose client area starts at (100, 50) is recorded at
            // (10, 10). STKApplyDockState relies on the same convention.
            if (CSTKDockBar* dock = bar->GetDockBar())
                win::ScreenToClient(dock->GetSafeHwnd(), &point);
            info.pointPos = point;
        } else {
            // Without a window there is no rectangle to ask for, so the last floating place stands
            // in.
            info.pointPos = bar->GetMRUFloatPosition();
        }
        info.floating = bar->GetPosition() == stkBarFloating;
        info.mruDockPosition = bar->GetMRUDockPosition();
        info.mruDockRect = bar->GetMRUDockRect();
        info.mruFloatPos = bar->GetMRUFloatPosition();
        if (const auto* dialogBar = dynamic_cast<const CSTKDialogBar*>(bar)) {
            info.dialogBar = TRUE;
            info.dockingClientSize = dialogBar->GetDockedClientSize();
            info.floatingClientSize = dialogBar->GetFloatingClientSize();
        }
        state.bars.push_back(info);
    }
}

BOOL STKExchangeDockState(CSTKPropExchange* px, STKDockState& state, CSTKCommandBars* commandBars) {
    const BOOL loading = px->IsLoading();
    {
        // The block closes this section before "DockBars" is opened as its sibling.
        CSTKPropExchangeSection section(px->GetSection("DockState"));
        int version = loading ? 0 : state.version;
        PX_Int(section.get(), "Version", version, 0);
        state.version = version;
        win::SIZE screen = state.screenSize;
        PX_Size(section.get(), "ScreenSize", screen, win::SIZE{0, 0});
        // Limited to the number that a load accepts; records beyond it are not written.
        short count = static_cast<short>(std::min<std::size_t>(state.bars.size(), kMaxStoredBars));
        PX_Short(section.get(), "Count", count, 0);
        if (loading) {
            if (!STKSizeInRange(screen, kMaxScreenSize) || count < 0 || count > kMaxStoredBars)
                return FALSE;
            state.loadedScreenSize = screen;
            // A stored size of zero in either direction means it is not known, and then no change
            // is reported.
            state.screenChanged = screen.cx != 0 && screen.cy != 0 &&
                                          (screen.cx != state.screenSize.cx || screen.cy != state.screenSize.cy)
                                      ? TRUE
                                      : FALSE;
            // The old records go only after the count has passed its check. Each new one starts
            // from the STKBarInfo defaults, which remain where a key is not read.
            state.bars.assign(static_cast<std::size_t>(count), STKBarInfo{});
        }
        for (int i = 0; i < count; ++i) {
            CSTKPropExchangeSection record(section->GetSection(("BarInfo" + std::to_string(i)).c_str()));
            if (!exchangeBarInfo(record.get(), state.bars[static_cast<std::size_t>(i)], state.version))
                return FALSE;
        }
    }
    CSTKPropExchangeSection bars(px->GetSection("DockBars"));
    return exchangeDockBars(bars.get(), state, commandBars);
}

BOOL STKValidateDockState(const STKDockState& state, CSTKCommandBars* commandBars) {
    static_cast<void>(commandBars);
    // Ids are checked whether or not their bar exists yet: bars the same
    // load adds take the ids they were saved with.
    std::set<int> docked;
    // One set serves all four sides, so an id listed both at the top and on the left fails just
    // like one listed twice in a row. Breaks may repeat freely.
    for (const std::vector<int>& ids : state.dockBarIds)
        for (int id : ids)
            if (id != 0 && !docked.insert(id).second)
                return FALSE;
    std::set<int> recorded;
    for (const STKBarInfo& info : state.bars)
        if (info.barId != 0 && !recorded.insert(info.barId).second)
            return FALSE;
    return TRUE;
}

void STKApplyDockState(CSTKCommandBars* commandBars, STKDockState& state) {
    // Goes first, because the loop below asks each bar whether it has a dock bar by now.
    applyDockBars(commandBars, state);
    for (STKBarInfo& info : state.bars) {
        CSTKToolBar* bar = toolBarOf(commandBars, info.barId);
        info.bar = bar;
        if (!bar)
            continue;
        // Floating wins over the lists: such a bar is taken out again even if a list has just
        // docked it. A bar that is neither floating nor in a dock bar goes to the side it was last
        // docked at.
        if (info.floating)
            floatBar(commandBars, bar);
        else if (!bar->GetDockBar())
            commandBars->DockCommandBar(bar, info.mruDockPosition);
        else
            bar->CreateBarWindow(bar->GetDockBar(), FALSE);
        bar->SetMRUWidth(info.mruWidth);
        // Replaces the side that applyDockBars has just noted with the one from the record.
        bar->SetMRUDockPosition(info.mruDockPosition);
        bar->SetMRUDockRect(info.mruDockRect);
        bar->SetMRUFloatPosition(info.mruFloatPos);
        // Both the bar and its record have to be of the dialog kind, otherwise the client sizes
        // would come from a record that never held them.
        if (auto* dialogBar = dynamic_cast<CSTKDialogBar*>(bar); dialogBar && info.dialogBar) {
            dialogBar->SetDockedClientSize(info.dockingClientSize);
            dialogBar->SetFloatingClientSize(info.floatingClientSize);
        }
        if (bar->GetSafeHwnd()) {
            // The following layout sizes a docked bar; a floating one keeps
            // its size.
            const win::UINT flags =
                win::SWP_NOACTIVATE | win::SWP_NOZORDER | (info.floating || !bar->GetDockBar() ? win::SWP_NOSIZE : 0u);
            // The coordinates suit the window's parent: those of the dock bar when docked, of the
            // screen when floating. The zero size takes effect only when SWP_NOSIZE is absent.
            win::SetWindowPos(bar->GetSafeHwnd(), nullptr, info.pointPos.x, info.pointPos.y, 0, 0, flags);
            win::ShowWindow(bar->GetSafeHwnd(), info.visible ? win::SW_SHOWNOACTIVATE : win::SW_HIDE);
        }
        // Also set for a bar without a window, which ShowWindow above cannot reach.
        bar->SetVisible(info.visible);
    }
}

}  // namespace VNT
