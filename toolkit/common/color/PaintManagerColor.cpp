/*
 * Stores colours and two-colour gradients in an archive and restores them; loading reads the
 * values in the order storing writes them, so both branches must change together.
 */
#include "toolkit/common/color/PaintManagerColor.h"

#include "platform/mfc/archive/CArchive.h"

namespace VNT {

using namespace win;

void CSTKPaintManagerColor::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_clrStandardValue) << static_cast<DWORD>(m_clrCustomValue);
    } else {
        DWORD standard = 0, custom = 0;
        ar >> standard >> custom;
        m_clrStandardValue = standard;
        m_clrCustomValue = custom;
    }
}

// Custom values already set on either end stay in place and still win in GetColor.
void CSTKPaintManagerColorGradient::SetStandardValue(COLORREF first, COLORREF second, float factor) {
    clrLight.SetStandardValue(first);
    clrDark.SetStandardValue(second);
    fGradientFactor = factor;
}

// A custom colour in the other gradient arrives here as a standard one, while custom values of
// this gradient are kept.
void CSTKPaintManagerColorGradient::CopyStandardValue(const CSTKPaintManagerColorGradient& other) {
    SetStandardValue(other.clrLight.GetColor(), other.clrDark.GetColor(), other.fGradientFactor);
}

void CSTKPaintManagerColorGradient::Serialize(CArchive& ar) {
    clrLight.Serialize(ar);
    clrDark.Serialize(ar);
    if (ar.IsStoring())
        ar << fGradientFactor;
    else
        ar >> fGradientFactor;
}

}  // namespace VNT
