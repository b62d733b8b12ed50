/*
 * Checks the customize sheet as a whole: its run and its return to normal mode, its tabs and
 * mnemonics, the context menu's commands, editing and exchanging button images, and right-to-left
 * layout. The Customizing fixture supplies a frame with one bar. Tests either call the sheet's
 * commands directly or queue steps that play inside its modal loops, so a step that opens a modal
 * window must have its follow-up steps queued beforehand. Image tests compare pixels drawn over
 * magenta, which makes transparency visible. Custom images and mouse tracking live in singletons
 * shared by the tests.
 */
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include "platform/comctl/propsheet/PropertySheets.h"
#include "platform/comctl/tab/TabMessages.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Clipboard.h"
#include "support/ClipboardPictures.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconImage.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/win/GlobalMemory.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/customize/editor/ImageEditorDlg.h"
#include "toolkit/customize/pages/ToolbarsPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

class SheetTestApp : public CWinApp {
public:
    SheetTestApp() : CWinApp("SheetTests") {}
};

// A frame with command bars in docks and one tool bar "Standard" of three
// buttons (101-103).
struct Customizing {
    // Reverse destruction takes the bars down before the site and the app, and the screen last.
    uitest::Screen screen;
    SheetTestApp app;
    bartest::Site site;
    CSTKCommandBars bars;
    CSTKToolBar* standard = nullptr;

