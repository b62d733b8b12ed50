/*
 * Hooks a frame window's messages so that the ribbon can take the place of its caption and the
 * theme can paint and shape its border. Attach sets the hook and forces a frame recalculation; the
 * resulting WM_NCCALCSIZE extends the client area over the caption when the ribbon draws it, and
 * m_captionTaken remembers that outcome. The window region follows the window's size, with
 * m_regionSize holding the size it was last made for. In the message handler 1 means answered,
 * with the result set, and 0 lets the message go on.
 */
#include "toolkit/ribbon/window/RibbonFrameHook.h"

#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/ribbon/window/RibbonWnd.h"

namespace VNT {

namespace {

// The extended style of an MDI child window.
constexpr win::DWORD kFrameHookMdiChild = 0x00000040;

}  // namespace

CSTKRibbonFrameHook::CSTKRibbonFrameHook(CSTKRibbonBar& bar, STKPaintThemes::CSTKRibbonTheme& theme)
    : m_bar(bar), m_theme(theme) {}

CSTKRibbonFrameHook::~CSTKRibbonFrameHook() { Detach(); }

void CSTKRibbonFrameHook::Attach(win::HWND frame) {
    Detach();
    if (!frame || !win::IsWindow(frame))
        return;
    // m_frame must be set before the recalculation, because the hook ignores messages of any other
    // window. The frame counts as active until a WM_NCACTIVATE says otherwise.
    m_frame = frame;
    m_active = true;
    CSTKHookManager::Instance().SetHook(frame, this);
    RecalcFrame();
}

void CSTKRibbonFrameHook::Detach() {
    if (!m_frame)
        return;
    const win::HWND frame = m_frame;
    // Cleared first, so messages sent while the frame is restored are no longer handled here and
    // the system computes its own caption again.
    m_frame = nullptr;
    CSTKHookManager::Instance().RemoveHook(frame, this);
    if (win::IsWindow(frame)) {
        win::SetWindowRgn(frame, nullptr, win::TRUE);
        // The system's caption comes back.
        if (m_captionTaken)
            win::SetWindowPos(frame, nullptr, 0, 0, 0, 0,
                              win::SWP_FRAMECHANGED | win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER |
                                  win::SWP_NOACTIVATE);
    }
    m_captionTaken = false;
    m_regionSize = win::SIZE{-1, -1};
}

bool CSTKRibbonFrameHook::IsSkinned() const { return m_frame && m_theme.IsFrameSkinAvailable(); }

bool CSTKRibbonFrameHook::RibbonDrawsCaption() const {
    if (!m_frame || !m_bar.frame || !m_bar.IsRibbonVisible() || !m_bar.IsCaptionShown())
        return false;
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(m_frame, win::GWL_STYLE));
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLongPtr(m_frame, win::GWL_EXSTYLE));
    // Only both conditions together rule the ribbon's caption out: a maximised top-level frame and
    // a restored MDI child may still have it.
    return !((style & win::WS_MAXIMIZE) && (exStyle & kFrameHookMdiChild));
}

// The sides and the bottom keep the sizing border, while the top reaches the window's edge so that
// the ribbon covers the caption. With a border of 8, a window from (100, 100) to (900, 700) gets
// the client (108, 100) to (892, 692). Maximised, the top becomes 108, since such a window extends
// past the screen by its border. A window smaller than its borders gets an empty client, not an
// inverted one.
win::RECT CSTKRibbonFrameHook::CaptionlessClientRect(const win::RECT& window) const {
    const int border = FrameInfo().borderWidth;
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(m_frame, win::GWL_STYLE));
    const int top = (style & win::WS_MAXIMIZE) ? border : 0;
    win::RECT client{window.left + border, window.top + top, window.right - border, window.bottom - border};
    if (client.right < client.left)
        client.right = client.left;
    if (client.bottom < client.top)
        client.bottom = client.top;
    return client;
}

void CSTKRibbonFrameHook::RecalcFrame() {
    if (!m_frame)
        return;
    m_regionSize = win::SIZE{-1, -1};
    // The pending mark is dropped before SetWindowPos, so a request raised during the
    // recalculation is not lost.
    if (m_bar.frame)
        m_bar.frame->recalcPending = false;
    win::SetWindowPos(m_frame, nullptr, 0, 0, 0, 0,
                      win::SWP_FRAMECHANGED | win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER |
                          win::SWP_NOACTIVATE);
    UpdateRegion(true);
}

