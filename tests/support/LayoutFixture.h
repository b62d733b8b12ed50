// The bars of a frame for the layout tests: a site with docking command
// bars and three bars the program makes ("Standard" 11, "Edit" 12, "View"
// 13), with helpers that arrange them, save and read layout files, and
// describe everything a load could change.
#pragma once

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/window/WindowConstants.h"
#include "platform/xml/XmlDocument.h"
#include "support/ArchiveBytes.h"
#include "support/CommandBarFixture.h"
#include "support/TempFolder.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/persist/CommandBarsExchange.h"
#include "toolkit/commandbars/persist/LayoutFile.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace layouttest {

using namespace win;
using namespace VNT;

inline const UINT kStandard[] = {100, 101, 0, 102};
inline const UINT kEdit[] = {200, 201};
inline const UINT kView[] = {300};

// A site with docking command bars and the bars the program makes.
struct Frame {
    bartest::Site site;
    CSTKCommandBars bars;

    Frame() {
        // The classes saved layouts name are made by name. (The paint
        // manager exists first: registering queues its release at exit,
        // before the drawing objects it holds go.)
        CSTKPaintManager::Instance();
        registerToolkitCommon();
        registerToolkitCommandBars();
        site.make(RECT{0, 0, 1000, 700});
        bars.SetSite(&site);
        bars.EnableDocking();
        builtIn("Standard", 11, kStandard, 4);
        builtIn("Edit", 12, kEdit, 2);
        builtIn("View", 13, kView, 1);
    }
    CSTKToolBar* builtIn(const char* title, int id, const UINT* ids, int count) {
        CSTKToolBar* bar = bars.AddToolBar(title, id);
        bar->SetButtons(ids, count);
        bar->GetControls()->CreateOriginalControls();
        bar->SetBuiltIn(TRUE);
        return bar;
    }
    CSTKToolBar* bar(int id) const { return dynamic_cast<CSTKToolBar*>(bars.GetToolBar(id)); }
    void layout() { site.RepositionBars(0, 0xFFFF, 0); }

    // Where a bar is: its side (4 floating), its row in the dock bar, and
    // its window's top-left in the dock bar (on the screen when floating).
    struct Place {
        int side;
        int row;
        POINT at;
        BOOL visible;
        bool operator==(const Place& o) const {
            return side == o.side && row == o.row && at.x == o.at.x && at.y == o.at.y && visible == o.visible;
        }
    };
    Place place(int id) const {
        CSTKToolBar* b = bar(id);
        RECT r;
        GetWindowRect(b->GetSafeHwnd(), &r);
        POINT at{r.left, r.top};
        CSTKDockBar* dock = b->GetDockBar();
        if (!dock)
            return Place{b->GetPosition(), -1, at, b->IsVisible()};
        ScreenToClient(dock->GetSafeHwnd(), &at);
        int row = -1;
        for (int i = 0; i < dock->GetCount(); ++i) {
            if (!dock->GetAt(i))
                ++row;
            else if (dock->GetAt(i) == b)
                break;
        }
        return Place{dock->GetPosition(), row, at, b->IsVisible()};
    }
    // The dock bars' entries as ids (0 a row break).
    std::vector<int> entries(int side) const {
        std::vector<int> ids;
        CSTKDockBar* dock = bars.GetDockBar(side);
        for (int i = 0; i < dock->GetCount(); ++i)
            ids.push_back(dock->GetAt(i) ? dock->GetAt(i)->GetBarID() : 0);
        return ids;
    }
};

inline std::vector<int> idsOf(const CSTKControls* controls) {
    std::vector<int> ids;
    for (int i = 0; controls && i < controls->GetCount(); ++i)
        if (!controls->GetAt(i)->IsTemporary())
            ids.push_back(controls->GetAt(i)->GetID());
    return ids;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The names of the element's child elements in order.
inline std::vector<std::string> childNames(XmlNode* node) {
    std::vector<std::string> names;
    for (const auto& child : node->children())
        if (child->type() == XmlNodeType::Element)
            names.push_back(child->name());
    return names;
}

// Docks View in a second row of the top, Edit on the left and floats
// nothing; Standard stays first in the top row.
inline void arrange(Frame& f) {
    CSTKDockBar* top = f.bars.GetDockBar(0);
    top->SetEntries({nullptr, f.bar(11), nullptr, f.bar(13), nullptr});
    f.bars.DockCommandBar(f.bar(12), 2);
    f.layout();
}

// The layout file the frame saves, as text.
inline std::string savedText(Frame& f, const std::string& path) {
    EXPECT_TRUE(STKSaveLayoutFile(&f.bars, path.c_str()));
    return readFile(path);
}

// Replaces the first occurrence of `from`; false when there is none.
inline bool replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

// A layout with every kind of record: bars on two sides, a floating bar,
// a user bar with a popup, changed options and a shortcut.
inline std::string richLayout(const std::string& path) {
    Frame f;
    arrange(f);
    CSTKToolBar* user = f.bars.AddToolBar("Mine", 40);
    user->SetButtons(kEdit, 2);
    auto* popup = new CSTKPopupBar;
    popup->GetControls()->Add(stkControlButton, 500);
    static_cast<CSTKControlPopup*>(user->GetControls()->Add(stkControlPopup, 400))->SetCommandBar(popup);
    f.bar(13)->GetDockBar()->RemoveCommandBar(f.bar(13));
    f.bar(13)->CreateBarWindow(&f.site, TRUE);
    f.bar(13)->SetPosition(stkBarFloating);
    SetWindowPos(f.bar(13)->GetSafeHwnd(), nullptr, 420, 380, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    f.bars.GetOptions().animation = 2;
    ACCEL key;
    key.fVirt = FVIRTKEY | FCONTROL;
    key.key = 'C';
    key.cmd = 200;
    f.bars.GetShortcutManager()->SetAccelerators(&key, 1);
    f.layout();
    return savedText(f, path);
}

// Everything a load could change, as text.
inline std::string snapshot(Frame& f) {
    std::ostringstream out;
    for (int side = 0; side < 4; ++side) {
        out << "side" << side << ":";
        for (int id : f.entries(side))
            out << " " << id;
        out << "\n";
    }
    for (int i = 0; i < f.bars.GetCount(); ++i) {
        CSTKCommandBar* bar = f.bars.GetAt(i);
        out << "bar " << bar->GetBarID() << " pos " << bar->GetPosition() << " visible " << bar->IsVisible()
            << " controls";
        for (int id : idsOf(bar->GetControls()))
            out << " " << id;
        out << "\n";
    }
    out << "animation " << f.bars.GetOptions().animation << "\n";
    out << "shortcuts " << CopyAcceleratorTable(f.bars.GetShortcutManager()->GetAcceleratorTable(), nullptr, 0);
    return out.str();
}

inline std::vector<BYTE> storeArchive(Frame& f, const STK_COMMANDBARS_EXCHANGE_OPTIONS& options) {
    return archivetest::store(
        [&](CSTKPropExchange& px) { EXPECT_TRUE(STKCommandBarsDoPropExchange(&f.bars, &px, &options)); });
}

inline BOOL loadArchive(Frame& f, std::vector<BYTE> bytes, const STK_COMMANDBARS_EXCHANGE_OPTIONS& options) {
    BOOL loaded = FALSE;
    archivetest::load(std::move(bytes),
                      [&](CSTKPropExchange& px) { loaded = STKCommandBarsDoPropExchange(&f.bars, &px, &options); });
    return loaded;
}

}  // namespace layouttest
