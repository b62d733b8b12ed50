// The 2007 look's window frame: the window's shape, its borders in the
// image set's border colours, the caption from the set's pictures with
// the small icon, the caption buttons and the two-colour title.
#include "toolkit/commandbars/paint/Office2007Theme.h"

#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/images/Icons.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/theme/Office2007Images.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace VNT::STKPaintThemes {

namespace {

// The frame style bit that puts the document's name before the title.
constexpr win::DWORD kFrameStylePrefixTitle = 0x00008000;
// The extended style of a right-to-left window layout.
constexpr win::DWORD kFrameExLayoutRtl = 0x00400000;
// Passed with the button faces, the glyphs and the bottom corner pictures. The top and status bar
// pictures go through DrawImage, which is given no key colour.
constexpr win::COLORREF kFrameKeyColor = 0x00FF00FF;
// Button ids are compared with these system command values. An id that matches none of the three
// gets the restore glyph.
constexpr win::UINT kFrameSysClose = 0xF060;
constexpr win::UINT kFrameSysMinimize = 0xF020;
constexpr win::UINT kFrameSysMaximize = 0xF030;

// Resolves a colour at paint time: -1 stands for a value the image set did not give. Black, which
// is 0, counts as given and is kept.
win::COLORREF frameColor(win::COLORREF c, win::COLORREF fallback) {
    return c == static_cast<win::COLORREF>(-1) ? fallback : c;
}

}  // namespace

// Tests the top centre picture alone, so DrawFrame still has to check the left, right and bottom
// pictures for null.
win::BOOL CSTKOffice2007Theme::IsFrameSkinAvailable() const {
    return CSTKOffice2007Images::Instance().LoadImage("FRAMETOPCENTER") != nullptr ? win::TRUE : win::FALSE;
}

// Builds the window shape from stacked rectangles in window coordinates. A maximized window gets
// null, meaning no special shape, and a null hwnd skips that test. The caller receives a newly
// created region handle.
win::HRGN CSTKOffice2007Theme::CalcFrameRegion(const STKFrameSkinInfo& frame, int cx, int cy) const {
    if (frame.hwnd && (win::GetWindowLongPtr(frame.hwnd, win::GWL_STYLE) & win::WS_MAXIMIZE))
        return nullptr;
    // Right and bottom edges are exclusive, so these are four one-pixel rows inset by 4, 2, 1 and
    // 1 pixels, which round the top corners. With cx = 100 the first row covers columns 4 to 95.
    std::vector<win::RECT> rows{{4, 0, cx - 4, 1}, {2, 1, cx - 2, 2}, {1, 2, cx - 1, 3}, {1, 3, cx - 1, 4}};
    // The bottom is rounded under the same condition that makes DrawFrame paint its bottom corner
    // pictures (a status bar and a border of at least 4), so the two tests must stay in step. With
    // cy = 100, full-width rows end at 95, rows 96 and 97 are inset by 1, row 98 by 2 and row 99
    // by 4.
    if (frame.statusBarHeight > 0 && frame.borderWidth > 3) {
        rows.push_back({0, 4, cx, cy - 4});
        rows.push_back({1, cy - 4, cx - 1, cy - 2});
        rows.push_back({2, cy - 2, cx - 2, cy - 1});
        rows.push_back({4, cy - 1, cx - 4, cy});
    } else {
        rows.push_back({0, 4, cx, cy});
    }
    return win::CreateRectsRgn(rows.data(), static_cast<int>(rows.size()));
}

// Picks the picture drawn for the button's width: up to 14 pixels gives size 13, 15 to 26 gives
// 17, and anything wider gives 23. A close button 20 pixels wide yields FRAMECAPTIONCLOSE17.
std::string CSTKOffice2007Theme::FrameCaptionGlyphName(int id, int width) {
    const int size = width <= 14 ? 13 : width <= 26 ? 17 : 23;
    const char* kind = id == static_cast<int>(kFrameSysClose)      ? "CLOSE"
                       : id == static_cast<int>(kFrameSysMinimize) ? "MINIMIZE"
                       : id == static_cast<int>(kFrameSysMaximize) ? "MAXIMIZE"
                                                                   : "RESTORE";
    return std::string("FRAMECAPTION") + kind + std::to_string(size);
}