STKPaintThemes::STKFrameSkinInfo CSTKRibbonFrameHook::FrameInfo() const {
    STKPaintThemes::STKFrameSkinInfo info;
    info.hwnd = m_frame;
    info.active = m_active ? win::TRUE : win::FALSE;
    if (!m_frame)
        return info;
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(m_frame, win::GWL_STYLE));
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLongPtr(m_frame, win::GWL_EXSTYLE));
    // The size of this rectangle does not matter, only how far its left edge is pushed out: a
    // result of -8 means a border of 8.
    win::RECT adjusted{0, 0, 100, 100};
    win::AdjustWindowRectEx(&adjusted, style, win::FALSE, exStyle);
    info.borderWidth = static_cast<int>(-adjusted.left);
    const bool ribbonCaption = m_bar.IsRibbonVisible() && m_bar.IsCaptionShown() && m_bar.frame;
    info.drawsCaption = ribbonCaption ? win::FALSE : win::TRUE;
    // The theme's caption height leaves out the top border, so it is added; the ribbon's own
    // caption height is taken as it is.
    info.captionHeight = ribbonCaption ? m_bar.GetCaptionHeight() : m_theme.GetFrameCaptionHeight() + info.borderWidth;
    return info;
}

void CSTKRibbonFrameHook::UpdateRegion(bool force) {
    if (!m_frame || m_inRegionUpdate)
        return;
    // Setting a region can send size messages back to this hook, and the mark stops such a nested
    // call.
    m_inRegionUpdate = true;
    win::RECT window{0, 0, 0, 0};
    win::GetWindowRect(m_frame, &window);
    const win::SIZE size{window.right - window.left, window.bottom - window.top};
    if (force || size.cx != m_regionSize.cx || size.cy != m_regionSize.cy) {
        m_regionSize = size;
        // Without a skin the region is null, and the branch below then gives the window back its
        // plain rectangular outline.
        const win::HRGN region = IsSkinned() ? m_theme.CalcFrameRegion(FrameInfo(), size.cx, size.cy) : nullptr;
        if (region) {
            win::BandRegion bands;
            for (const win::RECT& r : win::GetRgnRects(region))
                bands.unite(win::BandRegion(r));
            // The region from the theme is owned here. Its rectangles have been copied into the
            // bands, so it can be deleted before the window gets its new outline.
            win::DeleteObject(region);
            win::SetWindowRgn(m_frame, &bands, win::TRUE);
        } else {
            win::SetWindowRgn(m_frame, nullptr, win::TRUE);
        }
    }
    m_inRegionUpdate = false;
}

void CSTKRibbonFrameHook::paintFrame() {
    const win::HDC hdc = win::GetWindowDC(m_frame);
    if (!hdc)
        return;
    win::CDC dc;
    dc.Attach(hdc);
    m_theme.DrawFrame(&dc, FrameInfo());
    // Detached before the release, so that the CDC's destructor does not delete a DC that belongs
    // to the window.
    dc.Detach();
    win::ReleaseDC(m_frame, hdc);
}

int CSTKRibbonFrameHook::OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                                       win::LRESULT& result) {
    if (hwnd != m_frame)
        return 0;
    switch (message) {
    case win::WM_NCCALCSIZE: {
        // The first rectangle leads both forms of the parameters.
        auto* rect = reinterpret_cast<win::RECT*>(lParam);
        // Recorded even when the system keeps the caption, because the recalculation message
        // compares against it. On entry the rectangle is the proposed window; on return it is the
        // client area.
        m_captionTaken = RibbonDrawsCaption();
        if (!m_captionTaken || !rect)
            return 0;
        *rect = CaptionlessClientRect(*rect);
        result = 0;
        return 1;
    }
    case CSTKRibbonFrameIntegration::kRecalcMessage:
        // The ribbon came or went: the caption changes hands when its
        // state differs from the last computation; the frame then lays
        // itself out as usual.
        if (RibbonDrawsCaption() != m_captionTaken)
            RecalcFrame();
        return 0;
    case win::WM_NCPAINT:
        if (!IsSkinned())
            return 0;
        paintFrame();
        result = 0;
        return 1;
    case win::WM_NCACTIVATE:
        // Stored before the skin test, so the ribbon's caption shows the right state in an
        // unskinned frame too.
        m_active = wParam != 0;
        if (m_bar.frame)
            m_bar.frame->active = m_active;
        if (!IsSkinned())
            return 0;
        paintFrame();
        // TRUE lets the activation change go ahead; since the message stops here, the system does
        // not draw its own caption over the skin.
        result = win::TRUE;
        return 1;
    case win::WM_SIZE: UpdateRegion(false); return 0;
    case win::WM_NCDESTROY:
        // The hook manager drops the window's receivers itself.
        m_frame = nullptr;
        m_regionSize = win::SIZE{-1, -1};
        return 0;
    default: return 0;
    }
}

}  // namespace VNT