    Customizing() {
        // Done before any bar or sheet is created.
        registerToolkitCommon();
        site.make(RECT{0, 0, 800, 600});
        bars.SetSite(&site);
        bars.SetCustomizable(TRUE);
        bars.EnableDocking();
        // Placed by hand across the frame's top (a plain window lays out no
        // dock bars), so that the pointer reaches it at once.
        standard = static_cast<CSTKToolBar*>(bars.AddToolBar());
        standard->SetTitle("Standard");
        standard->SetBarID(59419);
        standard->SetPosition(stkBarTop);
        standard->CreateBar(&site, RECT{0, 0, 800, 30});
        for (int id : {101, 102, 103})
            standard->GetControls()->Add(stkControlButton, id)->SetCaption(("B" + std::to_string(id)).c_str());
        // Commits the buttons' rects, which the tests read to aim their clicks.
        standard->CalcDockingLayout(800, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
        // Lets the messages from creating the windows be handled before a test queues its own
        // steps.
        uitest::Screen::pump();
    }
    // Ends any tracking left in the shared mouse manager while the bars are still alive.
    ~Customizing() { CSTKMouseManager::Instance().SendTrackLostAll(); }
    // The script runs while the sheet's loop waits for input.
    uitest::Script& script() { return screen.script(); }
    // The steps mostly capture a test's locals by reference, so a test has to call screen.run()
    // before those locals go out of scope.
    void then(std::function<void()> step) { screen.script().call(std::move(step)); }
};

// Returns the labels with their ampersands, so a test sees the mnemonics too. Without a tab
// control the result is empty.
std::vector<std::string> tabTexts(CSTKCustomizeSheet& sheet) {
    std::vector<std::string> texts;
    CTabCtrl* tabs = sheet.GetTabControl();
    for (int i = 0; tabs && i < tabs->GetItemCount(); ++i) {
        char text[64] = {};
        TCITEM item;
        // The mask asks for the text alone. The buffer and its size have to be set before each
        // call, because GetItem copies the label into it.
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        tabs->GetItem(i, &item);
        texts.emplace_back(text);
    }
    return texts;
}

std::string sheetWindowText(HWND hwnd) {
    char text[128] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

}  // namespace

TEST(CustomizeSheet, RunsOnceAtATimeInCustomiseModeAndClosesBackToNormal) {
    Customizing f;
    std::vector<std::string> tabs;
    std::string caption, closeText;
    INT_PTR second = -1;
    BOOL modeWhileOpen = FALSE, okVisible = TRUE;
    int windowsBefore = 0, windowsAfter = 0;
    // Counts the visible top-level windows in z-order. Comparing the count before and after the
    // second call shows whether that call left another window open.
    const auto topLevels = [] {
        int n = 0;
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
            n += IsWindowVisible(h) ? 1 : 0;
        return n;
    };
    CSTKCustomizeSheet* running = nullptr;
    INT_PTR result = -1;
    // Returns only when the sheet closes, so `result` is set after the next step has run inside
    // the sheet and cancelled it.
    f.then([&] { result = STKRunCustomizeSheet(&f.bars, &f.site); });
    f.then([&] {
        // The sheet is created inside STKRunCustomizeSheet, so the bars' record of the running
        // dialog is how the test reaches it.
        running = dynamic_cast<CSTKCustomizeSheet*>(f.bars.GetCustomizeDialog());
        ASSERT_NE(running, nullptr);
        tabs = tabTexts(*running);
        caption = sheetWindowText(running->GetSafeHwnd());
        closeText = sheetWindowText(GetDlgItem(running->GetSafeHwnd(), IDCANCEL));
        okVisible = IsWindowVisible(GetDlgItem(running->GetSafeHwnd(), IDOK));
        modeWhileOpen = f.bars.IsCustomizeMode();
        windowsBefore = topLevels();
        // Called from within the running sheet. It has to come back at once with IDCANCEL, without
        // opening a second sheet.
        second = STKRunCustomizeSheet(&f.bars, &f.site);
        windowsAfter = topLevels();
        running->PressButton(PSBTN_CANCEL);
    });
    f.screen.run();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(tabs, (std::vector<std::string>{"Tool&bars", "&Commands", "&Options"}));
    EXPECT_EQ(caption, "Customize");
    // The Cancel button is the one relabelled "Close". OK exists but stays hidden.
    EXPECT_EQ(closeText, "Close");
    EXPECT_FALSE(okVisible);
    EXPECT_TRUE(modeWhileOpen);
    EXPECT_EQ(second, IDCANCEL);
    EXPECT_EQ(windowsAfter, windowsBefore);
    // Closing undoes three things: the bars' mode, their pointer to the dialog and the running
    // flag.
    EXPECT_FALSE(f.bars.IsCustomizeMode());
    EXPECT_EQ(f.bars.GetCustomizeDialog(), nullptr);
    EXPECT_FALSE(CSTKCustomizeSheet::IsRunning());
}

TEST(CustomizeSheet, AClickOnAButtonSelectsItAndAltWithAMnemonicSwitchesPages) {
    Customizing f;
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKControl* button = f.standard->GetControl(1);
    int activeAfterAltC = -1, activeAfterAltB = -1;
    CSTKControl* selected = nullptr;
    f.then([&] { sheet.DoModal(); });
    // The rect is copied before the script runs. The click goes to the middle of the second
    // button, B102.
    const RECT r = button->GetRect();
    f.script().click(f.standard->GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    f.then([&] {
        // In customise mode a click selects the control. The empty command list checked at the end
        // shows that the button was not run as well.
        selected = f.bars.GetDragControl();
        // The click went to the bar's window, so the focus is put on the sheet before the Alt keys
        // are sent.
        SetFocus(sheet.GetSafeHwnd());
    });
    // C is the mnemonic of "&Commands", page 1, and B further down that of "Tool&bars", page 0.
    f.script().keyDown(VK_MENU).key('C').keyUp(VK_MENU);
    f.then([&] { activeAfterAltC = sheet.GetActiveIndex(); });
    f.script().keyDown(VK_MENU).key('B').keyUp(VK_MENU);
    f.then([&] {
        activeAfterAltB = sheet.GetActiveIndex();
        sheet.PressButton(PSBTN_CANCEL);
    });
    f.screen.run();
    EXPECT_EQ(selected, button);
    EXPECT_TRUE(f.site.commands.empty());
    EXPECT_EQ(activeAfterAltC, 1);
    EXPECT_EQ(activeAfterAltB, 0);
}

TEST(CustomizeSheet, ContextMenuCommandsOnTheSelectedControl) {
    Customizing f;
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKControls* controls = f.standard->GetControls();
    CSTKControl* first = controls->GetAt(0);
    CSTKControl* second = controls->GetAt(1);
    // The sheet is never shown in this test. Customise mode is set by hand so the commands can be
    // called directly, and is switched off again at the end.
    f.bars.SetCustomizeMode(TRUE);

    // Reset of a control never customised is not offered and changes nothing.
    f.bars.SetDragControl(second);
    EXPECT_FALSE(sheet.IsControlCommandEnabled(kCustomizeReset));
    EXPECT_FALSE(sheet.RunControlCommand(kCustomizeReset));

    struct Step {
        int command;
        int style;        // custom style after it
        BOOL beginGroup;  // of the second control after it
        BOOL defaultChecked, textChecked, bothChecked;
    };
    // The steps build on each other. Text Only checks its own entry, Default Style brings the
    // automatic style back, and the two Begin Group rows toggle the flag on and off while the
    // style stays as it was.
    const Step steps[] = {
        {kCustomizeTextOnly, stkButtonCaption, FALSE, FALSE, TRUE, FALSE},
        {kCustomizeImageAndText, stkButtonIconAndCaption, FALSE, FALSE, FALSE, TRUE},
        {kCustomizeDefaultStyle, stkButtonAutomatic, FALSE, TRUE, FALSE, FALSE},
        {kCustomizeBeginGroup, stkButtonAutomatic, TRUE, TRUE, FALSE, FALSE},
        {kCustomizeBeginGroup, stkButtonAutomatic, FALSE, TRUE, FALSE, FALSE},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(sheet.RunControlCommand(s.command)) << s.command;
        EXPECT_EQ(second->GetCustomStyle(), s.style) << s.command;
        EXPECT_EQ(second->GetBeginGroup(), s.beginGroup) << s.command;
        // Queries with a second argument also report whether the entry is checked. In every row
        // exactly one of the three style entries is.
        BOOL checked = FALSE;
        sheet.IsControlCommandEnabled(kCustomizeDefaultStyle, &checked);
        EXPECT_EQ(checked, s.defaultChecked) << s.command;
        sheet.IsControlCommandEnabled(kCustomizeTextOnly, &checked);
        EXPECT_EQ(checked, s.textChecked) << s.command;
        sheet.IsControlCommandEnabled(kCustomizeImageAndText, &checked);
        EXPECT_EQ(checked, s.bothChecked) << s.command;
    }
    // A name makes the control customised; Reset takes everything back.
    sheet.SetControlCaption("Renamed");
    EXPECT_EQ(std::string(second->GetCaption().GetString()), "Renamed");
    EXPECT_TRUE(sheet.IsControlCommandEnabled(kCustomizeReset));
    // Undoes the new caption and the custom style in one go. "B102" is the caption the fixture
    // gave the button.
    EXPECT_TRUE(sheet.RunControlCommand(kCustomizeReset));
    EXPECT_EQ(std::string(second->GetCaption().GetString()), "B102");
    EXPECT_EQ(second->GetCustomStyle(), -1);

    // The first control cannot begin a group.
    f.bars.SetDragControl(first);
    // There is no control before it from which a separator could divide it.
    EXPECT_FALSE(sheet.IsControlCommandEnabled(kCustomizeBeginGroup));

    // Deleting every control leaves the bar, empty.
    while (controls->GetCount() > 0) {
        // Takes the control at index 0 each time, as the others move up after a deletion. Delete
        // also clears the selection, so every round has to select again.
        f.bars.SetDragControl(controls->GetAt(0));
        EXPECT_TRUE(sheet.RunControlCommand(kCustomizeDelete));
        EXPECT_EQ(f.bars.GetDragControl(), nullptr);
    }
    // The bar is still registered although it has no controls left.
    EXPECT_EQ(f.bars.FindIndex(f.standard), 0);
    EXPECT_EQ(f.standard->GetControlCount(), 0);
    // Nothing selected: the commands do nothing.
    EXPECT_FALSE(sheet.RunControlCommand(kCustomizeDelete));
    f.bars.SetCustomizeMode(FALSE);
}

TEST(CustomizeSheet, AnEditedImageCopiedToAnotherControlGetsItsOwnId) {
    Customizing f;
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKControl* a = f.standard->GetControl(0);
    CSTKControl* b = f.standard->GetControl(1);
    int aId = 0, bId = 0, aAfter = 0;
    COLORREF reopened = 0, reopenedBeside = 0;
    // Starts as TRUE so that the check for FALSE proves the query was made.
    BOOL pasteBeforeCopy = TRUE;
    // Draws one pixel in the editor the command opens and accepts it.
    const auto drawAndAccept = [&](int x) {
        f.then([&sheet, x] {
            CSTKImageEditorDlg* editor = sheet.GetImageEditor();
            ASSERT_NE(editor, nullptr);
            editor->GetPicture().ToolDown(POINT{x, 0});
            editor->GetPicture().ToolUp();
            editor->EndDialog(IDOK);
        });
    };
    f.then([&] { sheet.DoModal(); });
    f.then([&] {
        f.bars.SetDragControl(a);
        // Three things are lined up here in order: the drawing step, the step that goes on after
        // the editor, and last the command that opens it. That command blocks, and the drawing
        // step plays inside the editor's loop.
        drawAndAccept(1);
        f.then([&] {
            aId = a->GetCustomIcon();
            // Empties the clipboard, so that Paste must not be offered until Copy has put an image
            // there.
            if (OpenClipboard(sheet.GetSafeHwnd())) {
                EmptyClipboard();
                CloseClipboard();
            }
            f.bars.SetDragControl(b);
            pasteBeforeCopy = sheet.IsControlCommandEnabled(kCustomizePasteImage);
            f.bars.SetDragControl(a);
            // Copy reads the selected control and Paste writes to the selected one, so the
            // selection is switched between the calls.
            sheet.RunControlCommand(kCustomizeCopyImage);
            f.bars.SetDragControl(b);
            sheet.RunControlCommand(kCustomizePasteImage);
            bId = b->GetCustomIcon();
            // Changing the first afterwards leaves the second alone.
            f.bars.SetDragControl(a);
            // The editor opens on the image drawn before.
            f.then([&] {
                // Second round in the editor: reads the pixel drawn before and the one beside it,
                // then draws on that neighbour.
                CSTKImageEditorDlg* editor = sheet.GetImageEditor();
                ASSERT_NE(editor, nullptr);
                reopened = editor->GetPicture().CellColor(1, 0);
                reopenedBeside = editor->GetPicture().CellColor(2, 0);
                editor->GetPicture().ToolDown(POINT{2, 0});
                editor->GetPicture().ToolUp();
                editor->EndDialog(IDOK);
            });
            // Comes after the step that closes the editor, so it reads the id the second edit has
            // given the control.
            f.then([&] {
                aAfter = a->GetCustomIcon();
                sheet.PressButton(PSBTN_CANCEL);
            });
            // Blocks until the editor closes, which is why both steps it needs were queued first.
            sheet.RunControlCommand(kCustomizeEditImage);
        });
        // The last statement of the step, for the same reason: what follows the editor is already
        // in the queue.
        sheet.RunControlCommand(kCustomizeEditImage);
    });
    f.screen.run();
    EXPECT_NE(aId, 0);
    EXPECT_FALSE(pasteBeforeCopy);
    EXPECT_NE(bId, 0);
    EXPECT_NE(bId, aId);
    // Each edit gives the control a new id and leaves the old image alone, so a control holding
    // another id is not affected by it.
    EXPECT_NE(aAfter, aId);
    // Pixel (1, 0) is black from the first edit. Pixel (2, 0) had not been drawn on yet and still
    // has the editor's key colour.
    EXPECT_EQ(reopened, 0x000000u);
    EXPECT_EQ(reopenedBeside, kEditorKeyColor);
    EXPECT_EQ(b->GetCustomIcon(), bId);
    // The pasted id must lead to an image set that the shared manager really holds.
    EXPECT_NE(CSTKImageManager::Instance().GetIconSet(static_cast<UINT>(bId)), nullptr);
}

TEST(CustomizeSheet, ARightClickOnAControlSelectsItAndOpensItsMenu) {
    Customizing f;
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKControl* button = f.standard->GetControl(2);
    BOOL menuShown = FALSE;
    CSTKControl* selected = nullptr;
    f.then([&] { sheet.DoModal(); });
    const RECT r = button->GetRect();
    // Button 1 of the script is the right mouse button. Press and release both happen over the
    // middle of the third button.
    f.script().move(f.standard->GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}).down(1).up(1);
    f.then([&] {
        menuShown = sheet.GetContextMenu() && sheet.GetContextMenu()->IsVisible();
        selected = f.bars.GetDragControl();
    });
    // Ends the menu's tracking in a step of its own, before the sheet is cancelled.
    f.then([&] { CSTKMouseManager::Instance().SendTrackLostAll(); });
    f.then([&] { sheet.PressButton(PSBTN_CANCEL); });
    f.screen.run();
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(selected, button);
    // The right click must not run the button's command.
    EXPECT_TRUE(f.site.commands.empty());
}

namespace {

std::vector<std::uint8_t> sheetTestDib(int width, int bits, const std::vector<std::uint32_t>& pixels) {
    return testing_support::oneRowDib(width, bits, pixels);
}

// ASSERT_TRUE can only be used in a function that returns void, so taking the clipboard has this
// wrapper.
void sheetTestOwnClipboard(const std::vector<std::pair<UINT, std::vector<std::uint8_t>>>& blocks) {
    ASSERT_TRUE(testing_support::ownClipboard(blocks));
}

// The pixels (0x00RRGGBB, top row first) of an image drawn over magenta:
// what a bar shows of it.
std::vector<std::uint32_t> sheetTestDrawn(CSTKImageManagerIcon* image) {
    // A null image gives an empty list, so a missing image differs from any drawn reference.
    std::vector<std::uint32_t> pixels;
    if (!image)
        return pixels;
    const int width = image->GetWidth(), height = image->GetHeight();
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, so index i counts from the top left corner.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    const RECT all{0, 0, width, height};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    // Transparent pixels leave the magenta as it is and half-transparent ones mix with it, so
    // comparing colours also compares alpha.
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    image->Draw(dc, POINT{0, 0}, SIZE{width, height});
    // Rows of 32-bit pixels have no padding, so width times height values lie in sequence. The top
    // byte carries no colour and is masked off.
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(static_cast<const std::uint32_t*>(bits)[i] & 0x00FFFFFFu);
    // The section is taken out of the context before either is deleted. The pixels were copied
    // above, since `bits` is gone with the bitmap.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    return pixels;
}

// The same drawing of an image made straight from straight-alpha pixels.
std::vector<std::uint32_t> sheetTestReference(const std::vector<std::uint32_t>& argb) {
    BITMAPINFO info{};
    // The picture is one row high and as wide as the list is long.
    info.bmiHeader.biWidth = static_cast<int>(argb.size());
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Four bytes per pixel, alpha in the top byte, copied without any conversion.
    std::memcpy(bits, argb.data(), argb.size() * 4);
    CSTKImageManagerIconImage image;
    image.SetBitmap(bitmap);
    // The image goes through the shared manager and the same drawing function as a pasted one, so
    // a difference comes from the image and not from how it is drawn.
    const UINT id = CSTKImageManager::Instance().AddCustomIcon(image);
    return sheetTestDrawn(CSTKImageManager::Instance().GetImage(id, 0));
}

}  // namespace

// A picture from another program pastes as the control's own image: the
// button-face colour becomes transparent unless the picture carries the
// alpha marker; pictures too large or unreadable paste nothing.
TEST(CustomizeSheet, PastingAPlainPictureMakesTheButtonFaceTransparent) {
    Customizing f;
    CSTKCustomizeSheet sheet(&f.bars);
    const COLORREF faceRef = GetSysColor(COLOR_BTNFACE);
    // A COLORREF has red in the lowest byte and a DIB pixel has blue there, so the outer bytes are
    // swapped. For example 0x00C8D0D4 becomes 0x00D4D0C8.
    const std::uint32_t face = ((faceRef & 0xFF) << 16) | (faceRef & 0xFF00) | ((faceRef >> 16) & 0xFF);
    const UINT alphaMarker = RegisterClipboardFormat("Alpha Bitmap Image");
    // In 24 bits the face colour gets alpha 0 and red becomes opaque. With the marker the alpha
    // bytes are kept, so 0x80112233 stays half transparent. Without it they are ignored: the face
    // pixel turns transparent despite its 0x80, and 0x80112233 becomes 0xFF112233. A width of 300
    // and a block of three bytes must leave the control without an image.
    struct Case {
        const char* what;
        std::vector<std::pair<UINT, std::vector<std::uint8_t>>> clipboard;
        std::vector<std::uint32_t> expected;  // empty: nothing pasted
    } cases[] = {
        {"24-bit", {{CF_DIB, sheetTestDib(2, 24, {face, 0xFF0000u})}}, {0x00000000u | face, 0xFFFF0000u}},
        {"32-bit marked",
         {{CF_DIB, sheetTestDib(2, 32, {0x80112233u, 0x00445566u})}, {alphaMarker, {0}}},
         {0x80112233u, 0x00445566u}},
        {"32-bit unmarked",
         {{CF_DIB, sheetTestDib(2, 32, {0x80000000u | face, 0x80112233u})}},
         {0x00000000u | face, 0xFF112233u}},
        {"too wide", {{CF_DIB, sheetTestDib(300, 24, {})}}, {}},
        {"garbage", {{CF_DIB, {1, 2, 3}}}, {}},
    };
    for (const Case& c : cases) {
        CSTKControl* control = f.standard->GetControl(0);
        // Takes away the image from the case before, so an id found afterwards comes from this
        // paste.
        control->SetCustomIcon(0);
        f.bars.SetDragControl(control);
        sheetTestOwnClipboard(c.clipboard);
        // Paste is offered for the bad pictures too, because the check answers for what the
        // clipboard has on it. They are turned down only when the command runs.
        EXPECT_TRUE(sheet.IsControlCommandEnabled(kCustomizePasteImage)) << c.what;
        sheet.RunControlCommand(kCustomizePasteImage);
        const int id = control->GetCustomIcon();
        if (c.expected.empty()) {
            EXPECT_EQ(id, 0) << c.what;
            continue;
        }
        ASSERT_NE(id, 0) << c.what;
        const std::vector<std::uint32_t> drawn =
            sheetTestDrawn(CSTKImageManager::Instance().GetImage(static_cast<UINT>(id), 0));
        EXPECT_EQ(drawn, sheetTestReference(c.expected)) << c.what;
        // When the first pixel is expected to be transparent, it is also compared with the
        // background directly. Magenta is 0xFF00FF in this byte order.
        if (!drawn.empty() && (c.expected[0] >> 24) == 0)
            EXPECT_EQ(drawn[0], 0xFF00FFu) << c.what << ": the transparent pixel shows the background";
    }
}

// Copy leaves a plain picture beside the image manager's set: pasting the
// picture alone onto another control gives it the same pixels.
TEST(CustomizeSheet, ACopiedImageLeavesAPictureOtherProgramsCanPaste) {
    Customizing f;
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKControl* a = f.standard->GetControl(0);
    CSTKControl* b = f.standard->GetControl(1);
    // An opaque green pixel and a red one with alpha 0x40, about a quarter. The marker is needed
    // for that alpha to be kept.
    sheetTestOwnClipboard({{CF_DIB, sheetTestDib(2, 32, {0xFF00FF00u, 0x40FF0000u})},
                           {RegisterClipboardFormat("Alpha Bitmap Image"), {0}}});
    f.bars.SetDragControl(a);
    sheet.RunControlCommand(kCustomizePasteImage);
    ASSERT_NE(a->GetCustomIcon(), 0);
    sheet.RunControlCommand(kCustomizeCopyImage);
    // Only the picture is kept: what another program would paste.
    std::vector<std::uint8_t> picture;
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Copy has to leave the marker beside the picture, or the alpha of the second pixel would not
    // be taken as meant.
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormat("Alpha Bitmap Image")));
    if (HANDLE block = GetClipboardData(CF_DIB)) {
        // The block still belongs to the clipboard, so its bytes are copied out before it is
        // unlocked and the clipboard closed.
        const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
        picture.assign(bytes, bytes + GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    ASSERT_FALSE(picture.empty());
    // Taking the clipboard again with just these two formats removes the image manager's own set,
    // so the paste has to work from the picture.
    sheetTestOwnClipboard({{CF_DIB, picture}, {RegisterClipboardFormat("Alpha Bitmap Image"), {0}}});
    f.bars.SetDragControl(b);
    sheet.RunControlCommand(kCustomizePasteImage);
    ASSERT_NE(b->GetCustomIcon(), 0);
    EXPECT_NE(b->GetCustomIcon(), a->GetCustomIcon());
    // Both pixels must survive the way out and back, the partly transparent one included.
    EXPECT_EQ(sheetTestDrawn(CSTKImageManager::Instance().GetImage(static_cast<UINT>(b->GetCustomIcon()), 0)),
              sheetTestReference({0xFF00FF00u, 0x40FF0000u}));
}

// The palette of Change Button Image: filled once with one button per
// 16-pixel cell of its bitmap in a square grid; choosing one gives the
// control a copy of that image as its own.
TEST(CustomizeSheet, ThePaletteFillsOnceAndGivesTheControlItsImage) {
    Customizing f;
    CSTKCustomizeSheet sheet(&f.bars);
    const int n = sheet.GetPaletteImageCount();
    ASSERT_GT(n, 0);
    // The entry's popup bar is the palette, and it carries the same id as the command.
    CSTKControl* entry = sheet.GetContextMenu()->GetControls()->FindControl(kCustomizeChangeImage);
    ASSERT_NE(entry, nullptr);
    CSTKCommandBar* palette = entry->GetCommandBar();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetBarID(), kCustomizeChangeImage);
    // Filled twice on purpose: the count must then still be n, not 2n.
    sheet.FillPalette();
    sheet.FillPalette();
    ASSERT_EQ(palette->GetControls()->GetCount(), n);
    // Finds the largest square side that fits into n. With 42 images 6 * 6 fits and 7 * 7 does
    // not, so root is 6 and the width 6 * 23 + 6 = 144.
    int root = 1;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    EXPECT_EQ(palette->GetMRUWidth(), root * 23 + 6);
    CSTKControl* third = palette->GetControl(2);
    EXPECT_EQ(third->GetID(), kCustomizeChangeImage);
    // Icon ids count from 1, so the button at index 2 shows image 3.
    EXPECT_EQ(third->GetIconId(), 3);
    // Compares pointers: the button must use the palette's own image object, not a copy in the
    // shared manager.
    EXPECT_EQ(third->GetImage(16), sheet.GetPaletteImages().GetImage(3, 16)) << "drawn from the palette";

    CSTKControl* control = f.standard->GetControl(2);
    f.bars.SetDragControl(control);
    EXPECT_TRUE(sheet.IsControlCommandEnabled(kCustomizeChangeImage));
    // Choosing sets which picture the command will use, and running the command then gives it to
    // the selected control.
    sheet.ChoosePaletteImage(3);
    EXPECT_TRUE(sheet.RunControlCommand(kCustomizeChangeImage));
    const int id = control->GetCustomIcon();
    ASSERT_GT(id, 0);
    // The control has an id in the shared manager, so its image is compared with the palette's by
    // drawn pixels.
    EXPECT_EQ(sheetTestDrawn(CSTKImageManager::Instance().GetImage(static_cast<UINT>(id), 16)),
              sheetTestDrawn(sheet.GetPaletteImages().GetImage(3, 16)));
    EXPECT_NE(sheetTestDrawn(sheet.GetPaletteImages().GetImage(3, 16)),
              sheetTestDrawn(sheet.GetPaletteImages().GetImage(4, 16)))
        << "each cell is its own image";
    // The last valid number is n, so n + 1 is refused.
    EXPECT_FALSE(sheet.ApplyPaletteImage(n + 1));
}

