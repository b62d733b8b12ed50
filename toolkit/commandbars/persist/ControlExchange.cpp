/*
 * Moves controls between memory and a saved layout, with the same code for both directions: each
 * PX_ call writes the local value when saving and replaces it when loading. STKExchangeControls
 * walks a list, makes or names each object, and hands it to STKExchangeControl for the common
 * keys, which ends in exchangeClassKeys for the keys of its class. The keys follow one another in
 * a fixed order gated by schema, so neither the order nor a gate can change without breaking
 * stored data. Loaded values pass range checks before they are set, and FALSE travels up through
 * the nested lists. The load state carries the remaining control budget and the bar ids that
 * popups still wait for.
 */
#include "toolkit/commandbars/persist/ControlExchange.h"

#include "platform/mfc/base/CException.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/ComboBoxList.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/ControlColor.h"
#include "toolkit/commandbars/controls/ControlCustom.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/persist/CommandBarsExchange.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconSet.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

namespace {

using win::BOOL;
using win::CString;
using win::FALSE;
using win::TRUE;

// The saved fields of a control that have no plain accessor: reached
// through member pointers named via a derived class.
struct ControlFields : CSTKControl {
    // The language lets a derived class name a protected member only through itself, yet the
    // resulting pointer has the base's type. It can therefore be applied to any CSTKControl
    // without a cast, as in control->*ControlFields::iconId(), and no ControlFields object is ever
    // made here.
    static int CSTKControl::*iconId() { return &ControlFields::m_nIconId; }
    static int CSTKControl::*helpId() { return &ControlFields::m_nHelpId; }
    static int CSTKControl::*customIconId() { return &ControlFields::m_nCustomIconId; }
    static int CSTKControl::*style() { return &ControlFields::m_buttonStyle; }
    static int CSTKControl::*customStyle() { return &ControlFields::m_buttonCustomStyle; }
    static CString CSTKControl::*caption() { return &ControlFields::m_strCaption; }
    static CString CSTKControl::*shortcut() { return &ControlFields::m_strShortcutText; }
    static CString CSTKControl::*tooltip() { return &ControlFields::m_strTooltipText; }
    static CString CSTKControl::*description() { return &ControlFields::m_strDescriptionText; }
    static CString CSTKControl::*category() { return &ControlFields::m_strCategory; }
    static CString CSTKControl::*keyboardTip() { return &ControlFields::m_strKeyboardTip; }
    static std::map<win::UINT, int> CSTKControl::*assigned() { return &ControlFields::m_mapDocTemplatesAssigned; }
    static std::map<win::UINT, int> CSTKControl::*excluded() { return &ControlFields::m_mapDocTemplatesExcluded; }
};

// The largest stored width, height, border or margin that a load accepts.
constexpr int kMaxControlExtent = 10000;
// Dialog-control ids are 16-bit.
constexpr int kMaxControlId = 0xFFFF;
// Bounds a template map blob to 4 + 1024 * 8 = 8196 bytes.
constexpr std::size_t kMaxTemplateIds = 1024;

// The type the control's class stands for; popups take their three kinds.
bool typeFitsClass(const CSTKControl* control, int type) {
    // Combo boxes and galleries can pass the popup cast as well, so they are ruled out here and go
    // by the exact comparison below instead of the popup range.
    if (dynamic_cast<const CSTKControlPopup*>(control) && !dynamic_cast<const CSTKControlComboBox*>(control) &&
        !dynamic_cast<const CSTKControlGallery*>(control))
        return STKInRange(type, stkControlPopup, stkControlSplitButtonPopup);
    // A default-made object of the same class tells which type the class starts with. If no object
    // can be made, or it is no control, blank is null and the type does not fit.
    win::CObject* fresh = control->GetRuntimeClass()->CreateObject();
    const auto* blank = dynamic_cast<const CSTKControl*>(fresh);
    const bool fits = blank && blank->GetType() == type;
    delete fresh;
    return fits;
}

// A map of document-template ids as a blob: the entry count, then each id
// and its value, all little-endian 32-bit words.
BOOL exchangeTemplateMap(CSTKPropExchange* px, const char* name, std::map<win::UINT, int>& map) {
    // Saving builds the whole blob in memory first. The buffer then points into the vector, so it
    // must not be freed on this path.
    if (!px->IsLoading()) {
        // With a format that writes defaults, an empty map is still stored, as four zero bytes,
        // and the load accepts that as zero entries.
        if (map.empty() && px->OmitsDefaultValues())
            return TRUE;
        std::vector<win::BYTE> bytes;
        // Lowest byte first, whatever the machine's own order: 0x12345678 is stored as 78 56 34
        // 12.
        auto put = [&bytes](std::uint32_t word) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<win::BYTE>(word >> (8 * i)));
        };
        put(static_cast<std::uint32_t>(map.size()));
        for (const auto& entry : map) {
            put(entry.first);
            put(static_cast<std::uint32_t>(entry.second));
        }
        win::BYTE* buffer = bytes.data();
        auto count = static_cast<win::DWORD>(bytes.size());
        return PX_Blob(px, name, buffer, count);
    }
    win::BYTE* buffer = nullptr;
    win::DWORD count = 0;
    // The map is the control's own member, so it is emptied before anything is read. A missing
    // blob is no error and leaves it empty.
    map.clear();
    if (!PX_Blob(px, name, buffer, count) || !buffer)
        return TRUE;
    auto word = [buffer](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(buffer[at + static_cast<std::size_t>(i)]) << (8 * i);
        return value;
    };
    BOOL ok = count >= 4 ? TRUE : FALSE;
    if (ok) {
        const std::uint32_t entries = word(0);
        // The size must match exactly. Two entries need 4 + 2 * 8 = 20 bytes, with the ids at
        // offsets 4 and 12 and their values at 8 and 16. The entry limit is tested first, and both
        // tests come before the loop reads past the count word. An id stored twice keeps its last
        // value.
        ok = entries <= kMaxTemplateIds && count == 4 + std::size_t(entries) * 8 ? TRUE : FALSE;
        for (std::uint32_t i = 0; ok && i < entries; ++i)
            map[word(4 + std::size_t(i) * 8)] = static_cast<int>(word(8 + std::size_t(i) * 8));
    }
    // The loaded buffer belongs to this function. Damaged blobs come through here too, so there is
    // one release for every outcome once a buffer was received.
    std::free(buffer);
    return ok;
}

