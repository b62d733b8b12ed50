#include "toolkit/ribbon/window/RibbonFrameHook.h"

#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

CSTKRibbonFrameHook::CSTKRibbonFrameHook(CSTKRibbonBar& bar, STKPaintThemes::CSTKRibbonTheme& theme)
    : m_bar(bar), m_theme(theme)
{
}

CSTKRibbonFrameHook::~CSTKRibbonFrameHook() { Detach(); }

void CSTKRibbonFrameHook::Attach(win::HWND frame)
{
    Detach();
    if (!frame || !win::IsWindow(frame))
        return;
    m_frame = frame;
    m_active = true;
    CSTKHookManager::Instance().SetHook(frame, this);
    UpdateRegion(true);
}

void CSTKRibbonFrameHook::Detach()
{
    if (!m_frame)
        return;
    const win::HWND frame = m_frame;
    m_frame = nullptr;
    CSTKHookManager::Instance().RemoveHook(frame, this);
    if (win::IsWindow(frame))
        win::SetWindowRgn(frame, nullptr, win::TRUE);
    m_regionSize = win::SIZE{-1, -1};
}

bool CSTKRibbonFrameHook::IsSkinned() const { return m_frame && m_theme.IsFrameSkinAvailable(); }

STKPaintThemes::STKFrameSkinInfo CSTKRibbonFrameHook::FrameInfo() const
{
    STKPaintThemes::STKFrameSkinInfo info;
    info.hwnd = m_frame;
    info.active = m_active ? win::TRUE : win::FALSE;
    if (!m_frame)
        return info;
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(m_frame, win::GWL_STYLE));
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLongPtr(m_frame, win::GWL_EXSTYLE));
    win::RECT adjusted{0, 0, 100, 100};
    win::AdjustWindowRectEx(&adjusted, style, win::FALSE, exStyle);
    info.borderWidth = static_cast<int>(-adjusted.left);
    const bool ribbonCaption = m_bar.IsRibbonVisible() && m_bar.IsCaptionShown() && m_bar.frame;
    info.drawsCaption = ribbonCaption ? win::FALSE : win::TRUE;
    info.captionHeight = ribbonCaption ? m_bar.GetCaptionHeight() : m_theme.GetFrameCaptionHeight() + info.borderWidth;
    return info;
}

void CSTKRibbonFrameHook::UpdateRegion(bool force)
{
    if (!m_frame || m_inRegionUpdate)
        return;
    m_inRegionUpdate = true;
    win::RECT window{0, 0, 0, 0};
    win::GetWindowRect(m_frame, &window);
    const win::SIZE size{window.right - window.left, window.bottom - window.top};
    if (force || size.cx != m_regionSize.cx || size.cy != m_regionSize.cy) {
        m_regionSize = size;
        const win::HRGN region = IsSkinned() ? m_theme.CalcFrameRegion(FrameInfo(), size.cx, size.cy) : nullptr;
        if (region) {
            win::BandRegion bands;
            for (const win::RECT& r : win::GetRgnRects(region))
                bands.unite(win::BandRegion(r));
            win::DeleteObject(region);
            win::SetWindowRgn(m_frame, &bands, win::TRUE);
        } else {
            win::SetWindowRgn(m_frame, nullptr, win::TRUE);
        }
    }
    m_inRegionUpdate = false;
}

void CSTKRibbonFrameHook::paintFrame()
{
    const win::HDC hdc = win::GetWindowDC(m_frame);
    if (!hdc)
        return;
    win::CDC dc;
    dc.Attach(hdc);
    m_theme.DrawFrame(&dc, FrameInfo());
    dc.Detach();
    win::ReleaseDC(m_frame, hdc);
}

int CSTKRibbonFrameHook::OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM&,
                                       win::LRESULT& result)
{
    if (hwnd != m_frame)
        return 0;
    switch (message) {
    case win::WM_NCPAINT:
        if (!IsSkinned())
            return 0;
        paintFrame();
        result = 0;
        return 1;
    case win::WM_NCACTIVATE:
        m_active = wParam != 0;
        if (m_bar.frame)
            m_bar.frame->active = m_active;
        if (!IsSkinned())
            return 0;
        paintFrame();
        result = win::TRUE;
        return 1;
    case win::WM_SIZE:
        UpdateRegion(false);
        return 0;
    case win::WM_NCDESTROY:
        // The hook manager drops the window's receivers itself.
        m_frame = nullptr;
        m_regionSize = win::SIZE{-1, -1};
        return 0;
    default:
        return 0;
    }
}

}  // namespace VNT
