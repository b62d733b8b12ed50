#include "toolkit/commandbars/persist/BarExchange.h"

#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/persist/ControlExchange.h"
#include "toolkit/common/persist/PropExchange.h"

namespace VNT {

namespace {

using win::BOOL;
using win::CString;
using win::FALSE;
using win::TRUE;

// The bar's own icon and button sizes (0,0: taken from elsewhere), reached
// through member pointers named via a derived class.
struct BarFields : CSTKCommandBar {
    static win::SIZE CSTKCommandBar::*iconSize() { return &BarFields::m_szIcons; }
    static win::SIZE CSTKCommandBar::*buttonSize() { return &BarFields::m_szButtons; }
};

constexpr int kMaxBarExtent = 32767;
constexpr int kMaxDocumentMenus = 256;

BOOL exchangeToolBarKeys(CSTKPropExchange* px, CSTKToolBar* bar, int type, int schema)
{
    const BOOL loading = px->IsLoading();
    BOOL builtIn = bar->IsBuiltIn();
    BOOL tearOff = bar->IsTearOff();
    BOOL closeable = bar->IsCloseable();
    BOOL contextMenuPresent = TRUE;
    BOOL customizeDialogPresent = TRUE;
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
    }
    if (type == stkBarTypeMenuBar) {
        // The menu bar's resource and its per-document menus: none are kept
        // per document here, so a saved list is read past.
        int resourceId = 0;
        PX_Int(px, "ResourceId", resourceId, 0);
        if (!loading) {
            px->WriteCount(0);
        } else if (schema > 4) {
            const win::DWORD count = px->ReadCount();
            if (count > static_cast<win::DWORD>(kMaxDocumentMenus))
                return FALSE;
        }
    }
    return TRUE;
}

void exchangePopupBarKeys(CSTKPropExchange* px, CSTKPopupBar* bar, int schema)
{
    const BOOL loading = px->IsLoading();
    BOOL tearOffPopup = bar->IsTearOffPopup();
    CString tearOffCaption;
    int tearOffId = 0;
    int tearOffWidth = 0;
    PX_Bool(px, "TearOffPopup", tearOffPopup, FALSE);
    PX_String(px, "TearOffCaption", tearOffCaption, "");
    PX_Int(px, "TearOffId", tearOffId, 0);
    PX_Int(px, "TearOffWidth", tearOffWidth, 0);
    BOOL shadow = bar->IsShadowEnabled();
    if (schema > 3) {
        win::RECT borders{2, 4, 2, 4};
        PX_Rect(px, "Borders", borders, win::RECT{2, 4, 2, 4});
        PX_Bool(px, "ShowShadow", shadow, TRUE);
    }
    if (schema > 8) {
        BOOL doubleGripper = bar->IsDoubleGripper();
        PX_Bool(px, "DoubleGripper", doubleGripper, FALSE);
    }
    BOOL contextMenu = bar->IsContextMenu();
    if (schema > 18)
        PX_Bool(px, "ContextMenu", contextMenu, FALSE);
    if (loading) {
        if (tearOffPopup && tearOffId != 0)
            bar->SetTearOffPopup(tearOffCaption, tearOffId, tearOffWidth > 0 ? tearOffWidth : 400);
        bar->SetShadowEnabled(shadow);
        bar->SetContextMenu(contextMenu);
    }
}

}  // namespace

void STKCopyBarSizes(CSTKCommandBar* to, const CSTKCommandBar* from)
{
    to->SetIconSize(from->*BarFields::iconSize());
    to->SetButtonSize(from->*BarFields::buttonSize());
}

BOOL STKExchangeBar(CSTKPropExchange* px, CSTKCommandBar* bar, const STK_COMMANDBARS_EXCHANGE_OPTIONS& options,
                    STKLayoutLoadState* state)
{
    const BOOL loading = px->IsLoading();
    const int schema = loading ? px->GetSchema() : kSTKDefaultSchema;

    int type = bar->GetType();
    int position = bar->GetPosition();
    int barId = bar->GetBarID();
    int flags = static_cast<int>(bar->GetFlags());
    int style = 0;
    CString title = bar->GetTitle();
    BOOL customizable = bar->IsCustomizable();
    int mruWidth = bar->GetMRUWidth();
    win::SIZE iconSize = bar->*BarFields::iconSize();
    win::SIZE buttonSize = bar->*BarFields::buttonSize();
    BOOL textBelowIcons = 2;
    BOOL animation = FALSE;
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
        bar->SetType(type);
        bar->SetPosition(position);
        bar->SetBarID(barId);
        bar->SetFlags(static_cast<win::DWORD>(flags));
        bar->SetTitle(title);
        bar->SetCustomizable(customizable);
        bar->SetMRUWidth(mruWidth);
        bar->SetIconSize(iconSize);
        bar->SetButtonSize(buttonSize);
    }

    {
        CSTKPropExchangeSection controls(px->GetSection("Controls"));
        if (!STKExchangeControls(controls.get(), bar->GetControls(), options, state))
            return FALSE;
    }

    if (auto* toolBar = dynamic_cast<CSTKToolBar*>(bar))
        return exchangeToolBarKeys(px, toolBar, type, schema);
    if (auto* popup = dynamic_cast<CSTKPopupBar*>(bar))
        exchangePopupBarKeys(px, popup, schema);
    return TRUE;
}

}  // namespace VNT