// A custom icon travels with its control: the image manager's icons of
// that id in the section "CustomIcon". Only ids the manager hands out for
// user-made icons are read into it; any other id's icons are read and let
// go, so a file never replaces a command's own icons. A custom icon whose
// image is damaged or missing is left out (the control shows its
// command's icon) and the layout log says so; an archive, which cannot
// step over a damaged record, fails.
void exchangeCustomIcon(CSTKPropExchange* px, int& id) {
    // Opened before the direction is known to matter: the section is read even for an icon that
    // will be dropped, so the exchange moves past it.
    CSTKPropExchangeSection section(px->GetSection("CustomIcon"));
    CSTKImageManager& images = CSTKImageManager::Instance();
    const auto icon = static_cast<win::UINT>(id);
    if (!px->IsLoading()) {
        images.DoPropExchange(icon, section.get());
        return;
    }
    const bool own = icon > CSTKImageManager::kCustomIdBase;
    // Receives the icons of ids outside the custom range. It dies with this call, and those icons
    // go with it.
    CSTKImageManager scratch;
    CSTKImageManager& into = own ? images : scratch;
    try {
        into.DoPropExchange(icon, section.get());
    } catch (win::CException* e) {
        // Only the XML form can go on after a bad image, because its next key is found by name.
        // For the rest the exception passes on to the caller undeleted.
        if (!dynamic_cast<CSTKPropExchangeXMLNode*>(px))
            throw;
        e->Delete();
    }
    // The id itself is kept here: the control goes on using the icon the manager already has under
    // that number, if there is one.
    if (!own)
        return;
    // One non-empty image among the set's sizes is enough. A missing set leaves this false, the
    // same as a set of empty images.
    bool drawable = false;
    if (const CSTKImageManagerIconSet* set = images.GetIconSet(icon))
        for (const auto& entry : set->GetIcons())
            drawable = drawable || !entry.second->GetIcon().IsEmpty();
    if (drawable)
        return;
    // Whatever was partly read is removed from the shared manager. The id is passed by reference,
    // so the zero below reaches the caller, which then sets the control's custom icon to none.
    images.RemoveIcon(icon);
    STKLogLayoutLine("layout: the image of custom icon " + std::to_string(id) +
                     " could not be read; its button shows its command's icon");
    id = 0;
}

