/*
 * Paints a window with two tools and a row of control glyphs through the global paint manager,
 * then times tool tips with a scripted mouse. Mouse moves enter the frame's window procedure,
 * which passes them to the tip context; the context asks the frame's hit test for a tool and
 * creates a tip that writes its showing time back into the context. The script samples that time
 * and the tick count to form the delays. Pixels are taken before the context switches to rich
 * text, so the second hover affects just the last fact. The paint manager must outlast the windows
 * that draw through it.
 */
#include "PaintScene.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/paint/ClassicTheme.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/status/StatusBarPane.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/common/tips/ToolTipContextToolTip.h"

#include <cstring>
#include <memory>

namespace VNT::Probe {

namespace {

using namespace win;

// Tool rectangles are in client coordinates, as are the script's points, while the frame's origin
// below is in screen coordinates.
constexpr RECT kToolA{10, 10, 60, 40};
constexpr RECT kToolB{70, 10, 120, 40};
constexpr int kFrameX = 20, kFrameY = 20, kFrameW = 360, kFrameH = 150;

// Tells when its tip shows.
class SceneTip : public CSTKToolTipContextToolTip {
public:
    SceneTip(CSTKToolTipContext* context, DWORD* shownAt) : CSTKToolTipContextToolTip(context), shownAt_(shownAt) {}
    // A hide leaves the stored time alone, so the time of the last showing can still be read
    // afterwards.
    void OnTipShown(BOOL shown) override {
        if (shown)
            *shownAt_ = GetTickCount();
    }

private:
    DWORD* shownAt_;
};

class SceneContext : public CSTKToolTipContext {
public:
    // Rich-text tips come from the base class and do not stamp the time, which is why that pass is
    // judged by the tip's visibility and not by a delay.
    CWnd* CreateToolTip(CWnd* owner) override {
        // The rich-text look is the context's own tip over the windowless text services.
        return GetStyle() == RichText ? CSTKToolTipContext::CreateToolTip(owner) : new SceneTip(this, &shownAt);
    }
    DWORD shownAt = 0;
};

// A keyboard tip: a small popup drawn by the paint manager.
class SceneKeyTip : public CWnd {
public:
    SceneKeyTip(const char* text, BOOL enabled) : text_(text), enabled_(enabled) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            CSTKPaintManager::Instance()->DrawKeyboardTip(&dc, this, text_, enabled_, FALSE);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool open(CWnd* owner, POINT at) {
        CSTKPaintManager* pm = CSTKPaintManager::Instance();
        CWindowDC screen(nullptr);
        // The window takes its size from the measured text, so the paint manager's theme must be
        // set before a tip is opened.
        const CSize size = pm->GetKeyboardTipSize(&screen, text_);
        if (!CreateEx(pm->GetKeyboardTipExStyle(enabled_), AfxRegisterWndClass(CS_SAVEBITS), "", WS_POPUP, at.x, at.y,
                      size.cx, size.cy, owner->GetSafeHwnd(), nullptr))
            return false;
        // Preparation needs the window handle and comes before showing, so the tip first appears
        // in its final form. Showing it without activation leaves the frame in the foreground.
        pm->PrepareKeyboardTip(this, enabled_);
        ::win::ShowWindow(GetSafeHwnd(), SW_SHOWNOACTIVATE);
        return true;
    }

private:
    CString text_;
    BOOL enabled_;
};

class SceneFrame : public CWnd {
public:
    explicit SceneFrame(CSTKToolTipContext* context) : context_(context) {}

