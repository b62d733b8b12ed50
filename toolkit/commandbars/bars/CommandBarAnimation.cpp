/*
 * Paints a command bar through a cached bitmap of its client area and fades changed parts from
 * their old picture to the new one. RedrawRect draws a part afresh, stores it in the cache and
 * either starts a fade or copies it straight to the window; without a fitting cache it falls back
 * to invalidating, and OnPaint then rebuilds. Running fades share one window timer, and OnAnimate
 * advances each by a step per call. The cache holds the finished picture while a fade still runs,
 * so the last step and plain repaints can copy from it.
 */
#include "toolkit/commandbars/bars/CommandBarAnimation.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"
#include "toolkit/common/images/ImageHelpers.h"

#include <algorithm>
#include <cstring>

namespace VNT {

namespace {

// Rectangles that don't overlap give a result with right below left or bottom below top, so the
// result must go through fadeEmpty before its size is used.
win::RECT fadeIntersection(const win::RECT& a, const win::RECT& b) {
    return win::RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
}

bool fadeEmpty(const win::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool fadeSame(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A memory context with a bitmap selected for its life.
class FadeMemoryDC {
public:
    FadeMemoryDC(win::HDC like, win::HBITMAP bitmap) : m_dc(win::CreateCompatibleDC(like)) {
        m_old = win::SelectObject(m_dc, bitmap);
    }
    // The old bitmap goes back in first, because GDI won't delete a bitmap that is still selected
    // into a context. Callers therefore let this object go out of scope before they delete the
    // bitmap they gave it.
    ~FadeMemoryDC() {
        win::SelectObject(m_dc, m_old);
        win::DeleteDC(m_dc);
    }
    // A copy would delete the same context twice.
    FadeMemoryDC(const FadeMemoryDC&) = delete;
    FadeMemoryDC& operator=(const FadeMemoryDC&) = delete;
    win::HDC get() const { return m_dc; }

private:
    win::HDC m_dc;
    win::HGDIOBJ m_old;
};

}  // namespace

CSTKCommandBarAnimation::CAnimateInfo::~CAnimateInfo() {
    if (newBitmap)
        win::DeleteObject(newBitmap);
    if (oldBitmap)
        win::DeleteObject(oldBitmap);
}

CSTKCommandBarAnimation::~CSTKCommandBarAnimation() {
    StopAll();
    deleteCache();
}

// Either switch is enough: the bar's own flag or the paint manager's.
win::BOOL CSTKCommandBarAnimation::IsAnimationEnabled() const {
    return m_bAnimate || m_pBar->GetPaintManager()->m_bEnableAnimation ? win::TRUE : win::FALSE;
}

void CSTKCommandBarAnimation::deleteCache() {
    if (m_hCache)
        win::DeleteObject(m_hCache);
    m_hCache = nullptr;
    m_szCache = win::SIZE{0, 0};
}

// Draws the bar into a memory context, limited to clip. The saved state is restored afterwards so
// that the clip doesn't linger in the context.
void CSTKCommandBarAnimation::drawInto(win::HDC memory, const win::RECT& clip) {
    const int saved = win::SaveDC(memory);
    win::IntersectClipRect(memory, clip.left, clip.top, clip.right, clip.bottom);
    win::CDC dc;
    dc.Attach(memory);
    m_pBar->DrawCommandBar(&dc, clip);
    // Without this the CDC wrapper would delete a context that belongs to the caller.
    dc.Detach();
    win::RestoreDC(memory, saved);
}

// A null rect means the whole bar: the cache is dropped and everything is painted again. With a
// rect, the part is updated at once, without waiting for a paint message, provided the cache fits
// the client area and animation is enabled.
void CSTKCommandBarAnimation::RedrawRect(const win::RECT* rect, win::BOOL animate) {
    const win::HWND hwnd = m_pBar->GetSafeHwnd();
    if (!hwnd)
        return;
    win::RECT client;
    win::GetClientRect(hwnd, &client);
    const bool cacheFits = m_hCache && m_szCache.cx == client.right && m_szCache.cy == client.bottom;
    if (rect && cacheFits && IsAnimationEnabled()) {
        const win::RECT r = fadeIntersection(*rect, client);
        if (fadeEmpty(r))
            return;
        const int w = r.right - r.left, h = r.bottom - r.top;
        win::HDC screen = win::GetDC(hwnd);
        // The bitmap is as large as the client area so that the bar can draw at its usual
        // coordinates, though the clip confines drawing to r.
        win::HBITMAP picture = win::CreateCompatibleBitmap(screen, client.right, client.bottom);
        {
            FadeMemoryDC fresh(screen, picture);
            drawInto(fresh.get(), r);
            FadeMemoryDC cache(screen, m_hCache);
            auto info = std::make_unique<CAnimateInfo>();
            bool fading = false;
            if (animate) {
                info->rect = r;
                info->newBitmap = STKCreateDIBSection32(screen, w, h, &info->newBits);
                info->oldBitmap = STKCreateDIBSection32(screen, w, h, &info->oldBits);
                // If either bitmap could not be made, the new picture is shown at once instead of
                // fading.
                fading = info->newBits && info->oldBits;
            }
            if (fading) {
                {
                    FadeMemoryDC newer(screen, info->newBitmap);
                    win::BitBlt(newer.get(), 0, 0, w, h, fresh.get(), r.left, r.top, win::SRCCOPY);
                }
                {
                    FadeMemoryDC older(screen, info->oldBitmap);
                    win::BitBlt(older.get(), 0, 0, w, h, cache.get(), r.left, r.top, win::SRCCOPY);
                }
                // The old pixels were copied out of the cache just above; from here on the cache
                // holds the new picture.
                win::BitBlt(cache.get(), r.left, r.top, w, h, fresh.get(), r.left, r.top, win::SRCCOPY);
                const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
                // An unchanged picture starts no fade.
                if (std::memcmp(info->newBits, info->oldBits, bytes) != 0)
                    addAnimation(screen, std::move(info));
            } else {
                // A direct copy must not be painted over by older fades: those inside r end, and
                // those partly covered skip r from now on.
                removeAnimations(r, win::TRUE);
                win::BitBlt(cache.get(), r.left, r.top, w, h, fresh.get(), r.left, r.top, win::SRCCOPY);
                win::BitBlt(screen, r.left, r.top, w, h, fresh.get(), r.left, r.top, win::SRCCOPY);
            }
        }
        // The block above has ended, so picture is no longer selected into a context.
        win::DeleteObject(picture);
        win::ReleaseDC(hwnd, screen);
        return;
    }
    if (!rect)
        deleteCache();
    // Makes OnPaint draw the bar again instead of copying the outdated cache.
    m_bInvalidated = win::TRUE;
    win::InvalidateRect(hwnd, rect, win::FALSE);
}

void CSTKCommandBarAnimation::addAnimation(win::HDC clientDC, std::unique_ptr<CAnimateInfo> info) {
    // Fades wholly inside the new one give way to it.
    removeAnimations(info->rect, win::FALSE);
    CAnimateInfo* added = info.get();
    m_animations.push_back(std::move(info));
    // One timer serves all fades, so it is started only when none is running.
    if (!m_nTimer)
        m_nTimer = win::SetTimer(m_pBar->GetSafeHwnd(), kAnimationTimer, kAnimationPeriod, nullptr);
    drawStep(clientDC, added);
}

// Shows one step of a fade and counts it. From step 6 on, it copies the cache instead of blending,
// which ends on the current picture even if the cache changed during the fade.
void CSTKCommandBarAnimation::drawStep(win::HDC dc, CAnimateInfo* info) {
    const win::RECT& r = info->rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (info->step >= 6) {
        if (m_hCache) {
            FadeMemoryDC cache(dc, m_hCache);
            win::BitBlt(dc, r.left, r.top, w, h, cache.get(), r.left, r.top, win::SRCCOPY);
        }
    } else {
        win::BYTE* bits = nullptr;
        win::HBITMAP blended = STKCreateDIBSection32(dc, w, h, &bits);
        if (blended && bits) {
            const int alpha = StepAlpha(info->step);
            const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
            for (std::size_t i = 0; i < bytes; ++i)
                bits[i] = BlendByte(info->newBits[i], info->oldBits[i], alpha);
            FadeMemoryDC source(dc, blended);
            win::BitBlt(dc, r.left, r.top, w, h, source.get(), 0, 0, win::SRCCOPY);
        }
        if (blended)
            win::DeleteObject(blended);
    }
    // The step counts even if no blended bitmap could be made, so a fade still comes to its end.
    ++info->step;
}

// For rect (0, 0, 100, 20), a fade at (10, 0, 30, 20) lies inside and is erased. One at (90, 0,
// 120, 20) is only cut, so it stays, and with excludeRest it no longer draws inside rect.
void CSTKCommandBarAnimation::removeAnimations(const win::RECT& rect, win::BOOL excludeRest) {
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        const win::RECT cut = fadeIntersection(rect, (*it)->rect);
        if (fadeEmpty(cut)) {
            ++it;
        } else if (fadeSame(cut, (*it)->rect)) {
            it = m_animations.erase(it);
        } else {
            if (excludeRest)
                (*it)->excluded.push_back(rect);
            ++it;
        }
    }
}

void CSTKCommandBarAnimation::OnAnimate() {
    const win::HWND hwnd = m_pBar->GetSafeHwnd();
    if (hwnd && !m_animations.empty()) {
        win::HDC dc = win::GetDC(hwnd);
        for (auto it = m_animations.begin(); it != m_animations.end();) {
            CAnimateInfo* info = it->get();
            const int saved = win::SaveDC(dc);
            // The exclusions apply to this fade alone; RestoreDC lifts them before the next one
            // draws.
            for (const win::RECT& out : info->excluded)
                win::ExcludeClipRect(dc, out.left, out.top, out.right, out.bottom);
            drawStep(dc, info);
            win::RestoreDC(dc, saved);
            // drawStep has already raised the counter, so a value above 6 means the closing copy
            // from the cache was made.
            if (info->step > 6)
                it = m_animations.erase(it);
            else
                ++it;
        }
        win::ReleaseDC(hwnd, dc);
    }
    if (m_animations.empty() && m_nTimer) {
        if (hwnd)
            win::KillTimer(hwnd, kAnimationTimer);
        m_nTimer = 0;
    }
}

// Takes one of three ways: drawing through a buffer without a cache, refreshing the cache and
// copying from it, or just copying a cache that is still valid.
void CSTKCommandBarAnimation::OnPaint(win::CPaintDC* dc) {
    win::RECT client{0, 0, 0, 0};
    if (m_pBar->GetSafeHwnd())
        win::GetClientRect(m_pBar->GetSafeHwnd(), &client);
    if (m_hCache && (m_szCache.cx != client.right || m_szCache.cy != client.bottom))
        deleteCache();
    if (!m_bCachedPaint && !IsAnimationEnabled()) {
        deleteCache();
        {
            CSTKBufferDC buffer(*dc);
            m_pBar->DrawCommandBar(&buffer, client);
        }
        StopAll();
    } else if (m_bInvalidated || !m_hCache) {
        win::RECT paint = dc->m_ps.rcPaint;
        if (!m_hCache && client.right > 0 && client.bottom > 0) {
            // A new bitmap has no defined content, so the whole client area is drawn into it and
            // not just the part to be painted. An empty client area gets no cache.
            m_hCache = win::CreateCompatibleBitmap(dc->GetSafeHdc(), client.right, client.bottom);
            m_szCache = win::SIZE{client.right, client.bottom};
            paint = client;
        }
        if (m_hCache) {
            FadeMemoryDC cache(dc->GetSafeHdc(), m_hCache);
            drawInto(cache.get(), paint);
            win::BitBlt(dc->GetSafeHdc(), paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top,
                        cache.get(), paint.left, paint.top, win::SRCCOPY);
        }
        // The bar was just drawn in its current state, so running fades would only bring back
        // older pictures.
        StopAll();
    } else {
        // Fades go on here: the copy shows the finished picture until the next timer step draws
        // over it.
        FadeMemoryDC cache(dc->GetSafeHdc(), m_hCache);
        win::BitBlt(dc->GetSafeHdc(), 0, 0, client.right, client.bottom, cache.get(), 0, 0, win::SRCCOPY);
    }
    m_bInvalidated = win::FALSE;
}

// Ends fades without drawing their last step. The timer is killed only while the bar still has a
// window, but its id is cleared either way.
void CSTKCommandBarAnimation::StopAll() {
    m_animations.clear();
    if (m_nTimer) {
        if (m_pBar->GetSafeHwnd())
            win::KillTimer(m_pBar->GetSafeHwnd(), kAnimationTimer);
        m_nTimer = 0;
    }
}

void CSTKCommandBarAnimation::OnDestroy() {
    deleteCache();
    StopAll();
}

}  // namespace VNT
