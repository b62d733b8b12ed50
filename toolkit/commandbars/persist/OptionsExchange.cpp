/*
 * Moves the command bars' options and the keyboard shortcuts between the live objects and a
 * property exchange. Options pass through a separate state: it is filled from the bars, exchanged
 * and range-checked, and copied back only by the apply step. That split lets a caller check other
 * sections before applying anything, while the one-call form does all the steps itself. The
 * exchange's direction decides whether the same code reads or writes, and the stored schema number
 * decides which values are read.
 */
#include "toolkit/commandbars/persist/OptionsExchange.h"

#include "platform/window/Input.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/persist/LayoutLoadState.h"
#include "toolkit/common/persist/PropExchange.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace VNT {

namespace {

using win::BOOL;
using win::FALSE;
using win::TRUE;

// A command list: a section with the count and one "Item%i" per id.
BOOL exchangeCommands(CSTKPropExchange* px, const char* name, std::set<int>& commands) {
    const BOOL loading = px->IsLoading();
    // Returns before GetSection, so an empty list opens no section when defaults are omitted.
    if (!loading && commands.empty() && px->OmitsDefaultValues())
        return TRUE;
    CSTKPropExchangeSection section(px->GetSection(name));
    if (!loading) {
        if (px->PrefersSerialize()) {
            section->WriteCount(static_cast<win::DWORD>(commands.size()));
        } else {
            int count = static_cast<int>(commands.size());
            PX_Int(section.get(), "Count", count, 0);
        }
        int i = 0;
        // The set iterates in rising order, so ids 12 and 5 are written as Item0 = 5 and Item1 =
        // 12.
        for (int id : commands) {
            int value = id;
            PX_Int(section.get(), ("Item" + std::to_string(i++)).c_str(), value, 0);
        }
        return TRUE;
    }
    // The stored list replaces the one the state started with; without this the two would be
    // merged.
    commands.clear();
    // Values are attributes in the XML form, so its count is read as a
    // value rather than bounded by the child elements.
    win::DWORD count = 0;
    if (px->PrefersSerialize()) {
        count = section->ReadCount();
    } else {
        int value = 0;
        PX_Int(section.get(), "Count", value, 0);
        // The sign is tested before the cast, which would turn -1 into 4294967295.
        if (value < 0)
            return FALSE;
        count = static_cast<win::DWORD>(value);
    }
    // Checked before the loop, so a damaged count cannot drive a huge number of reads.
    if (count > static_cast<win::DWORD>(kMaxStoredCommands))
        return FALSE;
    for (win::DWORD i = 0; i < count; ++i) {
        // Declared afresh for each item so that no id carries over from the one before. Repeated
        // ids collapse in the set: 5, 5, 9 leaves two commands.
        int id = 0;
        PX_Int(section.get(), ("Item" + std::to_string(i)).c_str(), id, 0);
        commands.insert(id);
    }
    return TRUE;
}

// Turns the exchange's default switches off for its lifetime.
class AllValues {
public:
    explicit AllValues(CSTKPropExchange* px) : m_px(px) {
        px->UseDefaultOnLoad(FALSE);
        px->UseDefaultOnSave(FALSE);
    }
    // Sets both switches to TRUE whatever they were before, so an exchange that came in with one
    // of them off leaves with it on.
    ~AllValues() {
        m_px->UseDefaultOnLoad(TRUE);
        m_px->UseDefaultOnSave(TRUE);
    }
    AllValues(const AllValues&) = delete;
    AllValues& operator=(const AllValues&) = delete;

private:
    CSTKPropExchange* m_px;
};

}  // namespace

// Call this before a load as well as before a save: fields the exchange does not read keep what is
// put here, and the apply step writes them back.
void STKGetOptionsState(CSTKCommandBars* commandBars, STKCommandBarsOptionsState& state) {
    state.options = commandBars->GetOptions();
    if (CSTKPaintManager* paint = commandBars->GetPaintManager()) {
        const BOOL* current = paint->GetIconOptions();
        for (int i = 0; i < 3; ++i)
            state.icons[i] = current[i];
    }
}