// The whole path of a user: right click on a control, open Change Button
// Image, click the third picture: the control shows it as its own image.
TEST(CustomizeSheet, ClickingAPictureInThePaletteGivesTheControlThatPicture) {
    Customizing f;
    CSTKCustomizeSheet sheet(&f.bars);
    // The third button: the sheet does not cover it.
    CSTKControl* button = f.standard->GetControl(2);
    CSTKControl* entry = sheet.GetContextMenu()->GetControls()->FindControl(kCustomizeChangeImage);
    ASSERT_NE(entry, nullptr);
    CSTKCommandBar* palette = entry->GetCommandBar();
    f.then([&] { sheet.DoModal(); });
    const RECT r = button->GetRect();
    f.script().move(f.standard->GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}).down(1).up(1);
    // Each level is queued from inside the one before, since the rects of the menu's entries and
    // of the palette's buttons are read once those bars are showing.
    f.then([&] {
        ASSERT_TRUE(sheet.GetContextMenu()->IsVisible());
        const RECT e = entry->GetRect();
        // A click on the entry opens its picture palette.
        f.script()
            .move(sheet.GetContextMenu()->GetSafeHwnd(), POINT{(e.left + e.right) / 2, (e.top + e.bottom) / 2})
            .down(0)
            .up(0)
            .advance(500);
        f.then([&] {
            ASSERT_TRUE(palette->IsVisible());
            // Index 2 is the third picture, which the last check compares with palette image 3.
            const RECT p = palette->GetControl(2)->GetRect();
            f.script().click(palette->GetSafeHwnd(), POINT{(p.left + p.right) / 2, (p.top + p.bottom) / 2});
            f.then([&] { sheet.PressButton(PSBTN_CANCEL); });
        });
    });
    f.screen.run();
    ASSERT_GT(button->GetCustomIcon(), 0);
    // Compares the drawn pixels, so the result is the same picture and not merely some new id.
    EXPECT_EQ(sheetTestDrawn(CSTKImageManager::Instance().GetImage(static_cast<UINT>(button->GetCustomIcon()), 16)),
              sheetTestDrawn(sheet.GetPaletteImages().GetImage(3, 16)));
}

