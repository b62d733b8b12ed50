/*
 * Maps system colours to colours of GTK style nodes and swaps the whole system table between that
 * themed set and the classic one. followDesktopColors saves the classic table on its first themed
 * call, has themeColors overlay the theme's answers on it, and passes the result to setChanged,
 * which writes just the differences. The saved table and the last theme's colours live in function
 * statics, so switching styles off and on again under the same theme needs no new reading.
 */
#include "platform/uxtheme/DesktopSysColors.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/uxtheme/GtkThemePainter.h"
#include "platform/uxtheme/ThemeParts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win::theme {

namespace {

// Passed to lookColor as the property to read; drawThemeTextEx asks for 3803 as well when it needs
// a text colour.
constexpr int kFill = 3802;
constexpr int kText = 3803;
constexpr int kEdgeHighlight = 3805;
constexpr int kEdgeShadow = 3806;
constexpr int kEdgeDarkShadow = 3807;

// A system colour as a colour of a chain of style nodes under the window.
struct Source {
    int index;
    // Outermost node first, as in "menu" and then "menuitem"; an empty list means the window
    // itself.
    std::vector<std::string> nodes;
    unsigned state;
    int property;
};

// Built once, on the first call. A system colour without a row here keeps its classic value under
// any theme, so a new themed colour needs only a new row.
const std::vector<Source>& sources() {
    static const std::vector<Source> table = {
        {COLOR_SCROLLBAR, {"scrollbar", "contents", "trough"}, stateNormal, kFill},
        {COLOR_ACTIVECAPTION, {"headerbar.titlebar"}, stateNormal, kFill},
        {COLOR_GRADIENTACTIVECAPTION, {"headerbar.titlebar"}, stateNormal, kFill},
        {COLOR_CAPTIONTEXT, {"headerbar.titlebar", "label.title"}, stateNormal, kText},
        {COLOR_INACTIVECAPTION, {"headerbar.titlebar"}, stateInactive, kFill},
        {COLOR_GRADIENTINACTIVECAPTION, {"headerbar.titlebar"}, stateInactive, kFill},
        {COLOR_INACTIVECAPTIONTEXT, {"headerbar.titlebar", "label.title"}, stateInactive, kText},
        {COLOR_MENU, {"menu"}, stateNormal, kFill},
        {COLOR_MENUTEXT, {"menu", "menuitem"}, stateNormal, kText},
        {COLOR_MENUBAR, {"menubar"}, stateNormal, kFill},
        {COLOR_MENUHILIGHT, {"menu", "menuitem"}, stateHot, kFill},
        {COLOR_WINDOW, {"treeview.view"}, stateNormal, kFill},
        {COLOR_WINDOWTEXT, {"treeview.view"}, stateNormal, kText},
        {COLOR_HIGHLIGHT, {"treeview.view"}, stateSelected, kFill},
        {COLOR_HIGHLIGHTTEXT, {"treeview.view"}, stateSelected, kText},
        {COLOR_HOTLIGHT, {"treeview.view"}, stateSelected, kFill},
        {COLOR_BTNFACE, {}, stateNormal, kFill},
        {COLOR_3DLIGHT, {}, stateNormal, kFill},
        {COLOR_ACTIVEBORDER, {}, stateNormal, kFill},
        {COLOR_INACTIVEBORDER, {}, stateNormal, kFill},
        {COLOR_BTNTEXT, {}, stateNormal, kText},
        {COLOR_GRAYTEXT, {"label"}, stateDisabled, kText},
        {COLOR_BTNHIGHLIGHT, {}, stateNormal, kEdgeHighlight},
        {COLOR_BTNSHADOW, {}, stateNormal, kEdgeShadow},
        {COLOR_APPWORKSPACE, {}, stateNormal, kEdgeShadow},
        {COLOR_3DDKSHADOW, {}, stateNormal, kEdgeDarkShadow},
        {COLOR_WINDOWFRAME, {}, stateNormal, kEdgeDarkShadow},
        {COLOR_INFOBK, {"tooltip.background"}, stateNormal, kFill},
        {COLOR_INFOTEXT, {"tooltip.background", "label"}, stateNormal, kText},
    };
    return table;
}

using Colors = std::array<COLORREF, sysColorCount>;

Colors current() {
    // Indexed by the COLOR_ constants, so slot i holds GetSysColor(i).
    Colors colors{};
    for (int i = 0; i < sysColorCount; ++i)
        colors[std::size_t(i)] = GetSysColor(i);
    return colors;
}

// The table the system had before the theme first set its colours.
std::optional<Colors>& classic() {
    // Empty until the first themed call; that also tells followDesktopColors whether there is
    // anything to restore.
    static std::optional<Colors> table;
    return table;
}

Colors themeColors(const Colors& base) {
    // Starting from the base means that a colour lookColor cannot supply falls back to the classic
    // one instead of turning black.
    Colors colors = base;
    for (const Source& source : sources()) {
        PartLook look;
        look.nodes = source.nodes;
        look.state = source.state;
        std::uint32_t color = 0;
        if (lookColor(look, source.property, &color))
            colors[std::size_t(source.index)] = color;
    }
    return colors;
}

void setChanged(const Colors& wanted) {
    const Colors now = current();
    // Two parallel lists, as SetSysColors takes them: if only slots 5 and 8 differ, it is called
    // once with a count of 2. With no difference it is not called at all.
    std::vector<int> indexes;
    std::vector<COLORREF> colors;
    for (int i = 0; i < sysColorCount; ++i)
        if (wanted[std::size_t(i)] != now[std::size_t(i)]) {
            indexes.push_back(i);
            colors.push_back(wanted[std::size_t(i)]);
        }
    if (!indexes.empty())
        SetSysColors(int(indexes.size()), indexes.data(), colors.data());
}

}  // namespace

void followDesktopColors(bool themed) {
    // The colours read for the theme last asked about: reading draws
    // samples, so it happens again only when the theme changes.
    static std::string readFor;
    static Colors read{};
    if (themed) {
        // This must come before the first setChanged(read); afterwards current() would return
        // theme colours and the classic table would be lost.
        if (!classic())
            classic() = current();
        bool dark = false;
        const std::string name = desktopThemeName(&dark) + (dark ? ":dark" : "");
        if (name != readFor) {
            // Based on the classic table, not the current one, so colours that the previous theme
            // set and this one lacks do not linger.
            read = themeColors(*classic());
            readFor = name;
        }
        // Runs even when the theme is unchanged, because the classic table may have been put back
        // since, or a colour set elsewhere.
        setChanged(read);
    } else if (classic()) {
        // Without a saved table the theme has never set the colours, so there is nothing to undo.
        setChanged(*classic());
    }
}

}  // namespace win::theme
