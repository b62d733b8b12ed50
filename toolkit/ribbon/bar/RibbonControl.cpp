/*
 * Measures captions and controls for the layout, picks the style that applies to a control and
 * copies controls for use in another bar.
 */
#include "toolkit/ribbon/bar/RibbonControl.h"

#include <algorithm>

namespace VNT {

int STKRibbonMetrics::TextWidth(const std::string& text) const {
    if (textWidth)
        return textWidth(text);
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A single ampersand marks the mnemonic and takes no room.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&')
            continue;
        // A doubled ampersand counts as one character, and so does a single one at the very end.
        // "&Save && Exit" therefore counts 11 characters, or 66 pixels.
        if (text[i] == '&')
            ++i;
        ++count;
    }
    return count * 6;
}

CSTKRibbonControl::CSTKRibbonControl(int id, std::string caption, int type)
    : id(id), caption(std::move(caption)), type(type) {}

std::shared_ptr<CSTKRibbonControl> CSTKRibbonControl::Clone() const {
    // The copy keeps the hide bits, so callers clear those that no longer apply. A derived class
    // must override this, or its copy is a plain CSTKRibbonControl.
    auto copy = std::make_shared<CSTKRibbonControl>(*this);
    copy->group = nullptr;
    copy->barControl = nullptr;
    copy->rect = win::RECT{0, 0, 0, 0};
    copy->clientRect = win::RECT{0, 0, 0, 0};
    copy->executed = 0;
    return copy;
}

int CSTKRibbonControl::EffectiveStyle(int defaultStyle) const {
    if (customStyle != -1)
        return customStyle;
    if (style != 0)
        return style;
    if (sizeState != 0)
        return sizeState;
    return defaultStyle;
}

win::SIZE CSTKRibbonControl::Measure(const STKRibbonMetrics& metrics, int styleToMeasure) const {
    const int h = metrics.controlHeight;
    const int text = metrics.TextWidth(caption);
    if (type == stkRibbonGallery) {
        if (styleToMeasure == kRibbonSizeLarge)
            return win::SIZE{std::max(42, text + 8), 3 * h};
        const int inline_ = galleryWidth > 0 ? galleryWidth : std::min(itemCount, 3) * itemWidth + 4;
        return win::SIZE{std::max(inline_, 8), 3 * h};
    }
    if (type == stkRibbonComboBox || type == stkRibbonEdit)
        return win::SIZE{width, h};
    if (type == stkRibbonLabel)
        return win::SIZE{text + 6, h};
    // With a control height of 22, "Paste" (30 pixels) measures 42 by 66 large, 60 by 22 middle
    // and 23 by 22 small.
    switch (styleToMeasure) {
    case kRibbonSizeLarge: return win::SIZE{std::max(42, text + 10), 3 * h};
    case kRibbonSizeMiddle: return win::SIZE{22 + text + 8, h};
    default: return win::SIZE{23, h};
    }
}

}  // namespace VNT