// The menu's entries work by mouse although the bars are in customise
// mode: a click on Delete removes the selected control.
TEST(CustomizeSheet, AClickOnAnEntryOfTheMenuRunsIt) {
    Customizing f;
    CSTKCustomizeSheet sheet(&f.bars);
    CSTKControl* button = f.standard->GetControl(2);
    CSTKControl* entry = sheet.GetContextMenu()->GetControls()->FindControl(kCustomizeDelete);
    ASSERT_NE(entry, nullptr);
    const int before = f.standard->GetControls()->GetCount();
    // Starts as true, so the test fails if the script ends before the bar is searched.
    bool stillThere = true;
    f.then([&] { sheet.DoModal(); });
    const RECT r = button->GetRect();
    f.script().move(f.standard->GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}).down(1).up(1);
    f.then([&] {
        const RECT e = entry->GetRect();
        f.script()
            .move(sheet.GetContextMenu()->GetSafeHwnd(), POINT{(e.left + e.right) / 2, (e.top + e.bottom) / 2})
            .down(0)
            .up(0);
        f.then([&] {
            stillThere = false;
            // Searches by address alone. The button may no longer exist after the deletion, so it
            // must not be dereferenced here.
            for (int i = 0; i < f.standard->GetControls()->GetCount(); ++i)
                stillThere = stillThere || f.standard->GetControls()->GetAt(i) == button;
            sheet.PressButton(PSBTN_CANCEL);
        });
    });
    f.screen.run();
    EXPECT_FALSE(stillThere);
    // Exactly one control is gone, so the click ran Delete once.
    EXPECT_EQ(f.standard->GetControls()->GetCount(), before - 1);
}

