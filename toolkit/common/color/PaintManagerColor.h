// The colours painters keep: a colour with a standard and a custom value,
// and a gradient of two such colours with a blend factor. -1 (all bits
// set) means unset.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace win {
class CArchive;
}

namespace VNT {

class CSTKPaintManagerColor {
public:
    CSTKPaintManagerColor() = default;
    virtual ~CSTKPaintManagerColor() = default;
    CSTKPaintManagerColor(const CSTKPaintManagerColor&) = default;
    CSTKPaintManagerColor& operator=(const CSTKPaintManagerColor&) = default;

    // The custom value when set, else the standard value.
    win::COLORREF GetColor() const { return m_clrCustomValue != win::CLR_NONE ? m_clrCustomValue : m_clrStandardValue; }
    operator win::COLORREF() const { return GetColor(); }
    win::COLORREF GetStandardColor() const { return m_clrStandardValue; }
    void SetStandardValue(win::COLORREF color) { m_clrStandardValue = color; }
    void SetCustomValue(win::COLORREF color) { m_clrCustomValue = color; }
    win::BOOL IsCustomValue() const { return m_clrCustomValue != win::CLR_NONE; }
    win::BOOL IsDefaultValue() const { return !IsCustomValue() && m_clrStandardValue == win::CLR_NONE; }

    // The standard value, then the custom value, each a 32-bit word.
    virtual void Serialize(win::CArchive& ar);

private:
    win::COLORREF m_clrStandardValue = win::CLR_NONE;
    win::COLORREF m_clrCustomValue = win::CLR_NONE;
};

class CSTKPaintManagerColorGradient {
public:
    CSTKPaintManagerColorGradient() = default;
    // Both ends the standard value `color`, factor 0.5.
    explicit CSTKPaintManagerColorGradient(win::COLORREF color) { SetStandardColor(color); }
    virtual ~CSTKPaintManagerColorGradient() = default;
    CSTKPaintManagerColorGradient(const CSTKPaintManagerColorGradient&) = default;
    CSTKPaintManagerColorGradient& operator=(const CSTKPaintManagerColorGradient&) = default;

    void SetStandardValue(win::COLORREF first, win::COLORREF second, float factor = 0.5f);
    void SetStandardColor(win::COLORREF color) { SetStandardValue(color, color, 0.5f); }
    // The other gradient's effective colours become the standard values.
    void CopyStandardValue(const CSTKPaintManagerColorGradient& other);

    // The first colour, then the second, then the factor as a 32-bit float.
    virtual void Serialize(win::CArchive& ar);

    CSTKPaintManagerColor clrLight;
    CSTKPaintManagerColor clrDark;
    float fGradientFactor = 0.5f;
};

}  // namespace VNT