// The combo box's keys and its list's items. Stored lists are bounded:
// more items than a list may hold, or an item text that is too long, fail
// the load of the control rather than grow without end.
BOOL exchangeComboBox(CSTKPropExchange* px, CSTKControlComboBox* combo, int schema) {
    // Every local starts with the combo box's present value. A key that the stored schema does not
    // have yet is skipped by its gate, so on loading the setters hand that value back unchanged.
    const BOOL loading = px->IsLoading();
    int barId = 0;
    PX_Int(px, "CommandBarId", barId, 0);
    BOOL dropDown = combo->GetDropDown();
    int width = combo->GetWidth();
    int comboStyle = combo->GetComboStyle();
    PX_Bool(px, "DropDown", dropDown, TRUE);
    PX_Int(px, "Width", width, 0);
    PX_Int(px, "ComboStyle", comboStyle, 0);
    CString hint = combo->GetEditHint();
    int shellFlags = static_cast<int>(combo->GetShellAutoCompleteFlags());
    BOOL autoComplete = combo->GetAutoComplete();
    int editIcon = combo->GetEditIconId();
    int dropDownCount = combo->GetDropDownItemCount();
    if (schema > 8) {
        PX_String(px, "EditHint", hint, "");
        PX_Int(px, "ShellAutoCompleteFlags", shellFlags, 0);
        PX_Bool(px, "AutoComplete", autoComplete, FALSE);
        PX_Int(px, "EditIconId", editIcon, 0);
        PX_Int(px, "DropDownItemCount", dropDownCount, 12);
    }
    int editStyle = static_cast<int>(combo->GetEditStyle());
    if (schema > 16)
        PX_Int(px, "EditStyle", editStyle, 0);
    CSTKControlComboBoxList* list = combo->GetList();
    // A combo box without a list exchanges -1, the key's default, and the loaded value is dropped
    // further down.
    int listIcon = list ? list->GetListIconId() : -1;
    if (schema > 23)
        PX_Int(px, "ListIconId", listIcon, -1);
    // Loaded texts are gathered here and reach the combo box only after every item and every
    // setting has passed its check.
    std::vector<CString> items;
    {
        CSTKPropExchangeSection section(px->GetSection("Items"));
        if (!section.get())
            return FALSE;
        // A load starts from zero, so a section without a count reads as an empty list.
        int count = loading ? 0 : combo->GetCount();
        PX_Int(section.get(), "Count", count, 0);
        if (loading && !STKInRange(count, 0, kComboMaxStoredItems))
            return FALSE;
        for (int i = 0; i < count; ++i) {
            CString text = loading ? CString() : combo->GetItemText(i);
            const std::string name = "Item" + std::to_string(i);
            // Every item is written, empty ones too: a stored count with
            // fewer items than it names is damaged, and no more items are
            // made than the data holds.
            if (!PX_StringNoDefault(section.get(), name.c_str(), text) && loading)
                return FALSE;
            if (loading && text.GetLength() > kComboMaxTextLength)
                return FALSE;
            if (loading)
                items.push_back(text);
        }
    }
    if (!loading)
        return TRUE;
    // These checks come before the first setter, so a FALSE from here leaves the class settings
    // and the old items as they were. A drop-down count of zero is refused as well.
    if (!STKInRange(width, 0, kMaxControlExtent) || !STKInRange(dropDownCount, 1, kComboMaxStoredItems) ||
        hint.GetLength() > kComboMaxTextLength)
        return FALSE;
    combo->SetWidth(width);
    combo->SetComboStyle(comboStyle);
    combo->SetDropDown(dropDown);
    // Two separate settings: the flag word goes through SetAutoComplete, the on/off switch through
    // SetAutoCompleteOn.
    combo->SetAutoComplete(static_cast<win::DWORD>(shellFlags));
    combo->SetAutoCompleteOn(autoComplete);
    combo->SetEditIconId(editIcon);
    combo->SetDropDownItemCount(dropDownCount);
    combo->SetEditStyle(static_cast<win::DWORD>(editStyle));
    combo->SetEditHint(hint);
    if (list)
        list->SetListIconId(listIcon);
    // A layout without stored items keeps the items the program gave.
    if (!items.empty()) {
        combo->ResetContent();
        for (const CString& text : items)
            combo->AddString(text);
    }
    return TRUE;
}

