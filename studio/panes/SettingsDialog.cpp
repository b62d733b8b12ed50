/*
 * Runs a modal dialog that edits the process-wide settings items in place, not on a copy.
 * CSettingsDialog::run shows the warning, then the dialog, and saves only when it ends with IDOK.
 * OnInitDialog records the opening values before it gives the tree its root, then ties the grid
 * pane to the root's selection. OnCancel writes the recorded values back, while OnReset deletes
 * the settings file and leaves the edits in memory.
 */
#include "studio/panes/SettingsDialog.h"

#include "studio/frame/CMainFrame.h"
#include "studio/frame/StringResources.h"
#include "core/ServiceProvider.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/GlobalSettings.h"
#include "editing/Selection.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"

#include <mutex>

namespace VNT {

using win::CDialog;
using win::UINT;

// The splitter creates the tree view from its runtime class, which needs this dynamic creation
// support.
IMPLEMENT_DYNCREATE(CSettingsExplorer, CInstanceExplorer)

BEGIN_MESSAGE_MAP(CSettingsDialog, CDialog)
    ON_BN_CLICKED(CSettingsDialog::kResetButton, OnReset)
END_MESSAGE_MAP()

namespace {

const char kWarning[] =
    "Changing settings may make VANTOR unstable.\n\nWe recommend that you don't change any VANTOR settings unless "
    "instructed to do so by a VANTOR engineer.";
const char kRestartNote[] = "Some setting changes will not take effect until you restart VANTOR";
const char kResetNote[] = "Resetting settings will not take effect until you restart VANTOR";

// An empty window standing for the grid.
win::HWND makeSettingsGridPlaceholder(win::CWnd* splitter, int id) {
    // For a child window the menu parameter carries the window id.
    return win::CreateWindowEx(0, "STATIC", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 0, 0, splitter->GetSafeHwnd(),
                               reinterpret_cast<win::HMENU>(static_cast<win::INT_PTR>(id)), nullptr, nullptr);
}

// Collects the items below an instance depth first, each parent before its children. A child that
// is no settings item is passed over together with everything below it, and the starting instance
// itself is not collected.
void takeSettingsValues(const Instance& instance, std::vector<std::shared_ptr<Instance>>& items) {
    const std::shared_ptr<const Instances> children = instance.getChildren();
    if (!children)
        return;
    for (const std::shared_ptr<Instance>& child : *children)
        if (dynamic_cast<const GlobalSettings::Item*>(child.get())) {
            items.push_back(child);
            takeSettingsValues(*child, items);
        }
}

}  // namespace

// This is the same type test as in takeSettingsValues, so the tree and the recorded values agree
// on what a settings item is.
bool CSettingsExplorer::listsInstance(const Instance& instance) const {
    return dynamic_cast<const GlobalSettings::Item*>(&instance) != nullptr;
}

// Values at the opening.

void SettingsValues::take(const Instance& root) {
    // The mutex is held for the whole pass, so no other thread that takes it can act between two
    // of the values read.
    std::lock_guard<std::recursive_mutex> lock(GlobalSettings::mutex());
    values.clear();
    std::vector<std::shared_ptr<Instance>> items;
    takeSettingsValues(root, items);
    const Reflection::ClassDescriptor& base = Instance::classDescriptor();
    for (const std::shared_ptr<Instance>& item : items)
        for (const Reflection::PropertyDescriptor* property : item->getDescriptor().properties)
            if (&property->getOwner() != &base && !property->isReadOnly() && !property->isWriteOnly() &&
                property->hasStringValue())
                values.push_back({item, property, property->toString(item.get())});
}

void SettingsValues::restore() const {
    std::lock_guard<std::recursive_mutex> lock(GlobalSettings::mutex());
    // Only differing values are written, so an untouched property is spared a write and whatever
    // that would set off.
    for (const Value& value : values)
        if (value.property->toString(value.item.get()) != value.text)
            value.property->fromString(value.item.get(), value.text);
}

SettingsGridFactory& settingsGridHook() {
    // Built on the first call, so a factory can be installed at any point of program start.
    static SettingsGridFactory hook;
    return hook;
}

// The dialog.

CSettingsDialog::CSettingsDialog(win::CWnd* parent) : CDialog(kTemplate, parent) {}

CSettingsDialog::~CSettingsDialog() = default;

win::BOOL CSettingsDialog::OnInitDialog() {
    if (!CDialog::OnInitDialog())
        return win::FALSE;
    if (!splitter.CreateStatic(this, 1, 2, win::WS_CHILD | win::WS_VISIBLE, win::AFX_IDW_PANE_FIRST))
        return win::FALSE;
    if (!splitter.CreateView(0, 0, RUNTIME_CLASS(CSettingsExplorer), win::SIZE{200, 200}, nullptr))
        return win::FALSE;
    tree = dynamic_cast<CSettingsExplorer*>(splitter.GetPane(0, 0));
    if (!tree)
        return win::FALSE;
    const std::shared_ptr<GlobalSettings> settings = GlobalSettings::singleton();
    // Recorded before the tree gets its root, so that no edit made through this dialog can slip
    // into the opening values.
    opening.take(*settings);
    tree->SetRoot(settings.get());
    // The grid and the tree share the settings root's selection. It is no
    // setting itself: it is never written to the settings file.
    Selection* selection = settings->ServiceProvider::create<Selection>();
    if (selection)
        selection->setArchivable(false);
    // The splitter finds its panes by window id, so the grid has to carry the id of row 0, column
    // 1.
    const int gridId = splitter.IdFromRowCol(0, 1);
    // An empty hook and a factory that returns null both lead to the placeholder window below.
    win::HWND grid = settingsGridHook() ? settingsGridHook()(&splitter, gridId, selection) : nullptr;
    if (!grid)
        grid = makeSettingsGridPlaceholder(&splitter, gridId);
    if (!grid)
        return win::FALSE;
    // The template's control marks the place of the splitter. Its rectangle comes in screen
    // coordinates, but a child is moved in its parent's client coordinates. With the client origin
    // at (100, 80), a control from (110, 90) to (510, 390) puts the splitter at (10, 10), 400 wide
    // and 300 high.
    if (const win::HWND placeholder = win::GetDlgItem(m_hWnd, kPlaceholder)) {
        win::RECT rect{};
        win::GetWindowRect(placeholder, &rect);
        win::POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        win::ScreenToClient(m_hWnd, &corners[0]);
        win::ScreenToClient(m_hWnd, &corners[1]);
        splitter.MoveWindow(corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y);
    }
    return win::TRUE;
}

void CSettingsDialog::OnCancel() {
    // The values go back before the base class ends the dialog with IDCANCEL, on which run returns
    // without saving.
    opening.restore();
    CDialog::OnCancel();
}

// Closes through the base class's OnCancel, not this class's own, which would write the opening
// values back.
void CSettingsDialog::OnReset() {
    // Deleting the file cannot be undone: the user confirms it once.
    if (win::AfxMessageBox(formatStringResource(143, kResetNote, "").c_str(),
                           win::MB_OKCANCEL | win::MB_ICONQUESTION) != win::IDOK)
        return;
    GlobalSettings::singleton()->removeSettingsFile();
    // Nothing is saved after a reset; the items keep their values until
    // the program restarts.
    CDialog::OnCancel();
}

void CSettingsDialog::run(win::CWnd* parent) {
    if (win::AfxMessageBox(formatStringResource(136, kWarning, "").c_str(),
                           win::MB_OKCANCEL | win::MB_ICONEXCLAMATION) != win::IDOK)
        return;
    CSettingsDialog dialog(parent);
    // A reset ends here as a cancel does, so the deleted file is not written again by the save
    // below.
    if (dialog.DoModal() != win::IDOK)
        return;
    win::AfxMessageBox(formatStringResource(142, kRestartNote, "").c_str(), win::MB_OK | win::MB_ICONINFORMATION);
    std::string error;
    if (!save(&error))
        win::AfxMessageBox(error.c_str(), win::MB_OK | win::MB_ICONERROR);
}

// The error pointer must be valid, since a failure writes to it without a check.
bool CSettingsDialog::save(std::string* error) {
    if (GlobalSettings::singleton()->saveState())
        return true;
    const std::string path = GlobalSettings::settingsFilePath();
    *error = path.empty() ? "The settings could not be saved: there is no per-user folder."
                          : "The settings could not be saved to " + path + ".";
    return false;
}

void registerSettingsDialog() {
    CMainFrame::settingsHook() = [](CMainFrame& frame) { CSettingsDialog::run(&frame); };
}

}  // namespace VNT