// On FALSE the state may already hold some of the values read, so the caller has to discard it.
BOOL STKExchangeOptionsState(CSTKPropExchange* px, STKCommandBarsOptionsState& state, BOOL userOptionsOnly) {
    const AllValues allValues(px);
    const BOOL loading = px->IsLoading();
    CSTKCommandBars::Options& options = state.options;
    int schema = kSTKDefaultSchema;
    PX_Int(px, "Schema", schema, kSTKDefaultSchema);
    // Saving takes the current schema for the tests below; loading keeps the number read, so an
    // older layout is not asked for values it lacks.
    if (!loading)
        schema = kSTKDefaultSchema;
    PX_Bool(px, "AlwaysShowFullMenus", options.bAlwaysShowFullMenus, TRUE);
    PX_Bool(px, "ShowFullAfterDelay", options.bShowFullAfterDelay, TRUE);
    PX_Bool(px, "ToolBarScreenTips", options.bToolBarScreenTips, TRUE);
    PX_Bool(px, "ToolBarAccelTips", options.bToolBarAccelTips, FALSE);
    PX_Bool(px, "LargeIcons", options.bLargeIcons, FALSE);
    // A bad command list is remembered rather than returned at once, and the remaining values are
    // still exchanged.
    BOOL ok = TRUE;
    if (schema > 7 && !exchangeCommands(px, "UsedCommands", options.usedCommands))
        ok = FALSE;
    // With schema 7 and user options only, the animation is read although the used commands above
    // are not.
    if (schema > 7 || userOptionsOnly)
        PX_Int(px, "Animation", options.animation, 0);
    if (!userOptionsOnly) {
        PX_Bool(px, "SyncFloatingBars", options.bSyncFloatingBars, TRUE);
        PX_Bool(px, "ShowExpandButtonAlways", options.bShowExpandButtonAlways, TRUE);
        PX_Size(px, "IconsSize", options.szIcons, win::SIZE{0, 0});
        PX_Size(px, "LargeIconsSize", options.szLargeIcons, win::SIZE{0, 0});
        if (!exchangeCommands(px, "HiddenCommands", options.hiddenCommands))
            ok = FALSE;
        PX_Bool(px, "IconsWithShadow", state.icons[2], FALSE);
        PX_Bool(px, "UseDisabledIcons", state.icons[1], TRUE);
        PX_Bool(px, "UseFadedIcons", state.icons[0], TRUE);
        if (schema > 7) {
            PX_Bool(px, "SyncFloatingBars", options.bSyncFloatingBars, TRUE);
            PX_Bool(px, "ShowExpandButtonAlways", options.bShowExpandButtonAlways, TRUE);
            PX_Bool(px, "DblClickFloat", options.bDblClickFloat, FALSE);
            PX_Bool(px, "ShowTextBelowIcons", options.bShowTextBelowIcons, FALSE);
            PX_Bool(px, "AltDragCustomization", options.bAltDragCustomization, TRUE);
            PX_Bool(px, "AutoHideUnusedPopups", options.bAutoHideUnusedPopups, TRUE);
            PX_Size(px, "PopupIconsSize", options.szPopupIcons, win::SIZE{0, 0});
        }
        if (schema > 8) {
            PX_Int(px, "KeyboardCuesUse", options.keyboardCuesUse, 1);
            PX_Int(px, "KeyboardCuesShow", options.keyboardCuesShow, 0);
        }
    }
    if (!loading)
        return TRUE;
    // Both sides of each size must lie in 0 to 256, so 256 passes and 257 fails. Fields that were
    // not read are tested too, with the values the caller supplied.
    const bool sizes = STKSizeInRange(options.szIcons, kMaxStoredIconExtent) &&
                       STKSizeInRange(options.szLargeIcons, kMaxStoredIconExtent) &&
                       STKSizeInRange(options.szPopupIcons, kMaxStoredIconExtent);
    return ok && sizes && STKInRange(options.animation, 0, 5) && STKInRange(options.keyboardCuesUse, 0, 7) &&
                   STKInRange(options.keyboardCuesShow, 0, 2)
               ? TRUE
               : FALSE;
}

void STKApplyOptionsState(CSTKCommandBars* commandBars, const STKCommandBarsOptionsState& state, BOOL userOptionsOnly) {
    // Replaces the whole options object, so a change made to it after the state was taken is
    // overwritten.
    commandBars->GetOptions() = state.options;
    // The cue mode read takes effect at once: the cues show or hide by it.
    if (!userOptionsOnly)
        commandBars->GetOptions().ShowKeyboardCues(state.options.keyboardCuesShow);
    if (CSTKPaintManager* paint = commandBars->GetPaintManager(); paint && !userOptionsOnly) {
        // Writes through the pointer into the paint manager's own flags: faded, disabled and
        // shadow icons, in index order 0, 1, 2.
        BOOL* current = paint->GetIconOptions();
        for (int i = 0; i < 3; ++i)
            current[i] = state.icons[i];
    }
}

BOOL STKExchangeCommandBarsOptions(CSTKPropExchange* px, CSTKCommandBars* commandBars, BOOL userOptionsOnly) {
    // Works on a local state, so a failed load is dropped without touching the bars.
    STKCommandBarsOptionsState state;
    STKGetOptionsState(commandBars, state);
    if (!STKExchangeOptionsState(px, state, userOptionsOnly))
        return FALSE;
    if (px->IsLoading())
        STKApplyOptionsState(commandBars, state, userOptionsOnly);
    return TRUE;
}

BOOL STKExchangeShortcuts(CSTKPropExchange* px, CSTKShortcutManager* shortcuts) {
    if (!shortcuts)
        return FALSE;
    std::vector<win::ACCEL> records;
    if (!px->IsLoading())
        if (win::HACCEL table = shortcuts->GetAcceleratorTable()) {
            // The first call, with a null buffer, only returns the number of entries; the second
            // copies them. Without a table the list stays empty and is exchanged as such.
            records.resize(static_cast<std::size_t>(win::CopyAcceleratorTable(table, nullptr, 0)));
            if (!records.empty())
                win::CopyAcceleratorTable(table, records.data(), static_cast<int>(records.size()));
        }
    if (!STKExchangeAccelerators(px, records))
        return FALSE;
    if (!px->IsLoading())
        return TRUE;
    // Reached only when loading, after the whole list has been read; an empty list is passed as
    // null with a count of 0.
    return shortcuts->SetAccelerators(records.empty() ? nullptr : records.data(), static_cast<int>(records.size()));
}

}  // namespace VNT