// The gallery's settings after its popup keys.
BOOL exchangeGallery(CSTKPropExchange* px, CSTKControlGallery* gallery, int schema) {
    // Runs for a popup that is also a gallery, after exchangeClassKeys has dealt with its bar id.
    // There is no loading test, so the margin check and the setters run in both directions.
    BOOL labels = gallery->GetShowLabels();
    BOOL borders = gallery->GetShowBorders();
    BOOL scrollBar = gallery->GetShowScrollBar();
    win::RECT margin = gallery->GetMargin();
    PX_Bool(px, "ShowLabels", labels, TRUE);
    PX_Bool(px, "ShowBorders", borders, TRUE);
    PX_Bool(px, "ShowScrollBar", scrollBar, TRUE);
    PX_Rect(px, "GalleryMargin", margin, win::RECT{0, 0, 0, 0});
    // Data of schema 23 or older has no such key, and the gallery then keeps its present value.
    int resizable = gallery->GetResizable();
    if (schema > 23)
        PX_Int(px, "Resizable", resizable, 0);
    // A margin wider than a control can be is not taken.
    if (!STKInRange(margin.left, 0, kMaxControlExtent) || !STKInRange(margin.top, 0, kMaxControlExtent) ||
        !STKInRange(margin.right, 0, kMaxControlExtent) || !STKInRange(margin.bottom, 0, kMaxControlExtent))
        return FALSE;
    gallery->ShowLabels(labels);
    gallery->ShowBorders(borders);
    gallery->ShowScrollBar(scrollBar);
    gallery->SetMargin(margin);
    gallery->SetResizable(resizable);
    return TRUE;
}

