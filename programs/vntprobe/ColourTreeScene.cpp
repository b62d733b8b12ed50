/*
 * Builds a frame with two captions and a tree on a headless screen, drives them with scripted keys
 * and clicks, and turns what the controls then report into facts. Input is queued on the screen's
 * script and takes effect when a modal loop or a run of the screen handles it, so each script is
 * queued before the call that consumes it. The colour popup is opened last and left open until the
 * screen has been copied. The frame and the icon are released only after that.
 */
#include "ColourTreeScene.h"

#include "toolkit/controls/caption/Caption.h"
#include "toolkit/controls/color/ColorDialog.h"
#include "toolkit/controls/color/ColorHLS.h"
#include "toolkit/controls/color/ColorSelectorCtrl.h"
#include "toolkit/controls/tree/TreeCtrl.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/gdi/images/Icons.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cstdio>
#include <memory>
#include <string>

namespace VNT::Probe {

namespace {

using namespace win;

class ColourTreeApp : public CWinApp {
public:
    ColourTreeApp() : CWinApp("Vantor") {}
};

// "More Colors..." answers the colours a user would pick in the dialog.
class ScriptedColours : public CSTColorSelectorCtrl {
public:
    // The answer for the next dialog; the caller sets it before it selects the cell.
    COLORREF next = 0;

protected:
    // Returning TRUE stands for OK in the dialog, so the control carries on with the chosen colour
    // and no modal loop is entered.
    BOOL RunColorDialog(COLORREF* chosen) override {
        *chosen = next;
        return TRUE;
    }
};

// A checkerboard icon: with two bytes to a row, i / 2 is the row number, so rows alternate between
// 0x55 and 0xAA. The all-zero AND mask makes every pixel opaque.
HICON colourTreeIcon() {
    BYTE andBits[16 * 16 / 8] = {};
    BYTE xorBits[16 * 16 / 8];
    for (int i = 0; i < 32; ++i)
        xorBits[i] = (i / 2) % 2 ? 0xAA : 0x55;
    return CreateIcon(nullptr, 16, 16, 1, 1, andBits, xorBits);
}

// The dialog's hex text for a colour, read while it runs.
std::string colourTreeHex(uitest::Screen& screen, COLORREF color) {
    CSTColorDialog dialog(color, color, ColorStyleDialogHex);
    std::string text;
    // Queued before DoModal, which does not return until the dialog closes: the text is read
    // first, then Escape ends the dialog.
    screen.script().call([&] {
        if (dialog.GetHexEdit().GetSafeHwnd())
            text = windowText(dialog.GetHexEdit().GetSafeHwnd());
    });
    screen.script().key(VK_ESCAPE);
    dialog.DoModal();
    // Only text that starts with "Hex=" counts, and what follows is kept as it is, spaces
    // included. Anything else gives "none".
    return text.rfind("Hex=", 0) == 0 ? text.substr(4) : std::string("none");
}

}  // namespace

bool runColourTreeScene(std::vector<std::string>* facts, PixelBuffer* pixels) {
    uitest::Screen screen(SIZE{800, 600});
    RegisterControlClasses();
    std::unique_ptr<ColourTreeApp> app;
    // An application object is made only when the process has none yet, and it lives until the
    // scene returns.
    if (!AfxGetApp())
        app = std::make_unique<ColourTreeApp>();
    CWnd frame;
    if (!frame.CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_BTNFACE)), "colour-tree",
                        WS_POPUP | WS_VISIBLE, 20, 20, 520, 420, nullptr, nullptr)) {
        facts->push_back("the scene's frame cannot be made");
        return false;
    }
    CSTCaption caption, narrow;
    CSTTreeCtrl tree;
    const HICON icon = colourTreeIcon();
    if (!caption.Create(&frame, "Properties", CaptionStyleCloseButton, WS_CHILD | WS_VISIBLE, RECT{10, 10, 250, 32},
                        1) ||
        !narrow.Create(&frame, "Properties of the selected objects", 0, WS_CHILD | WS_VISIBLE, RECT{10, 380, 130, 402},
                       2) ||
        !tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_SHOWSELALWAYS, RECT{10, 36, 250, 370},
                     &frame, 3)) {
        facts->push_back("the scene's controls cannot be made");
        return false;
    }
    caption.ModifyCaptionStyle(0, nullptr, nullptr, icon);
    tree.SetMultiSelect(TRUE);
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 50; ++i) {
        // Three labels contain "ab", but only "x ab" has it as a whole word: a letter stands
        // before it in "cab" and an underscore follows it in "ab_x".
        const std::string label = i == 10 ? "cab" : i == 11 ? "ab_x" : i == 12 ? "x ab" : "item " + std::to_string(i);
        items.push_back(tree.InsertItem(label.c_str()));
    }
    tree.SetItemTextColor(items[7], RGB(192, 0, 0));
    tree.SetItemBoldState(items[8], TRUE);

    facts->push_back("hex " + colourTreeHex(screen, RGB(255, 0, 0)));
    facts->push_back("hex " + colourTreeHex(screen, RGB(0, 0, 255)));

    const COLORREF cyan = CSTColorHLS(0.5, 1, 0.5);
    char hls[64];
    std::snprintf(hls, sizeof hls, "hls 0.5,1,0.5=%d,%d,%d", GetRValue(cyan), GetGValue(cyan), GetBValue(cyan));
    facts->push_back(hls);

    auto click = [&](int index, int modifier) {
        // TRUE asks for the rectangle of the label alone, so the centre of it hits the text and
        // not the empty part of the row.
        RECT r{};
        tree.GetItemRect(items[static_cast<std::size_t>(index)], &r, TRUE);
        if (modifier)
            screen.script().keyDown(modifier);
        screen.script().click(tree.GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        if (modifier)
            screen.script().keyUp(modifier);
        // Each click is handled completely, modifier release included, before the next one is
        // queued.
        screen.run();
    };
    // The plain click selects 3 and sets the anchor, Shift extends the selection to 3 through 6,
    // and Ctrl takes 4 out again, which leaves 3,5,6.
    click(3, 0);
    click(6, VK_SHIFT);
    click(4, VK_CONTROL);
    std::string selected;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (tree.IsSelected(items[i]))
            selected += (selected.empty() ? "" : ",") + std::to_string(i);
    facts->push_back("select " + selected);

    const HTREEITEM found = tree.FindTextItem("ab", FALSE, TRUE, TRUE, items[0]);
    facts->push_back(std::string("find ab: ") + (found ? tree.GetItemText(found).GetString() : "none"));
    const std::string shown = narrow.GetShownText();
    // The size is tested first because size() - 3 would wrap round for a shorter text, and compare
    // would then throw.
    facts->push_back(std::string("caption-ellipsis ") +
                     (shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "...") == 0 ? "yes" : "no"));

    // The recent list is shared by all choosers, so it is emptied to make the count depend on this
    // loop alone.
    STColorRecentList().clear();
    for (int i = 0; i < 9; ++i) {
        ScriptedColours chooser;
        // Nine different colours, from 20,90,200 to 180,90,80, so none of them repeats an earlier
        // one.
        chooser.next = RGB(20 + i * 20, 90, 200 - i * 15);
        if (chooser.Create(RECT{300, 10, 400, 10}, &frame, ColorStyleMoreColors, 0, 0))
            chooser.SelectColor(static_cast<int>(chooser.GetCells().size()) - 1, 0);
    }
    facts->push_back("recent " + std::to_string(STColorRecentList().size()));

    // The popup stays open below its anchor for the picture.
    RECT anchor{280, 20, 380, 42};
    // A RECT is laid out as two POINTs, left/top and right/bottom, and each corner is converted in
    // place.
    ClientToScreen(frame.GetSafeHwnd(), reinterpret_cast<POINT*>(&anchor.left));
    ClientToScreen(frame.GetSafeHwnd(), reinterpret_cast<POINT*>(&anchor.right));
    auto* popup = new CSTColorPopup(TRUE);
    popup->Create(anchor, &frame, ColorStyleExtended | ColorStyleMoreColors, RGB(255, 0, 0), STColorDefault);
    screen.run();
    // Paints what is still pending, so that the copy of the screen shows finished windows.
    UpdateWindow(frame.GetSafeHwnd());
    if (popup->GetSafeHwnd())
        UpdateWindow(popup->GetSafeHwnd());
    *pixels = screen.screen();
    if (IsWindow(popup->GetSafeHwnd()))
        popup->DestroyWindow();
    frame.DestroyWindow();
    // The caption was given this icon, so it is destroyed only once the frame and its children are
    // gone.
    DestroyIcon(icon);
    return true;
}

}  // namespace VNT::Probe
