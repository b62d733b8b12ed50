// The painting of a command bar: through a double buffer, or through a
// cached picture of the whole client area, from which a changed part of the
// bar (a button becoming hot, say) cross-fades from the old picture to the
// new one in six steps (alphas 42, 85, 127, 170, 212, then the final
// picture, 50 ms apart) when animation is on. A redraw whose picture equals
// the old one starts no fade; a newer fade over the same rectangle replaces
// the older; a part redrawn without animation is kept out of running fades.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win/WinBase.h"
#include "platform/window/WinTypes.h"

#include <memory>
#include <vector>

namespace win {
class CDC;
class CPaintDC;
}  // namespace win

namespace VNT {

class CSTKCommandBar;

// The timer of the fades.
constexpr win::UINT_PTR kAnimationTimer = 707907;
// Milliseconds between two steps of a fade.
constexpr win::UINT kAnimationPeriod = 50;

class CSTKCommandBarAnimation {
public:
    // One fade: the old and new pictures of a rectangle of the bar.
    struct CAnimateInfo {
        CAnimateInfo() = default;
        ~CAnimateInfo();
        CAnimateInfo(const CAnimateInfo&) = delete;
        CAnimateInfo& operator=(const CAnimateInfo&) = delete;

        win::HBITMAP newBitmap = nullptr;
        win::BYTE* newBits = nullptr;
        win::HBITMAP oldBitmap = nullptr;
        win::BYTE* oldBits = nullptr;
        win::RECT rect{0, 0, 0, 0};
        int step = 1;
        std::vector<win::RECT> excluded;
    };

    explicit CSTKCommandBarAnimation(CSTKCommandBar* bar) : m_pBar(bar) {}
    ~CSTKCommandBarAnimation();
    CSTKCommandBarAnimation(const CSTKCommandBarAnimation&) = delete;
    CSTKCommandBarAnimation& operator=(const CSTKCommandBarAnimation&) = delete;

    // The alpha of fade step 1 to 5 (step x 255 / 6).
    static int StepAlpha(int step) { return step * 255 / 6; }
    // One byte of a fade step's picture.
    static win::BYTE BlendByte(win::BYTE newValue, win::BYTE oldValue, int alpha) {
        return static_cast<win::BYTE>((newValue * alpha + oldValue * (255 - alpha)) >> 8);
    }

    // Redraws a part of the bar (null: the whole bar), fading it when asked
    // and animation is on.
    void RedrawRect(const win::RECT* rect, win::BOOL animate);
    void OnPaint(win::CPaintDC* dc);
    // The timer's step of every running fade.
    void OnAnimate();
    void StopAll();
    void OnDestroy();

    void SetAnimate(win::BOOL animate) { m_bAnimate = animate; }
    win::BOOL GetAnimate() const { return m_bAnimate; }
    void SetCachedPaint(win::BOOL cached) { m_bCachedPaint = cached; }
    win::BOOL GetCachedPaint() const { return m_bCachedPaint; }
    // The bar's switch or its paint manager's switch for every bar.
    win::BOOL IsAnimationEnabled() const;
    win::BOOL HasCache() const { return m_hCache != nullptr; }
    const std::vector<std::unique_ptr<CAnimateInfo>>& GetAnimations() const { return m_animations; }
    win::BOOL IsTimerRunning() const { return m_nTimer != 0; }

private:
    void addAnimation(win::HDC clientDC, std::unique_ptr<CAnimateInfo> info);
    void drawStep(win::HDC dc, CAnimateInfo* info);
    void removeAnimations(const win::RECT& rect, win::BOOL excludeRest);
    void deleteCache();
    // Draws the bar into the memory context clipped to the rectangle.
    void drawInto(win::HDC memory, const win::RECT& clip);

    CSTKCommandBar* m_pBar;
    win::HBITMAP m_hCache = nullptr;
    win::SIZE m_szCache{0, 0};
    win::BOOL m_bInvalidated = win::FALSE;
    win::UINT_PTR m_nTimer = 0;
    win::BOOL m_bAnimate = win::FALSE;
    win::BOOL m_bCachedPaint = win::FALSE;
    std::vector<std::unique_ptr<CAnimateInfo>> m_animations;
};

}  // namespace VNT