// Picks the branch by the object's real class. The first matching cast wins, so the special
// classes have to be tested before the general ones: combo box before popup, gallery inside popup,
// and plain button last. The "Style" keys here serve schemas below 18 only. From 18 on the style
// is a common key, so schema 17 reads it here and schema 18 reads it in STKExchangeControl.
BOOL exchangeClassKeys(CSTKPropExchange* px, CSTKControl* control, int schema, STKLayoutLoadState* state) {
    const BOOL loading = px->IsLoading();
    if (auto* combo = dynamic_cast<CSTKControlComboBox*>(control))
        return exchangeComboBox(px, combo, schema);
    if (auto* colorButton = dynamic_cast<CSTKControlButtonColor*>(control)) {
        // The colour travels as a signed int, so the default of -1 becomes 0xFFFFFFFF when it is
        // cast back.
        int color = static_cast<int>(colorButton->GetColor());
        if (schema > 21)
            PX_Int(px, "Color", color, -1);
        if (loading)
            colorButton->SetColor(static_cast<win::COLORREF>(color));
        return TRUE;
    }
    if (auto* popup = dynamic_cast<CSTKControlPopup*>(control)) {
        int barId = popup->GetCommandBar() ? popup->GetCommandBar()->GetBarID() : 0;
        PX_Int(px, "CommandBarId", barId, 0);
        // The bar may not be loaded yet, so only its number is noted. The key is the bare popup
        // pointer, which means the popup has to live until the ids are resolved. Zero stands for
        // no bar and leaves no entry.
        if (loading && barId != 0 && state)
            state->pendingBarIds[popup] = barId;
        // Both ends matter: schemas up to 4 have no style for popups, and 18 and later have
        // already read it with the common keys.
        if (schema > 4 && schema < 18) {
            int style = control->*ControlFields::style();
            PX_Int(px, "Style", style, 0);
            if (loading)
                control->SetStyle(style);
        }
        if (auto* gallery = dynamic_cast<CSTKControlGallery*>(control))
            return exchangeGallery(px, gallery, schema);
        return TRUE;
    }
    if (auto* edit = dynamic_cast<CSTKControlEdit*>(control)) {
        int width = control->GetWidth();
        if (schema > 5) {
            BOOL hasLabel = FALSE;
            PX_Bool(px, "HasLabel", hasLabel, FALSE);
            PX_Int(px, "Width", width, 0);
        }
        BOOL readOnly = edit->GetReadOnly();
        if (schema > 7)
            PX_Bool(px, "ReadOnly", readOnly, FALSE);
        CString hint = edit->GetEditHint();
        int autoComplete = static_cast<int>(edit->GetShellAutoCompleteFlags());
        if (schema > 8) {
            PX_String(px, "EditHint", hint, "");
            PX_Int(px, "ShellAutoCompleteFlags", autoComplete, 0);
        }
        if (schema > 16) {
            int editStyle = 0;
            PX_Int(px, "EditStyle", editStyle, 0);
        }
        BOOL spin = edit->HasSpinButtons();
        if (schema > 18)
            PX_Bool(px, "ShowSpinButtons", spin, FALSE);
        if (loading) {
            // The only value of an edit that can fail the load. It is tested before the setters,
            // so none of them runs when it is refused.
            if (!STKInRange(width, 0, kMaxControlExtent))
                return FALSE;
            control->SetWidth(width);
            edit->ShowSpinButtons(spin);
            edit->SetReadOnly(readOnly);
            edit->SetEditHint(hint);
            edit->EnableShellAutoComplete(static_cast<win::DWORD>(autoComplete));
        }
        return TRUE;
    }
    if (auto* selector = dynamic_cast<CSTKControlSelector*>(control)) {
        win::SIZE count = selector->GetItemsCount();
        win::SIZE most = selector->GetItemsMax();
        win::SIZE item = selector->GetItemSize();
        PX_Size(px, "ItemsCount", count, win::SIZE{0, 0});
        PX_Size(px, "ItemsMax", most, win::SIZE{0, 0});
        PX_Size(px, "ItemSize", item, win::SIZE{0, 0});
        if (loading) {
            // Three pairs, each with its own limit: the two counts share the selector's maximum,
            // while the item size is held to the stored icon extent.
            if (!STKSizeInRange(count, CSTKControlSelector::kMaxItems) ||
                !STKSizeInRange(most, CSTKControlSelector::kMaxItems) || !STKSizeInRange(item, kMaxStoredIconExtent))
                return FALSE;
            selector->SetItems(count, most, item);
        }
        return TRUE;
    }
    if (auto* custom = dynamic_cast<CSTKControlCustom*>(control)) {
        int style = control->*ControlFields::style();
        if (schema < 18)
            PX_Int(px, "Style", style, 0);
        // This call puts the loaded values straight into the control, so unlike the other classes
        // its checks follow afterwards and read the values back through the getters. On FALSE the
        // control already holds the refused values.
        custom->ExchangeCustomProps(px);
        if (loading) {
            const win::RECT& b = custom->GetBorders();
            if (!STKInRange(b.left, 0, kMaxControlExtent) || !STKInRange(b.top, 0, kMaxControlExtent) ||
                !STKInRange(b.right, 0, kMaxControlExtent) || !STKInRange(b.bottom, 0, kMaxControlExtent) ||
                !STKSizeInRange(custom->GetControlSize(), kMaxControlExtent) ||
                !STKInRange(custom->GetVerticalOptions(), stkVerticalHide, stkVerticalButton) ||
                !STKInRange(custom->GetControlId(), 0, kMaxControlId))
                return FALSE;
            if (schema < 18)
                control->SetStyle(style);
        }
        return TRUE;
    }
    // Reached only by buttons that none of the branches above took.
    if (dynamic_cast<CSTKControlButton*>(control) && schema < 18) {
        int style = control->*ControlFields::style();
        PX_Int(px, "Style", style, 0);
        if (loading)
            control->SetStyle(style);
    }
    return TRUE;
}

}  // namespace