void CSTKOffice2007Theme::DrawFrameCaptionButton(win::CDC* dc, const win::RECT& rect, int id, win::BOOL hot,
                                                 win::BOOL pressed, win::BOOL enabled) {
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    // The glyph picture is divided into five states, of which 0 to 3 are used here. Disabled wins
    // over the rest and gives 3. Pressed with the pointer still on the button gives 2, pressed
    // with the pointer moved off gives 1 like plain hover, and an idle button gives 0.
    const int glyphState = !enabled ? 3 : pressed ? (hot ? 2 : 1) : hot ? 1 : 0;
    if (hot || pressed) {
        // The second face needs both hot and pressed, so dragging off a held button returns it to
        // the first face. A missing face picture does not stop the glyph from being drawn.
        if (CSTKOffice2007Image* face = images.LoadImage("FRAMECAPTIONBUTTON"))
            face->DrawImageState(dc, rect, face->GetSource(hot && pressed ? 1 : 0, 2), win::RECT{3, 3, 3, 3},
                                 kFrameKeyColor);
    }
    const std::string name = FrameCaptionGlyphName(id, rect.right - rect.left);
    CSTKOffice2007Image* glyph = images.LoadImage(name.c_str());
    if (!glyph)
        return;
    // The glyph keeps its own size and is centred in the button. For a button from 10 to 35 and a
    // glyph 17 wide, x is (10 + 35 - 17) / 2 = 14, which leaves 4 pixels on either side.
    const win::RECT src = glyph->GetSource(glyphState, 5);
    const int w = src.right - src.left;
    const int h = src.bottom - src.top;
    const int x = (rect.left + rect.right - w) / 2;
    const int y = (rect.top + rect.bottom - h) / 2;
    glyph->DrawImageState(dc, win::RECT{x, y, x + w, y + h}, src, win::RECT{0, 0, 0, 0}, kFrameKeyColor);
}

// Returns the offset in the window text at which the frame's title begins, or -1 when the text is
// to be drawn in one colour. "Doc1 - Editor" with the title "Editor" gives 13 - 6 = 7. Text equal
// to the title gives -1, since nothing precedes it.
int CSTKOffice2007Theme::FrameCaptionTitleSplit(const std::string& text, const std::string& title,
                                                win::BOOL prefixTitle, win::BOOL rtl) {
    if (!prefixTitle || rtl || title.empty() || text.size() <= title.size())
        return -1;
    // The size test above guarantees that the text is longer than the title, so this unsigned
    // subtraction cannot wrap.
    if (text.compare(text.size() - title.size(), title.size(), title) != 0)
        return -1;
    return static_cast<int>(text.size() - title.size());
}

void CSTKOffice2007Theme::DrawFrameCaptionText(win::CDC* dc, const win::RECT& rect, win::HWND frame, win::BOOL active) {
    // Text longer than 511 characters is cut to fit. The zeroed buffer leaves an empty string if
    // nothing can be read.
    char buffer[512] = {};
    win::GetWindowText(frame, buffer, sizeof buffer);
    const std::string text = buffer;
    win::CFont* old = dc->SelectObject(&m_fontCaption);
    dc->SetBkMode(win::TRANSPARENT);
    const win::COLORREF plain =
        active ? frameColor(m_clrCaptionTextActive, GetColor(9)) : frameColor(m_clrCaptionTextInactive, GetColor(19));
    dc->SetTextColor(plain);
    const win::UINT format = win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS;
    std::string title;
    // A handle without a permanent CFrameWnd object leaves the title empty, which makes the split
    // -1.
    if (auto* wnd = dynamic_cast<win::CFrameWnd*>(win::CWnd::FromHandlePermanent(frame)))
        title = wnd->GetTitle().GetString();
    const win::DWORD style = static_cast<win::DWORD>(win::GetWindowLongPtr(frame, win::GWL_STYLE));
    const win::DWORD exStyle = static_cast<win::DWORD>(win::GetWindowLongPtr(frame, win::GWL_EXSTYLE));
    const int split =
        FrameCaptionTitleSplit(text, title, (style & kFrameStylePrefixTitle) != 0, (exStyle & kFrameExLayoutRtl) != 0);
    // A copy, because the two-part case moves the left edge.
    win::RECT r = rect;
    if (split < 0) {
        dc->DrawText(text.c_str(), static_cast<int>(text.size()), &r, format);
    } else {
        dc->DrawText(text.c_str(), split, &r, format);
        // The width has to be measured while the caption font is still selected, or the second
        // part would start in the wrong place.
        const win::SIZE lead = dc->GetTextExtent(text.c_str(), split);
        // With r.left at 28 and a lead 60 pixels wide, the title starts at 90. If fewer than 5
        // pixels remain, it is left out.
        r.left += lead.cx + 2;
        if (r.right - r.left >= 5) {
            // An inactive frame keeps the plain colour for both parts.
            if (active)
                dc->SetTextColor(frameColor(m_clrCaptionTextActiveTitle, plain));
            dc->DrawText(title.c_str(), static_cast<int>(title.size()), &r, format);
        }
    }
    // m_fontCaption must not stay selected, because refreshCaptionFont deletes and recreates it.
    // An early return added above would have to restore the old font too.
    dc->SelectObject(old);
}

