/*
 * Saves and loads the layout of one command bar, using the same PX_ calls in both directions.
 * Values pass through local variables: they start from the bar, are written or overwritten by the
 * exchange, and when loading are set on the bar after the range checks. The common keys come
 * first, then the "Controls" section, then the keys of tool bars, menu bars or popups. The schema
 * number decides which keys a layout has. A FALSE result can leave the bar partly filled, so the
 * caller should not go on using it.
 */
#include "toolkit/commandbars/bars/CommandBarAnimation.h"
#include "toolkit/commandbars/persist/BarExchange.h"

#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/persist/ControlExchange.h"
#include "toolkit/common/persist/PropExchange.h"

#include <string>
#include <vector>

namespace VNT {

namespace {

using win::BOOL;
using win::CString;
using win::FALSE;
using win::TRUE;

// The bar's own icon and button sizes (0,0: taken from elsewhere), reached
// through member pointers named via a derived class.
struct BarFields : CSTKCommandBar {
    // Naming the member through BarFields meets the access rule for protected members. The
    // resulting pointer still belongs to CSTKCommandBar, so it works on any bar and no BarFields
    // object is needed.
    static win::SIZE CSTKCommandBar::*iconSize() { return &BarFields::m_szIcons; }
    static win::SIZE CSTKCommandBar::*buttonSize() { return &BarFields::m_szButtons; }
};

constexpr int kMaxBarExtent = 32767;
// Upper limit for the count read from a layout, checked before the loop so that a damaged number
// cannot start a huge one.
constexpr int kMaxDocumentMenus = 256;
// Menu resource ids (and the ids of torn-off bars) are 16-bit.
constexpr int kMaxMenuId = 0xFFFF;
// The widest border a popup keeps around its controls.
constexpr int kMaxBorder = 256;

// The menu bar's resource and its per-document control sets: the changed
// ones are written (the caller marked them), and on loading each set of an
// id not read before is kept in the fresh bar.
BOOL exchangeMenuBarKeys(CSTKPropExchange* px, CSTKMenuBar* bar, int schema,
                         const STK_COMMANDBARS_EXCHANGE_OPTIONS& options, STKLayoutLoadState* state) {
    int resourceId = static_cast<int>(bar->GetResourceId());
    PX_Int(px, "ResourceId", resourceId, 0);
    CSTKMenuBarMDIMenus* menus = bar->GetMDIMenus();
    if (!px->IsLoading()) {
        // The changed sets are gathered first because the count is written ahead of them and the
        // section names must run without gaps. If only the second and third of three sets changed,
        // they become MDIMenu0 and MDIMenu1, and the "Id" key tells which is which.
        std::vector<CSTKMenuBarMDIMenuInfo*> changed;
        for (const auto& entry : menus->GetMap())
            if (entry.second->IsChanged())
                changed.push_back(entry.second);
        px->WriteCount(static_cast<win::DWORD>(changed.size()));
        for (std::size_t i = 0; i < changed.size(); ++i) {
            CSTKPropExchangeSection section(px->GetSection(("MDIMenu" + std::to_string(i)).c_str()));
            int id = static_cast<int>(changed[i]->GetId());
            PX_Int(section.get(), "Id", id, 0);
            STKExchangeControls(section.get(), changed[i]->GetControls(), options, nullptr);
        }
        return TRUE;
    }
    if (!STKInRange(resourceId, 0, kMaxMenuId))
        return FALSE;
    bar->SetResourceId(static_cast<win::UINT>(resourceId));
    // Layouts up to schema 4 end here, so no count may be read from them.
    if (schema <= 4)
        return TRUE;
    const win::DWORD count = px->ReadCount();
    if (count > static_cast<win::DWORD>(kMaxDocumentMenus))
        return FALSE;
    for (win::DWORD i = 0; i < count; ++i) {
        CSTKPropExchangeSection section(px->GetSection(("MDIMenu" + std::to_string(i)).c_str()));
        int id = 0;
        PX_Int(section.get(), "Id", id, 0);
        // Zero is refused too, so a section without an "Id", which falls back to 0, makes the load
        // fail.
        if (!STKInRange(id, 1, kMaxMenuId))
            return FALSE;
        // The first set read for an id wins; a later section with the same id is passed over.
        if (menus->Lookup(static_cast<win::UINT>(id)))
            continue;
        auto* info = new CSTKMenuBarMDIMenuInfo(options.pCommandBars, static_cast<win::UINT>(id));
        // The set enters the map before its controls are read, so a failure in the next step
        // leaves it reachable there.
        menus->SetAt(static_cast<win::UINT>(id), info);
        if (!STKExchangeControls(section.get(), info->GetControls(), options, state))
            return FALSE;
        info->GetControls()->RefreshIndexes();
    }
    return TRUE;
}

// Keys that are too new for the layout's schema are not read, and their variables keep the bar's
// present values. The setters below then change nothing for them.
BOOL exchangeToolBarKeys(CSTKPropExchange* px, CSTKToolBar* bar, int type, int schema,
                         const STK_COMMANDBARS_EXCHANGE_OPTIONS& options, STKLayoutLoadState* state) {
    const BOOL loading = px->IsLoading();
    BOOL builtIn = bar->IsBuiltIn();
    BOOL tearOff = bar->IsTearOff();
    BOOL closeable = bar->IsCloseable();
    BOOL contextMenuPresent = bar->IsContextMenuPresent();
    BOOL customizeDialogPresent = bar->IsCustomizeDialogPresent();
    PX_Bool(px, "BuiltIn", builtIn, TRUE);
    PX_Bool(px, "TearOff", tearOff, FALSE);
    if (schema > 6)
        PX_Bool(px, "Closeable", closeable, TRUE);
    if (schema > 7)
        PX_Bool(px, "ContextMenuPresent", contextMenuPresent, TRUE);
    if (schema > 16)
        PX_Bool(px, "CustomizeDialogPresent", customizeDialogPresent, TRUE);
    if (loading) {
        // Layouts from before the close button was saved keep normal tool
        // bars without one.
        if (schema <= 16 && type == stkBarTypeNormal)
            closeable = FALSE;
        bar->SetBuiltIn(builtIn);
        bar->SetTearOff(tearOff);
        bar->SetCloseable(closeable);
        bar->SetContextMenuPresent(contextMenuPresent);
        bar->SetCustomizeDialogPresent(customizeDialogPresent);
    }
    // A menu bar is also a tool bar, so its extra keys follow the common ones. Both the type and
    // the class must match.
    if (type == stkBarTypeMenuBar)
        if (auto* menuBar = dynamic_cast<CSTKMenuBar*>(bar))
            return exchangeMenuBarKeys(px, menuBar, schema, options, state);
    return TRUE;
}

// The popup's tear-off settings, its borders and its gripper, reached
// through member pointers named via a derived class.
struct PopupFields : CSTKPopupBar {
    static win::CString CSTKPopupBar::*tearOffCaption() { return &PopupFields::m_strTearOffCaption; }
    static int CSTKPopupBar::*tearOffId() { return &PopupFields::m_nTearOffId; }
    static int CSTKPopupBar::*tearOffWidth() { return &PopupFields::m_nTearOffWidth; }
    static win::RECT CSTKPopupBar::*borders() { return &PopupFields::m_rcToolBarBorders; }
    static BOOL CSTKCommandBar::*doubleGripper() { return &PopupFields::m_bDoubleGripper; }
};

// Exchanges the keys that only popups have. When loading, nothing is set on the popup until the
// ranges of tear-off id, width and borders have all been checked.
BOOL exchangePopupBarKeys(CSTKPropExchange* px, CSTKPopupBar* bar, int schema) {
    const BOOL loading = px->IsLoading();
    BOOL tearOffPopup = bar->IsTearOffPopup();
    CString tearOffCaption = bar->*PopupFields::tearOffCaption();
    int tearOffId = bar->*PopupFields::tearOffId();
    int tearOffWidth = bar->*PopupFields::tearOffWidth();
    PX_Bool(px, "TearOffPopup", tearOffPopup, FALSE);
    PX_String(px, "TearOffCaption", tearOffCaption, "");
    PX_Int(px, "TearOffId", tearOffId, 0);
    PX_Int(px, "TearOffWidth", tearOffWidth, 0);
    BOOL shadow = bar->IsShadowEnabled();
    win::RECT borders = bar->*PopupFields::borders();
    // Older layouts lack these two keys, so the popup keeps the borders and shadow it was made
    // with.
    if (schema > 3) {
        PX_Rect(px, "Borders", borders, win::RECT{2, 4, 2, 4});
        PX_Bool(px, "ShowShadow", shadow, TRUE);
    }
    BOOL doubleGripper = bar->*PopupFields::doubleGripper();
    if (schema > 8)
        PX_Bool(px, "DoubleGripper", doubleGripper, FALSE);
    BOOL contextMenu = bar->IsContextMenu();
    if (schema > 18)
        PX_Bool(px, "ContextMenu", contextMenu, FALSE);
    // Saving is done at this point; everything below applies loaded values.
    if (!loading)
        return TRUE;
    if (!STKInRange(tearOffId, 0, kMaxMenuId) || !STKInRange(tearOffWidth, 0, kMaxBarExtent) ||
        !STKInRange(borders.left, 0, kMaxBorder) || !STKInRange(borders.top, 0, kMaxBorder) ||
        !STKInRange(borders.right, 0, kMaxBorder) || !STKInRange(borders.bottom, 0, kMaxBorder))
        return FALSE;
    // The tear-off flag has no effect without an id. A stored width of 0 stands for none given and
    // becomes 400.
    if (tearOffPopup && tearOffId != 0)
        bar->SetTearOffPopup(tearOffCaption, tearOffId, tearOffWidth > 0 ? tearOffWidth : 400);
    bar->*PopupFields::borders() = borders;
    bar->*PopupFields::doubleGripper() = doubleGripper;
    bar->SetShadowEnabled(shadow);
    bar->SetContextMenu(contextMenu);
    return TRUE;
}

}  // namespace

// Reads the stored fields directly, so a pair of 0,0 is handed on as 0,0 and not as a size worked
// out from elsewhere.
void STKCopyBarSizes(CSTKCommandBar* to, const CSTKCommandBar* from) {
    to->SetIconSize(from->*BarFields::iconSize());
    to->SetButtonSize(from->*BarFields::buttonSize());
}

// The caller creates a bar of the right class beforehand; when loading, this only fills it. The
// result is FALSE if a value is out of range or if the controls or the class-specific keys fail.
BOOL STKExchangeBar(CSTKPropExchange* px, CSTKCommandBar* bar, const STK_COMMANDBARS_EXCHANGE_OPTIONS& options,
                    STKLayoutLoadState* state) {
    const BOOL loading = px->IsLoading();
    // Saving uses the current schema, so the version tests below serve both directions. A new key
    // needs such a test, or older layouts would be asked for it.
    const int schema = loading ? px->GetSchema() : kSTKDefaultSchema;

    int type = bar->GetType();
    int position = bar->GetPosition();
    int barId = bar->GetBarID();
    int flags = static_cast<int>(bar->GetFlags());
    // Style, like textBelowIcons and defaultButtonStyle below, is exchanged but neither taken from
    // the bar nor set on it. Each is written with the same value that is given as its default.
    int style = 0;
    CString title = bar->GetTitle();
    BOOL customizable = bar->IsCustomizable();
    int mruWidth = bar->GetMRUWidth();
    win::SIZE iconSize = bar->*BarFields::iconSize();
    win::SIZE buttonSize = bar->*BarFields::buttonSize();
    BOOL textBelowIcons = 2;
    BOOL animation = bar->GetAnimation()->GetAnimate();
    int defaultButtonStyle = 0;

    PX_Int(px, "Type", type, 1);
    PX_Int(px, "Position", position, 0);
    PX_Int(px, "BarID", barId, 0);
    PX_Int(px, "Flags", flags, 0);
    PX_Int(px, "Style", style, 0);
    PX_String(px, "Title", title, "");
    PX_Bool(px, "Customizable", customizable, TRUE);
    PX_Int(px, "MRUWidth", mruWidth, 0);
    if (schema > 2)
        PX_Size(px, "IconSize", iconSize, win::SIZE{0, 0});
    if (loading) {
        // The bar and its control list are tied to their owner before the "Controls" section is
        // read into them.
        bar->SetCommandBars(options.pCommandBars);
        bar->GetControls()->SetCommandBars(options.pCommandBars);
    }
    if (schema > 17) {
        PX_Size(px, "ButtonSize", buttonSize, win::SIZE{0, 0});
        PX_Bool(px, "ShowTextBelowIcons", textBelowIcons, 2);
        PX_Bool(px, "EnableAnimation", animation, FALSE);
    }
    if (schema > 18)
        PX_Int(px, "DefaultButtonStyle", defaultButtonStyle, 0);

    if (loading) {
        // The bar is fresh: its type is the one its class makes.
        if (type != bar->GetType() || !STKInRange(position, stkBarTop, stkBarNone) ||
            !STKInRange(mruWidth, 0, kMaxBarExtent) || !STKSizeInRange(iconSize, kMaxStoredIconExtent) ||
            !STKSizeInRange(buttonSize, kMaxStoredIconExtent) || barId < 0)
            return FALSE;
        // Reached only when all the checks above have passed, so a refused value leaves these
        // properties untouched.
        bar->SetType(type);
        bar->SetBarPosition(position);
        bar->SetBarID(barId);
        bar->SetFlags(static_cast<win::DWORD>(flags));
        bar->SetTitle(title);
        bar->SetCustomizable(customizable);
        bar->SetMRUWidth(mruWidth);
        bar->SetIconSize(iconSize);
        bar->SetButtonSize(buttonSize);
        bar->GetAnimation()->SetAnimate(animation);
    }

    {
        // The inner block ends the section's lifetime here, before the remaining keys are
        // exchanged on px itself.
        CSTKPropExchangeSection controls(px->GetSection("Controls"));
        if (!STKExchangeControls(controls.get(), bar->GetControls(), options, state))
            return FALSE;
    }

    // Menu bars take this branch as well, and exchangeToolBarKeys sorts them out. A bar that is
    // neither tool bar nor popup has no further keys.
    if (auto* toolBar = dynamic_cast<CSTKToolBar*>(bar))
        return exchangeToolBarKeys(px, toolBar, type, schema, options, state);
    if (auto* popup = dynamic_cast<CSTKPopupBar*>(bar))
        return exchangePopupBarKeys(px, popup, schema);
    return TRUE;
}

}  // namespace VNT