// Copies every value into a local, exchanges the locals, and sets them on the control only when
// loading. Keys missing from the data take the default given in the PX_ call, while keys closed
// off by a schema gate keep the value the control had. The two template maps are the exception:
// they are exchanged directly in the control's members.
BOOL STKExchangeControl(CSTKPropExchange* px, CSTKControl* control, STKLayoutLoadState* state) {
    const BOOL loading = px->IsLoading();
    // Saving uses the default schema, not one held by the exchange, so the gates below open
    // according to that constant.
    const int schema = loading ? px->GetSchema() : kSTKDefaultSchema;

    int type = control->GetType();
    int id = control->GetID();
    int iconId = control->*ControlFields::iconId();
    BOOL beginGroup = control->GetBeginGroup();
    // Just the low 32 bits of the tag are stored.
    int tag = static_cast<int>(control->m_nTag);
    int flags = static_cast<int>(control->GetFlags());
    int hideFlags = static_cast<int>(control->GetHideFlags());
    CString caption = control->*ControlFields::caption();
    CString shortcut = control->*ControlFields::shortcut();
    CString tooltip = control->*ControlFields::tooltip();
    CString description = control->*ControlFields::description();
    CString parameter = control->GetParameter();
    int customIconId = control->*ControlFields::customIconId();
    CString customCaption = control->GetCustomCaption();
    CString category = control->*ControlFields::category();
    BOOL defaultItem = control->IsItemDefault();
    BOOL closeSubMenu = control->GetCloseSubMenuOnClick();
    int customStyle = control->*ControlFields::customStyle();
    int helpId = control->*ControlFields::helpId();
    int style = control->*ControlFields::style();
    int width = control->GetWidth();
    int height = control->GetHeight();
    int pressInterval = control->GetExecuteOnPressInterval();
    CString shortcutAuto = control->GetShortcutTextAuto();
    CString keyboardTip = control->*ControlFields::keyboardTip();
    win::SIZE iconSize = control->GetIconSize();

    PX_Int(px, "Type", type, 1);
    PX_Int(px, "Id", id, -1);
    PX_Int(px, "IconId", iconId, 0);
    PX_Bool(px, "BeginGroup", beginGroup, FALSE);
    PX_Int(px, "Tag", tag, 0);
    PX_Int(px, "Flags", flags, 0);
    PX_Int(px, "HideFlags", hideFlags, 0);
    PX_String(px, "Caption", caption, "");
    PX_String(px, "ShortcutText", shortcut, "");
    PX_String(px, "TooltipText", tooltip, "");
    PX_String(px, "DescriptionText", description, "");
    PX_String(px, "Parameter", parameter, "");
    PX_Int(px, "CustomIconId", customIconId, 0);
    PX_String(px, "CustomCaption", customCaption, "");
    if (schema > 1)
        PX_String(px, "Category", category, "");
    // Has to follow the "CustomIconId" key, because the id decides whether there is an icon
    // section at all. On loading the call may set customIconId to 0, and this happens before the
    // value is given to the control.
    if (customIconId > 0)
        exchangeCustomIcon(px, customIconId);
    if (schema > 3) {
        if (!exchangeTemplateMap(px, "DocTemplatesExcluded", control->*ControlFields::excluded()) ||
            !exchangeTemplateMap(px, "DocTemplatesAssigned", control->*ControlFields::assigned()))
            return FALSE;
        PX_Bool(px, "DefaultItem", defaultItem, FALSE);
    }
    if (schema > 6)
        PX_Bool(px, "CloseSubMenuOnClick", closeSubMenu, TRUE);
    if (schema > 7) {
        PX_Int(px, "CustomStyle", customStyle, -1);
        // In schemas 8 to 17 a stored 0 is taken as "no custom style", which is -1 now. A 0 from
        // schema 12 becomes -1, while a 0 from schema 18 stays a real style of 0.
        if (loading && schema < 18 && customStyle == 0)
            customStyle = -1;
    }
    if (schema > 16)
        PX_Int(px, "HelpId", helpId, 0);
    if (schema > 17)
        PX_Int(px, "Style", style, 0);
    if (schema > 18) {
        PX_Int(px, "Width", width, 0);
        PX_Int(px, "Height", height, 0);
        PX_Int(px, "ExecuteOnPressInterval", pressInterval, 0);
    }
    if (schema > 22)
        PX_String(px, "ShortcutTextAuto", shortcutAuto, "");
    if (schema > 23)
        PX_String(px, "KeyboardTip", keyboardTip, "");
    if (schema > 25)
        PX_Size(px, "IconSize", iconSize, win::SIZE{0, 0});

    if (loading) {
        // The whole group is tested before the first setter below. The press interval may run from
        // 0 to 60000, the style from 0 to 5, and the custom style may also be -1.
        if (!typeFitsClass(control, type) || !STKInRange(width, 0, kMaxControlExtent) ||
            !STKInRange(height, 0, kMaxControlExtent) || !STKInRange(pressInterval, 0, 60000) ||
            !STKSizeInRange(iconSize, kMaxStoredIconExtent) || !STKInRange(style, 0, 5) ||
            !STKInRange(customStyle, -1, 5))
            return FALSE;
        control->SetType(type);
        control->SetID(id);
        // The action is looked up by the id just loaded, so this comes after SetID. It comes
        // before the remaining setters so that the stored values are the last ones written.
        CSTKCommandBars* bars = control->GetCommandBars();
        if (bars && bars->GetActions())
            if (CSTKControlAction* action = bars->GetActions()->FindAction(id))
                control->SetAction(action);
        control->SetIconId(iconId);
        control->SetBeginGroup(beginGroup);
        // The step through unsigned stops sign extension where pointers have 64 bits: a stored -1
        // becomes 0xFFFFFFFF, not sixteen F digits.
        control->m_nTag = static_cast<win::UINT_PTR>(static_cast<unsigned>(tag));
        control->SetFlags(static_cast<win::DWORD>(flags));
        control->SetHideFlags(static_cast<win::DWORD>(hideFlags));
        control->*ControlFields::caption() = caption;
        control->SetShortcutText(shortcut);
        control->SetTooltip(tooltip);
        control->SetDescription(description);
        control->SetParameter(parameter);
        control->SetCustomIcon(customIconId);
        control->SetCustomCaption(customCaption);
        control->SetCategory(category);
        control->SetItemDefault(defaultItem);
        control->SetCloseSubMenuOnClick(closeSubMenu);
        control->SetCustomStyle(customStyle);
        control->SetHelpId(helpId);
        control->SetStyle(style);
        control->SetWidth(width);
        control->SetHeight(height);
        control->SetExecuteOnPressInterval(pressInterval);
        control->SetShortcutTextAuto(shortcutAuto);
        control->SetKeyboardTip(keyboardTip);
        control->SetIconSize(iconSize);
    }
    // Runs last, so a width read for an edit or a combo box replaces the common one set above. A
    // FALSE from here leaves a control whose common values are already loaded.
    return exchangeClassKeys(px, control, schema, state);
}