// Islands of the frame (an embedded editor) see their input directly, so
// the sheet disables them while it runs and gives back only those it
// took: one disabled before stays disabled.
TEST(CustomizeSheet, TheFramesIslandsTakeNoInputWhileTheSheetRuns) {
    Customizing f;
    const char* cls = AfxRegisterWndClass(0);
    CWnd pane, editor, idle;
    // The pane lies below the bar, which ends at y 30. The two islands inside it do not overlap:
    // the editor ends at y 200 and the idle one starts at 210.
    ASSERT_TRUE(pane.CreateEx(0, cls, "pane", WS_CHILD | WS_VISIBLE, 0, 40, 300, 300, f.site.GetSafeHwnd(), nullptr));
    ASSERT_TRUE(editor.CreateEx(0, cls, "editor", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, pane.GetSafeHwnd(), nullptr));
    ASSERT_TRUE(idle.CreateEx(0, cls, "idle", WS_CHILD | WS_VISIBLE, 0, 210, 50, 50, pane.GetSafeHwnd(), nullptr));
    ASSERT_TRUE(makeIsland(editor.GetSafeHwnd()));
    ASSERT_TRUE(makeIsland(idle.GetSafeHwnd()));
    // Disabled before the sheet runs, to tell islands the sheet has disabled from those that
    // already were.
    EnableWindow(idle.GetSafeHwnd(), FALSE);
    EXPECT_TRUE(f.screen.islandInput(editor.GetSafeHwnd()));
    EXPECT_FALSE(f.screen.islandInput(idle.GetSafeHwnd()));
    bool editorInputWhileOpen = true;
    // Uses the public entry point, so the disabling and the giving back are both part of what
    // runs.
    f.then([&] { STKRunCustomizeSheet(&f.bars, &f.site); });
    f.then([&] {
        editorInputWhileOpen = f.screen.islandInput(editor.GetSafeHwnd());
        if (auto* sheet = dynamic_cast<CSTKCustomizeSheet*>(f.bars.GetCustomizeDialog()))
            sheet->PressButton(PSBTN_CANCEL);
    });
    f.screen.run();
    EXPECT_FALSE(editorInputWhileOpen);
    // The editor was enabled before, so it must be given back. Both its input and its window state
    // are checked.
    EXPECT_TRUE(f.screen.islandInput(editor.GetSafeHwnd()));
    EXPECT_TRUE(IsWindowEnabled(editor.GetSafeHwnd()));
    EXPECT_FALSE(IsWindowEnabled(idle.GetSafeHwnd())) << "disabled before the sheet";
    // A disabled window takes the input of the islands inside it too.
    EnableWindow(pane.GetSafeHwnd(), FALSE);
    EXPECT_FALSE(f.screen.islandInput(editor.GetSafeHwnd()));
    EnableWindow(pane.GetSafeHwnd(), TRUE);
    EXPECT_TRUE(f.screen.islandInput(editor.GetSafeHwnd()));
}

