// Numbered part colour from the fixed table of 112 named colours. The number
// is what files store and the network sends; the name and RGB come from the
// table. 32 of the colours form the palette that colour pickers offer.
#pragma once

#include "V3D/Color3.h"
#include "V3D/Color3uint8.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VNT {

class BrickColor {
public:
    // "Medium stone grey".
    BrickColor();
    // A number the table lacks gives 194.
    explicit BrickColor(int number);

    int number() const { return number_; }
    const std::string& name() const;
    V3D::Color3uint8 color3uint8() const;
    // Each byte divided by 255.
    V3D::Color3 color3() const;
    // Position 0..31 of the palette colour nearest to this colour; a palette
    // colour answers its own position.
    int paletteIndex() const;

    bool operator==(const BrickColor& o) const { return number_ == o.number_; }
    bool operator!=(const BrickColor& o) const { return number_ != o.number_; }

    // The colour whose name equals the text exactly (case-sensitive); 194
    // when no name matches.
    static BrickColor parse(const std::string& name);

    // The table colour with the smallest sum of absolute channel differences,
    // ties to the lower number; 194 when none is nearer than 10000. Bytes are
    // compared in whole bytes, float colours on the 0..1 scale.
    static BrickColor closest(const V3D::Color3uint8& color);
    static BrickColor closest(const V3D::Color3& color);

    // The 32 palette colours in display order.
    static const std::vector<BrickColor>& colorPalette();

    // A palette colour picked with V3D::iRandom(0, 31).
    static BrickColor random();

private:
    std::int32_t number_;
};

}  // namespace VNT
