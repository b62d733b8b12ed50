// The controls a ribbon lays out: command buttons, popups, galleries and
// the bar's own special buttons, with the sizes the ribbon gives them.
// Groups and bars hold controls by shared reference, so a popup or a
// nested loop that dispatches messages keeps them alive while it runs.
#pragma once

#include "platform/win/WinBase.h"

#include <functional>
#include <memory>
#include <string>

namespace VNT {

class CSTKControl;
class CSTKRibbonGroup;

// Ids of the bar's own controls and commands.
constexpr int kRibbonIdQuickAccessCustomize = 9603;
constexpr int kRibbonIdTabControl = 9604;
constexpr int kRibbonIdQuickAccessMore = 9611;
constexpr int kRibbonIdShowBelow = 9608;
constexpr int kRibbonIdShowAbove = 9610;
constexpr int kRibbonIdMinimize = 9612;
constexpr int kRibbonIdFirstRecentFile = 57616;
// System commands of the caption buttons.
constexpr int kRibbonScClose = 61536;
constexpr int kRibbonScRestore = 61728;
constexpr int kRibbonScMaximize = 61488;
constexpr int kRibbonScMinimize = 61472;
constexpr int kRibbonScMove = 61458;
constexpr int kRibbonScSizeBase = 61431;

// Control types the layout tells apart.
enum STKRibbonControlType {
    stkRibbonButton = 1,
    stkRibbonPopup = 3,
    stkRibbonComboBox = 5,
    stkRibbonEdit = 6,
    stkRibbonLabel = 8,
    stkRibbonCheckBox = 9,
    stkRibbonGallery = 10,
    stkRibbonRadioButton = 11,
};

// Control flags.
constexpr unsigned kRibbonFlagRightAlign = 0x1;   // tab-row control at the right end
constexpr unsigned kRibbonFlagNoTip = 0x2;        // never gets a keyboard tip
constexpr unsigned kRibbonFlagNoUpdate = 0x8;     // left out of the command update
constexpr unsigned kRibbonFlagLocked = 0x10;      // neither added to nor removed from quick access
constexpr unsigned kRibbonFlagBreakChunk = 0x80;  // starts a chunk in rows mode

// Hide bits; a control shows when none is set.
constexpr unsigned kRibbonHideGeneric = 0x1;
constexpr unsigned kRibbonHideWrap = 0x2;    // no room (overflow, collapsed group)
constexpr unsigned kRibbonHideCustom = 0x4;  // tab row hidden
constexpr unsigned kRibbonHideScroll = 0x8;  // group-scroll button not wanted
constexpr unsigned kRibbonHideQuickAccess = 0x10;
constexpr unsigned kRibbonHideOtherTab = 0x80;  // its group is not on the selected tab

// Size states (and effective styles) of a control.
constexpr int kRibbonSizeFree = 0;
constexpr int kRibbonSizeSmall = 2;
constexpr int kRibbonSizeMiddle = 3;
constexpr int kRibbonSizeLarge = 4;

// The measures the layout works with (the ribbon theme's, or defaults).
struct STKRibbonMetrics {
    int tabHeight = 23;
    int groupCaptionHeight = 17;
    int controlHeight = 22;
    int buttonHeight = 22;
    int frameCaptionHeight = 17;
    // Width of a caption in the ribbon's font; the default counts 6 pixels
    // a character so that layouts are the same on every machine.
    std::function<int(const std::string&)> textWidth;

    int TextWidth(const std::string& text) const;
};

class CSTKRibbonControl {
public:
    CSTKRibbonControl(int id, std::string caption, int type = stkRibbonButton);
    virtual ~CSTKRibbonControl() = default;

    // A copy for another bar (quick access, a popup): no group, no place.
    virtual std::shared_ptr<CSTKRibbonControl> Clone() const;

    int id;
    std::string caption;
    int type;
    unsigned flags = 0;
    unsigned hide = 0;
    bool beginGroup = false;
    bool enabled = true;
    // Checked state (0 unchecked, 1 checked, 2 indeterminate), set by the
    // command update.
    int checked = 0;
    bool temporary = false;
    // Explicit styles: "CustomStyle" (-1 none) and "Style" (0 none).
    int customStyle = -1;
    int style = 0;
    // The ribbon's size state (kRibbonSize*).
    int sizeState = 0;
    // Whether a large icon exists for the control (decides large or middle).
    bool largeIcon = true;
    std::string keyboardTip;
    std::string tooltip;
    // Fixed width of combo boxes and edits.
    int width = 80;
    // Galleries: item width and count; the inline width grows by Expand.
    int itemWidth = 0;
    int itemCount = 0;
    int galleryWidth = 0;

    win::RECT rect{0, 0, 0, 0};
    win::RECT clientRect{0, 0, 0, 0};
    bool rowStart = false;
    CSTKRibbonGroup* group = nullptr;
    // The command-bar control that stands for this one in the bar showing
    // it (the ribbon's window or a popup), none until that bar made it. The
    // bar owns it; its layout follows this control's.
    CSTKControl* barControl = nullptr;
    // Pressed by the user or run by a keyboard tip.
    int executed = 0;

    bool IsVisible() const { return hide == 0; }
    // Visible apart from a lack of room (hide bit 2 ignored).
    bool IsVisibleIgnoringWrap() const { return (hide & ~kRibbonHideWrap) == 0; }
    bool IsGallery() const { return type == stkRibbonGallery; }
    // Custom style, else style, else size state, else the bar's default.
    int EffectiveStyle(int defaultStyle = 0) const;
    // Size for a style, measured with the metrics.
    win::SIZE Measure(const STKRibbonMetrics& metrics, int style) const;
};

using STKRibbonControlPtr = std::shared_ptr<CSTKRibbonControl>;

inline int RectWidth(const win::RECT& r) { return r.right - r.left; }
inline int RectHeight(const win::RECT& r) { return r.bottom - r.top; }
inline bool RectEmpty(const win::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool RectContains(const win::RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
inline bool RectsMeet(const win::RECT& a, const win::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace VNT