// Asks the window first and falls back to its class icon. Tool windows and windows without a
// system menu get null, and DrawFrame then moves the text left. The handle is borrowed from the
// window or its class, so callers must not destroy it.
win::HICON CSTKOffice2007Theme::GetFrameSmallIcon(win::HWND frame) const {
    if (!frame)
        return nullptr;
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(frame, win::GWL_STYLE));
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLongPtr(frame, win::GWL_EXSTYLE));
    if ((exStyle & win::WS_EX_TOOLWINDOW) || !(style & win::WS_SYSMENU))
        return nullptr;
    if (auto icon = reinterpret_cast<win::HICON>(win::SendMessage(frame, win::WM_GETICON, win::ICON_SMALL, 0)))
        return icon;
    return reinterpret_cast<win::HICON>(win::GetClassLongPtr(frame, win::GCLP_HICONSM));
}

// Unlike the small icon, this one does not depend on the window's styles, so a tool window can
// return an icon here. The handle is borrowed as well.
win::HICON CSTKOffice2007Theme::GetFrameLargeIcon(win::HWND frame) const {
    if (!frame)
        return nullptr;
    if (auto icon = reinterpret_cast<win::HICON>(win::SendMessage(frame, win::WM_GETICON, win::ICON_BIG, 0)))
        return icon;
    return reinterpret_cast<win::HICON>(win::GetClassLongPtr(frame, win::GCLP_HICON));
}