// Calls itself for the original copy and for the list that is read and dropped, each time with
// depth + 1. Loading needs a state: without one, the first item fails the load because there is no
// budget to draw on.
BOOL STKExchangeControls(CSTKPropExchange* px, CSTKControls* controls, const STK_COMMANDBARS_EXCHANGE_OPTIONS& options,
                         STKLayoutLoadState* state, int depth) {
    const BOOL loading = px->IsLoading();
    const int schema = loading ? px->GetSchema() : kSTKDefaultSchema;
    std::unique_ptr<CSTKPropExchangeEnumerator> items(px->GetEnumerator("Control"));
    if (!loading) {
        // The enumerator wants the number of items in advance, so the controls are counted with
        // the same test that the writing loop applies. Of five controls with two not to be saved,
        // the count is 3 and GetNext is called three times.
        int count = 0;
        for (int i = 0; i < controls->GetCount(); ++i)
            if (controls->ShouldSaveControl(controls->GetAt(i)))
                ++count;
        std::uintptr_t position = items->GetPosition(static_cast<win::DWORD>(count));
        for (int i = 0; i < controls->GetCount() && position; ++i) {
            CSTKControl* control = controls->GetAt(i);
            if (!controls->ShouldSaveControl(control))
                continue;
            CSTKPropExchangeSection item(items->GetNext(position));
            win::CObject* object = control;
            // Stores the class of the object, from which a load makes the control again. The
            // control's keys follow in the same item.
            item->ExchangeObjectInstance(object, RUNTIME_CLASS(CSTKControl));
            STKExchangeControl(item.get(), control, state);
        }
    } else {
        controls->RemoveAll();
        std::uintptr_t position = items->GetPosition();
        // Tested before any control is made, so an oversized list costs nothing but its emptied
        // contents.
        if (items->GetCount() > static_cast<win::DWORD>(kMaxStoredControlsPerList))
            return FALSE;
        while (position) {
            CSTKPropExchangeSection item(items->GetNext(position));
            // The budget is shared by all lists loaded with this state, nested ones included. With
            // 2 left, the first two items pass and the third takes it to -1 and fails. Items of an
            // unknown kind are charged too.
            if (!state || --state->controlBudget < 0)
                return FALSE;
            win::CObject* object = nullptr;
            // An item whose class cannot be made is either stepped over, and the rest of the list
            // still loads, or it ends the load when the helper says it cannot be skipped.
            if (!item->ExchangeObjectInstance(object, RUNTIME_CLASS(CSTKControl))) {
                if (!STKSkipUnknownKind(item.get(), "control"))
                    return FALSE;
                continue;
            }
            auto* control = static_cast<CSTKControl*>(object);
            // The control joins the list before its keys are read. When they turn out bad there is
            // nothing to release here, since the list already holds it.
            controls->InsertAt(control, -1);
            if (!STKExchangeControl(item.get(), control, state))
                return FALSE;
        }
        // Once, after the last item, as the items were appended one by one.
        controls->RefreshIndexes();
    }
    if (schema > 2) {
        CSTKControls* original = controls->GetOriginalControls();
        // The option and the present original count only for saving. A load starts from FALSE and
        // goes by what the data says.
        BOOL hasOriginal = !loading && options.bSaveOriginalControls && original ? TRUE : FALSE;
        PX_Bool(px, "OriginalControls", hasOriginal, FALSE);
        if (hasOriginal) {
            if (loading) {
                // Data could nest originals inside originals without end, so the depth bounds the
                // recursion. The outermost list has depth 0.
                if (depth >= kMaxOriginalDepth)
                    return FALSE;
                // The new list is given its command bars and attached to its owner before its
                // items load, so a failure part way leaves nothing here to release.
                original = new CSTKOriginalControls;
                original->SetCommandBars(controls->GetCommandBars());
                controls->SetOriginalControls(original);
            }
            CSTKPropExchangeSection section(px->GetSection("OriginalControls"));
            if (!STKExchangeControls(section.get(), original, options, state, depth + 1))
                return FALSE;
        }
    }
    // Saving passes FALSE every time. Only a load can find the key set, and then the nested list
    // still has to be read to move past it.
    BOOL customized = FALSE;
    PX_Bool(px, "CustomizedControls", customized, FALSE);
    if (loading && customized) {
        // Read and let go: nothing uses this list any more.
        if (depth >= kMaxOriginalDepth)
            return FALSE;
        // (Released even when the archive ends inside the list.)
        const std::unique_ptr<CSTKControls, void (*)(CSTKControls*)> scratch(
            new CSTKControls, [](CSTKControls* list) { list->InternalRelease(); });
        CSTKPropExchangeSection section(px->GetSection("CustomizedControls"));
        // The controls of the dropped list are released with it, so their popups must not enter
        // the caller's pendingBarIds, where their pointers would dangle. A state of its own
        // catches them. The budget alone is copied in and back, so these items count against the
        // same limit as the rest.
        STKLayoutLoadState scratchState;
        scratchState.controlBudget = state ? state->controlBudget : 0;
        const BOOL ok = STKExchangeControls(section.get(), scratch.get(), options, &scratchState, depth + 1);
        if (state)
            state->controlBudget = scratchState.controlBudget;
        if (!ok)
            return FALSE;
    }
    return TRUE;
}

}  // namespace VNT
