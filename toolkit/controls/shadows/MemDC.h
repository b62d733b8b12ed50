// An off-screen device context over a rectangle of a target context: the
// drawing lands in a compatible bitmap and is copied to the target when
// the object goes, unless it was discarded.
#pragma once

#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CGdiObject.h"

namespace VNT {

class CSTMemDC : public win::CDC {
public:
    // An empty rectangle takes the target's clip box; a fill colour other
    // than CLR_NONE paints the bitmap first.
    CSTMemDC(win::CDC* target, const win::RECT& rect, win::COLORREF fill = kNoFill);
    ~CSTMemDC() override;
    CSTMemDC(const CSTMemDC&) = delete;
    CSTMemDC& operator=(const CSTMemDC&) = delete;

    static constexpr win::COLORREF kNoFill = 0xFFFFFFFF;

    void Discard() { m_bValid = win::FALSE; }
    win::BOOL IsValid() const { return m_bValid; }
    // Copies the target's pixels under the rectangle into the bitmap.
    void FromTarget();
    const win::RECT& GetRect() const { return m_rect; }

private:
    win::CDC* m_pDC = nullptr;
    win::BOOL m_bValid = win::FALSE;
    win::RECT m_rect{};
    win::CBitmap m_bitmap;
    win::CBitmap* m_pOldBitmap = nullptr;
};

}  // namespace VNT