// Paints in window coordinates with the origin at the window's top left corner, so dc has to cover
// the whole window and not just its client area. Later steps paint over earlier ones: borders
// first, then the caption, the status bar ends and the corners.
void CSTKOffice2007Theme::DrawFrame(win::CDC* dc, const STKFrameSkinInfo& frame) {
    win::RECT w{0, 0, 0, 0};
    win::GetWindowRect(frame.hwnd, &w);
    const int width = w.right - w.left;
    const int height = w.bottom - w.top;
    const int b = frame.borderWidth;
    const int g = b;
    const int t = frame.captionHeight;
    const int s = frame.statusBarHeight;
    const win::COLORREF* set = frame.active ? m_clrBorderActive : m_clrBorderInactive;
    win::COLORREF colors[4];
    for (int i = 0; i < 4; ++i)
        colors[i] = frameColor(set[i], GetColor(i == 0 ? 16 : 15));
    // Side borders, outermost column first.
    for (int column = 0; column < b; ++column) {
        // Columns past the fourth repeat the last colour. With b = 8, columns 3 to 7 share
        // colors[3].
        const win::COLORREF c = colors[std::min(column, 3)];
        // The outermost column runs the full height, while the inner ones stop above the status
        // bar, whose ends are painted further down. With height 600 and s = 22 they are given 577
        // as their end.
        const int bottom = column == 0 ? height : height - (s > 0 ? s + 1 : 0);
        CSTKPaintManager::VerticalLine(dc, column, t, bottom, c);
        CSTKPaintManager::VerticalLine(dc, width - 1 - column, t, bottom, c);
    }
    const bool maximized = (win::GetWindowLongPtr(frame.hwnd, win::GWL_STYLE) & win::WS_MAXIMIZE) != 0;
    CSTKPaintManager::HorizontalLine(dc, 0, height - 1, width, frame.active && maximized ? colors[3] : colors[0]);
    // Fills what the bottom line leaves of the border, one pixel in from either side so that the
    // outermost columns survive. A one-pixel border consists of the line alone.
    if (g > 1) {
        const win::RECT rest{1, height - g, width - 1, height - 1};
        dc->FillSolidRect(&rest, colors[3]);
    }
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    CSTKOffice2007Image* left = images.LoadImage("FRAMETOPLEFT");
    CSTKOffice2007Image* right = images.LoadImage("FRAMETOPRIGHT");
    CSTKOffice2007Image* centre = images.LoadImage("FRAMETOPCENTER");
    const int part = frame.active ? 0 : 1;
    const win::RECT margins{0, 5, 0, 3};
    // A missing corner picture counts as zero wide, so the centre picture extends to the window's
    // edge.
    const int leftWidth = left ? left->GetWidth() : 0;
    const int rightWidth = right ? right->GetWidth() : 0;
    if (frame.drawsCaption) {
        if (left)
            left->DrawImage(dc, win::RECT{0, 0, leftWidth, t}, left->GetSource(part, 2), margins);
        if (centre)
            centre->DrawImage(dc, win::RECT{leftWidth, 0, width - rightWidth, t}, centre->GetSource(part, 2), margins);
        if (right)
            right->DrawImage(dc, win::RECT{width - rightWidth, 0, width, t}, right->GetSource(part, 2), margins);
        int textLeft = 7;
        if (win::HICON icon = GetFrameSmallIcon(frame.hwnd)) {
            const int cxIcon = win::GetSystemMetrics(win::SM_CXSMICON);
            const int cyIcon = win::GetSystemMetrics(win::SM_CYSMICON);
            // With t = 30, b = 8 and a 16-pixel icon, the top is (30 - 8 - 16 + 1) / 2 + 8 - 1 =
            // 10.
            win::DrawIconEx(dc->GetSafeHdc(), 7, (t - b - cyIcon + 1) / 2 + b - 1, icon, cxIcon, cyIcon, 0, nullptr,
                            win::DI_NORMAL);
            textLeft = cxIcon + 12;
        }
        int textRight = width;
        // Buttons of an inactive frame are passed as disabled and get the disabled glyph.
        // textRight ends at the leftmost button whatever the order of the list.
        for (const STKFrameSkinInfo::Button& button : frame.buttons) {
            DrawFrameCaptionButton(dc, button.rect, button.id, button.hot, button.pressed,
                                   button.enabled && frame.active);
            textRight = std::min<int>(textRight, button.rect.left);
        }
        DrawFrameCaptionText(dc, win::RECT{textLeft, b, textRight - b, t - 3}, frame.hwnd, frame.active);
    } else {
        if (left)
            left->DrawImage(dc, win::RECT{0, 0, b, t}, left->GetSource(part, 2), margins);
        if (right) {
            win::RECT src = right->GetSource(part, 2);
            // Takes the rightmost b columns, so the picture's outer edge lands on the window's
            // edge. A source from 0 to 20 with b = 8 is cut to 12 to 20, and a picture narrower
            // than the border is used whole.
            src.left = std::max<int>(src.left, src.right - b);
            right->DrawImage(dc, win::RECT{width - b, 0, width, t}, src, margins);
        }
    }
    if (s > 0) {
        if (CSTKOffice2007Image* light = images.LoadImage("STATUSBARLIGHT")) {
            win::RECT src = light->GetSource(0, 1);
            // Cuts the source to the b - 1 columns being filled, so a wide picture is cropped and
            // not squeezed. Column 0 stays free for the outer border line.
            src.right = std::min<int>(src.right, src.left + std::max(b - 1, 1));
            light->DrawImage(dc, win::RECT{1, height - s - g, b, height - g}, src, win::RECT{0, 0, 0, 0});
        }
        if (CSTKOffice2007Image* dark = images.LoadImage("STATUSBARDARK")) {
            win::RECT src = dark->GetSource(0, 1);
            src.right = std::min<int>(src.right, src.left + std::max(b - 1, 1));
            dark->DrawImage(dc, win::RECT{width - b, height - s - g, width - 1, height - g}, src,
                            win::RECT{0, 0, 0, 0});
        }
        if (b >= 4) {
            for (const char* name : {"FRAMEBOTTOMLEFT", "FRAMEBOTTOMRIGHT"}) {
                CSTKOffice2007Image* corner = images.LoadImage(name);
                if (!corner)
                    continue;
                const win::RECT src = corner->GetSource(part, 2);
                const int cw = src.right - src.left;
                const int ch = src.bottom - src.top;
                // Index 11 is the first letter after "FRAMEBOTTOM", L or R, so the side depends on
                // the spelling of these two names.
                const int x = name[11] == 'L' ? 0 : width - cw;
                corner->DrawImageState(dc, win::RECT{x, height - ch, x + cw, height}, src, win::RECT{0, 0, 0, 0},
                                       kFrameKeyColor);
            }
        }
    }
}

}  // namespace VNT::STKPaintThemes