// Opens the sheet over a frame laid out left to right or right to left,
// runs `look` while it shows, then closes it.
void whileSheetShows(bool rtl, const std::function<void(CSTKCustomizeSheet&)>& look) {
    Customizing f;
    // Set before the sheet is created, as the sheet takes its direction from the frame. The call
    // replaces the whole extended style, so in the left-to-right case it is zero.
    SetWindowLongPtr(f.site.GetSafeHwnd(), GWL_EXSTYLE, rtl ? LONG_PTR(WS_EX_LAYOUTRTL) : 0);
    CSTKCustomizeSheet sheet(&f.bars);
    f.then([&] { sheet.DoModal(); });
    f.then([&] {
        // Lets pending painting finish, so `look` can take a picture of the sheet.
        uitest::Screen::pump();
        look(sheet);
        sheet.PressButton(PSBTN_CANCEL);
    });
    f.screen.run();
}

// The sheet's tab row draws mirrored in a right-to-left frame: the row's
// ink spans the mirrored columns of the tab control, and the raised
// (selected, first) tab, whose top rises above the others, is at the right.
TEST(CustomizeSheet, ARightToLeftSheetDrawsItsTabRowMirrored) {
    struct Row {
        int width = 0;
        int inkLeft = 0, inkRight = 0;  // the row's ink, from the tab control's left
        int topLeft = 0, topRight = 0;  // the ink of its topmost inked line
    };
    Row rows[2];
    // The flag is also the index into `rows`: 0 for left to right, 1 for right to left.
    for (const bool rtl : {false, true}) {
        whileSheetShows(rtl, [&](CSTKCustomizeSheet& sheet) {
            const HWND self = sheet.GetSafeHwnd();
            const HWND tabs = sheet.GetTabControl()->GetSafeHwnd();
            RECT client{}, tabRect{}, item{};
            GetClientRect(self, &client);
            // Passing exactly two points makes the call treat them as a rect, so left and right
            // stay in order when the window is mirrored.
            MapWindowPoints(self, nullptr, reinterpret_cast<POINT*>(&client), 2);
            GetWindowRect(tabs, &tabRect);
            // The first tab's rect is needed for its bottom edge, which ends the scan before it
            // reaches the page area.
            SendMessage(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
            const win::PixelBuffer picture = uitest::Screen::snapshot(self);
            // The tab control's corner as an offset in the picture, whose pixels are counted from
            // the client area's top left.
            const int left = tabRect.left - client.left, top = tabRect.top - client.top;
            Row& row = rows[rtl];
            row.width = tabRect.right - tabRect.left;
            // The left edges start at the full width and the right edges at 0. If nothing is
            // drawn, right stays below left and the first assertion reports it.
            row.inkLeft = row.width;
            row.topLeft = row.width;
            const std::uint32_t face = GetSysColor(COLOR_BTNFACE);
            bool topFound = false;
            for (int y = 0; y < item.bottom; ++y) {
                bool inked = false;
                for (int x = 0; x < row.width; ++x) {
                    if (colorFromPixel(picture.pixel(left + x, top + y)) == face)
                        continue;
                    inked = true;
                    row.inkLeft = std::min(row.inkLeft, x);
                    // Right edges lie one past the last inked pixel, which lets a mirrored edge be
                    // computed as width minus the opposite edge.
                    row.inkRight = std::max(row.inkRight, x + 1);
                    if (!topFound) {
                        row.topLeft = std::min(row.topLeft, x);
                        row.topRight = std::max(row.topRight, x + 1);
                    }
                }
                // Updated only after a full line, so the top values span the whole first line with
                // ink and not just its first pixel.
                topFound = topFound || inked;
            }
        });
    }
    ASSERT_GT(rows[0].inkRight, rows[0].inkLeft) << "no tab row drawn";
    EXPECT_LT(rows[0].topRight, rows[0].width / 2) << "left to right: the raised tab at the left";
    EXPECT_EQ(rows[1].width, rows[0].width);
    // Mirroring swaps the edges. In a row 400 wide, ink from 2 to 150 has to appear from 250 to
    // 398.
    EXPECT_EQ(rows[1].inkLeft, rows[0].width - rows[0].inkRight);
    EXPECT_EQ(rows[1].inkRight, rows[0].width - rows[0].inkLeft);
    EXPECT_EQ(rows[1].topLeft, rows[0].width - rows[0].topRight);
    EXPECT_EQ(rows[1].topRight, rows[0].width - rows[0].topLeft);
}

// In a right-to-left frame the sheet lays out right to left without
// handing that to its pages, its tab row reads from the right, its Close
// button shows at the mirrored place (its place counted from the right is
// its left-to-right place), and the Commands page's categories read from
// the right with their scroll bar at the left.
TEST(CustomizeSheet, ARightToLeftFrameMirrorsTheSheet) {
    const DWORD reading = WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR;
    // `shown` is where Close is seen, measured from the client area's left on the screen. `placed`
    // is the same button in the sheet's own coordinates, which count from the right when it is
    // mirrored.
    RECT shown[2]{}, placed[2]{};
    int clientWidth = 0;
    DWORD sheetEx = 0, tabsEx = 0, categoriesEx = 0, commandsEx = 0;
    for (const bool rtl : {false, true}) {
        whileSheetShows(rtl, [&](CSTKCustomizeSheet& sheet) {
            const HWND self = sheet.GetSafeHwnd();
            RECT r{}, client{};
            GetWindowRect(GetDlgItem(self, IDCANCEL), &r);
            GetClientRect(self, &client);
            clientWidth = client.right;
            // Where it shows, from the client area's left on the screen.
            RECT clientOnScreen = client;
            MapWindowPoints(self, nullptr, reinterpret_cast<POINT*>(&clientOnScreen), 2);
            shown[rtl] = offsetRect(r, -clientOnScreen.left, -clientOnScreen.top);
            // Where the sheet's own coordinates place it.
            MapWindowPoints(nullptr, self, reinterpret_cast<POINT*>(&r), 2);
            // With the sheet mirrored this conversion measures from the right edge, so both
            // directions should give the same numbers.
            placed[rtl] = r;
            if (rtl) {
                sheetEx = static_cast<DWORD>(GetWindowLongPtr(self, GWL_EXSTYLE));
                tabsEx = static_cast<DWORD>(GetWindowLongPtr(sheet.GetTabControl()->GetSafeHwnd(), GWL_EXSTYLE));
                // Control 100 of the Commands page holds the categories and 101 the commands. The
                // page is made active first because its window is read next.
                sheet.SetActivePage(1);
                const HWND page = sheet.GetActivePage()->GetSafeHwnd();
                categoriesEx = static_cast<DWORD>(GetWindowLongPtr(GetDlgItem(page, 100), GWL_EXSTYLE));
                commandsEx = static_cast<DWORD>(GetWindowLongPtr(GetDlgItem(page, 101), GWL_EXSTYLE));
            }
        });
    }
    // The second flag is what keeps the sheet's layout from passing to its child windows, so the
    // tab control and the lists need styles of their own.
    EXPECT_EQ(sheetEx & (WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT), WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT);
    EXPECT_EQ(tabsEx & WS_EX_LAYOUTRTL, WS_EX_LAYOUTRTL);
    // The categories are turned by the three reading styles, while the commands list is mirrored
    // as a whole.
    EXPECT_EQ(categoriesEx & reading, reading);
    EXPECT_EQ(commandsEx & WS_EX_LAYOUTRTL, WS_EX_LAYOUTRTL);
    EXPECT_GT(shown[0].left, clientWidth / 2) << "left to right: Close at the right";
    // In a client area 400 wide, a button seen at 310 to 390 must be seen at 10 to 90 when
    // mirrored, while its own coordinates remain 310 to 390.
    EXPECT_EQ(shown[1].left, clientWidth - shown[0].right) << "right to left: shown at the mirrored place";
    EXPECT_EQ(shown[1].right, clientWidth - shown[0].left);
    EXPECT_EQ(placed[1].left, placed[0].left) << "counted from the right, the left-to-right place";
    EXPECT_EQ(placed[1].right, placed[0].right);
}