    // Returns the 1-based number of the tool under the point, or -1 for none. Right and bottom
    // edges are exclusive: (20,20) gives 1, (85,25) gives 2, (80,80) gives -1 and (60,20) falls in
    // the gap between the tools.
    INT_PTR OnToolHitTest(CPoint point, void* toolInfo) const override {
        const RECT* tools[] = {&kToolA, &kToolB};
        const bool rich = context_->GetStyle() == CSTKToolTipContext::RichText;
        const char* texts[] = {rich ? "{\\rtf1 Tool \\b A}" : "Tool A", "Tool B"};
        for (int i = 0; i < 2; ++i) {
            const RECT& r = *tools[i];
            if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
                CSTKToolTipContext::FillInToolInfo(static_cast<STKToolInfo*>(toolInfo), m_hWnd, r,
                                                   static_cast<UINT_PTR>(i + 1), texts[i]);
                return i + 1;
            }
        }
        return -1;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The context sees these messages first but does not consume them: they go on to the
        // normal handling below. Without this call the scripted moves would not reach it.
        if ((message >= 0x200 && message <= 0x20A) || (message >= 0x100 && message <= 0x108))
            context_->FilterToolTipMessage(this, message, wParam, lParam);
        if (message == WM_PAINT) {
            paint();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    void paint() {
        CPaintDC dc(this);
        CSTKPaintManager* pm = CSTKPaintManager::Instance();
        RECT client{};
        GetClientRect(&client);
        dc.FillSolidRect(&client, pm->GetColor(COLOR_BTNFACE));
        // The font belongs to the paint manager and is merely borrowed; the previous one is
        // selected back before the device context goes away.
        CFont* old = dc.SelectObject(&pm->GetRegularFont());
        dc.SetBkMode(TRANSPARENT);
        for (const RECT* tool : {&kToolA, &kToolB}) {
            RECT r = *tool;
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
            RECT text = r;
            dc.SetTextColor(pm->GetColor(COLOR_BTNTEXT));
            pm->DrawControlText(&dc, tool == &kToolA ? "A" : "B", &text, DT_CENTER, TRUE, FALSE, TRUE);
        }
        // The glyph strip.
        const int y = 60;
        // The boxes are 13 pixels square, from y 60 to 73; the neighbours are offset around the
        // same row so that the strip looks aligned.
        pm->DrawControlCheckBoxGlyph(&dc, RECT{10, y, 23, y + 13}, TRUE, FALSE, FALSE, 1, TRUE);
        pm->DrawControlRadioButtonGlyph(&dc, RECT{32, y, 45, y + 13}, TRUE, FALSE, FALSE, 1, TRUE);
        pm->DrawCheckTick(&dc, RECT{54, y - 2, 70, y + 14}, 0);
        pm->DrawDropDownArrow(&dc, POINT{84, y + 6}, 0, FALSE);
        pm->DrawDropDownArrow(&dc, POINT{96, y + 6}, 0, TRUE);
        pm->DrawComboExpandGlyph(&dc, RECT{108, y - 3, 124, y + 16}, 0);
        // A split button: command part and arrow part.
        RECT split{136, y - 5, 180, y + 17};
        DrawEdge(dc, &split, EDGE_RAISED, BF_RECT);
        // The theme decides where the command part ends. The divider takes the column at that edge
        // and the arrow is centred in what remains: an edge at 168 would put the arrow at (168 +
        // 180) / 2 = 174.
        const RECT command = pm->GetSplitButtonCommandRect(split, FALSE, FALSE, FALSE);
        const RECT divider{command.right, split.top + 2, command.right + 1, split.bottom - 2};
        dc.FillSolidRect(&divider, 0x00808080);
        pm->DrawDropDownArrow(&dc, POINT{(command.right + split.right) / 2, y + 6}, 0, FALSE);
        // An embossed disabled caption.
        RECT disabled{192, y - 5, 260, y + 17};
        dc.SetTextColor(pm->GetColor(COLOR_GRAYTEXT));
        pm->DrawControlText(&dc, "Cut", &disabled, 0, TRUE, FALSE, FALSE);
        // An edit with its spin buttons, the upper one pressed.
        if (auto* classic = dynamic_cast<STKPaintThemes::CSTKDefaultTheme*>(pm)) {
            // Drawn just when the current paint manager derives from the default theme, as the
            // drawing call is reached through that class. The edit is a temporary that belongs to
            // no command bar, so its rectangle, text and button state are set by hand.
            CSTKControlEdit edit;
            edit.SetRect(RECT{270, y - 5, 340, y + 17});
            edit.SetEditText("7");
            edit.ShowSpinButtons(TRUE);
            edit.SetSelectedState(3);
            edit.SetPressed(3);
            classic->DrawControlEdit(&dc, &edit, TRUE);
        }
        dc.SelectObject(old);
        paintStatusBar(dc, *pm);
    }

    // A status bar along the bottom: a stretched pane, a checked button
    // pane, a disabled one and the size grip.
    void paintStatusBar(CDC& dc, CSTKPaintManager& pm) {
        // With a frame height of 150 the panes run from 126 to 148, leaving two pixels below them;
        // the grip goes down to 150.
        const int top = kFrameH - 24, bottom = kFrameH - 2;
        CSTKStatusBarPane message, caps, overwrite;
        message.m_strText = "Ready";
        caps.m_strText = "\tCAP";
        caps.m_bButton = TRUE;
        caps.m_nStyle = STK_SBPS_POPOUT;
        overwrite.m_strText = "\tOVR";
        overwrite.m_nStyle = STK_SBPS_DISABLED;
        const struct {
            CSTKStatusBarPane* pane;
            RECT rect;
        } panes[] = {{&message, RECT{2, top, 200, bottom}},
                     {&caps, RECT{202, top, 260, bottom}},
                     {&overwrite, RECT{262, top, 320, bottom}}};
        for (const auto& p : panes) {
            // The border goes down before the entry, so the pane's content is drawn over it. The
            // last argument is true for the final pane alone.
            if (p.pane->HasBorders())
                pm.DrawStatusBarPaneBorder(&dc, p.rect, p.pane, p.pane == &overwrite);
            pm.DrawStatusBarPaneEntry(&dc, p.rect, p.pane);
        }
        pm.DrawStatusBarGripper(&dc, RECT{322, top, kFrameW, kFrameH});
    }

    CSTKToolTipContext* context_;
};

// Gives 0 when the font cannot be queried. A negative result is normal: in a LOGFONT it means the
// character height without internal leading.
int fontHeight(CFont& font) {
    LOGFONT lf;
    return GetObject(static_cast<HFONT>(font), sizeof lf, &lf) > 0 ? static_cast<int>(lf.lfHeight) : 0;
}

}  // namespace

bool runPaintScene(std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    registerToolkitCommon();
    uitest::Screen screen(SIZE{800, 600});
    // The theme is chosen before any window exists, so that tip sizes, fonts and painting agree on
    // it.
    CSTKPaintManager::SetTheme(0);
    // Declared ahead of the frame, which keeps a plain pointer to it, so the context is destroyed
    // after the frame.
    SceneContext context;
    context.SetStyle(CSTKToolTipContext::Office);
    auto frame = std::make_unique<SceneFrame>(&context);
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
    if (!frame->CreateEx(0, cls, "paint", WS_POPUP | WS_VISIBLE, kFrameX, kFrameY, kFrameW, kFrameH, nullptr,
                         nullptr)) {
        facts->push_back("the window cannot be made");
        CSTKPaintManager::Done();
        return false;
    }
    SetForegroundWindow(*frame);
    // Keyboard tips over the frame: an enabled one and a disabled one (which
    // is translucent only where layered windows exist).
    SceneKeyTip enabledTip("FA", TRUE), disabledTip("FO", FALSE);
    // Popup positions are in screen coordinates, hence the added frame origin: this one opens at
    // (300, 108). Both are up before the capture and so appear in the pixels.
    enabledTip.open(frame.get(), POINT{kFrameX + 280, kFrameY + 88});
    disabledTip.open(frame.get(), POINT{kFrameX + 310, kFrameY + 88});
    screen.run();

    DWORD movedA = 0, movedB = 0, shownA = 0;
    auto& s = screen.script();
    // Starts on a spot outside both tools and waits, so that the move onto A counts as a fresh
    // hover.
    s.move(*frame, POINT{80, 80}).advance(1000);
    // The tick count is read by a script step right after the move, as the steps run later than
    // this code. The 600 milliseconds leave time for the tip to open.
    s.move(*frame, POINT{20, 20}).call([&] { movedA = GetTickCount(); }).advance(600);
    // A's showing time is copied before the move to B, because B's tip writes to the same field.
    s.call([&] { shownA = context.shownAt; });
    s.move(*frame, POINT{85, 25}).call([&] { movedB = GetTickCount(); });
    screen.run();
    const DWORD shownB = context.shownAt;
    // Both times come from the same tick count, so the difference is the delay: a move at 5000 and
    // a tip at 5400 would give 400.
    facts->push_back("tip A after=" + std::to_string(shownA - movedA));
    facts->push_back("tip B after=" + std::to_string(shownB - movedB));
    facts->push_back("cmdbar-font " + std::to_string(fontHeight(CSTKPaintManager::Instance()->GetRegularFont())));
    facts->push_back("theme " + std::to_string(CSTKPaintManager::Instance()->GetCurrentTheme()));

    // The frame with the tip over it, from the composed screen (the tip
    // opens inside the frame, so nothing of the bare desktop is taken).
    const PixelBuffer all = screen.screen();
    const int w = kFrameW, h = kFrameH;
    // Cuts the frame's rectangle out of the screen image: pixel (0,0) comes from (20,20) and the
    // last one, (359,149), from (379,169). A snapshot of the frame alone would not include the
    // separate tip windows.
    pixels->resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels->row(y)[x] = all.pixel(kFrameX + x, kFrameY + y);

    // The rich-text look: tool A's RTF text measured and drawn by the
    // windowless text services.
    context.SetStyle(CSTKToolTipContext::RichText);
    // Leaving the tools after the style change ends the hover on B, so returning to A starts a new
    // one under the rich-text style.
    s.move(*frame, POINT{200, 100}).advance(1000);
    s.move(*frame, POINT{20, 20}).advance(600);
    screen.run();
    // The context may hold no tip, or one without a window, so both are checked before visibility
    // is asked.
    CWnd* richTip = context.GetToolTip();
    const bool richShown = richTip && richTip->GetSafeHwnd() && richTip->IsWindowVisible();
    facts->push_back(richShown ? "rich-tip shown" : "rich-tip hidden");

    context.SetStyle(CSTKToolTipContext::Standard);
    // A tip that failed to open has no window and is skipped. The others are closed before the
    // frame that owns them.
    for (SceneKeyTip* tip : {&enabledTip, &disabledTip})
        if (tip->GetSafeHwnd())
            tip->DestroyWindow();
    frame->DestroyWindow();
    // Released last, when no window is left that could still paint through it.
    CSTKPaintManager::Done();
    return true;
}

}  // namespace VNT::Probe
