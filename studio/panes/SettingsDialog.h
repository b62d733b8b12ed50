// The settings dialog (Tools > Settings): after a warning, the tree of the
// process-wide settings items on the left and the property grid of the
// selected item on the right. "Close" saves the settings file; "Reset All
// Settings" asks once, then deletes the file. Esc or the close box cancels:
// the items get back the values they had when the dialog opened, since the
// grid writes every edit to the live item at once.
#pragma once

#include "core/Instance.h"
#include "platform/mfc/dialogs/CDialog.h"
#include "studio/panes/InstanceExplorer.h"
#include "toolkit/controls/splitter/SplitterWnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win {
class CWnd;
}

namespace VNT {

class GlobalSettings;
class Selection;

// The settings tree: the instance list over the settings root, listing
// settings items only (never, for one, the selection service that the
// dialog makes there).
class CSettingsExplorer : public CInstanceExplorer {
    DECLARE_DYNCREATE(CSettingsExplorer)

protected:
    bool listsInstance(const Instance& instance) const override;
};

// The values of every settings item's own properties that have a text
// form, as they were when taken; restore writes back those that changed
// since (through each property's own conversion).
class SettingsValues {
public:
    void take(const Instance& root);
    void restore() const;
    std::size_t size() const { return values.size(); }

private:
    struct Value {
        std::shared_ptr<Instance> item;
        const Reflection::PropertyDescriptor* property;
        std::string text;
    };
    std::vector<Value> values;
};

// The right-hand grid: made as a child of the splitter with the window id
// of its second pane, bound to the selection; null when it cannot be made.
// Until the studio's settings grid is installed here, the pane is an empty
// window.
using SettingsGridFactory = std::function<win::HWND(win::CWnd* splitter, int id, Selection* selection)>;
SettingsGridFactory& settingsGridHook();

class CSettingsDialog : public win::CDialog {
public:
    // The dialog template.
    static constexpr unsigned kTemplate = 122;
    static constexpr int kPlaceholder = 1001;
    static constexpr int kResetButton = 1002;

    explicit CSettingsDialog(win::CWnd* parent = nullptr);
    ~CSettingsDialog() override;

    // The warning, the dialog, and on "Close" the restart note and the save.
    static void run(win::CWnd* parent);
    // Writes the settings file; false with the message to show when it
    // could not be written (the items keep their values).
    static bool save(std::string* error);

    win::BOOL OnInitDialog() override;
    // Esc and the close box: the values of the opening come back.
    void OnCancel() override;

    CSettingsExplorer* explorer() const { return tree; }
    const SettingsValues& openingValues() const { return opening; }

protected:
    void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    CSTSplitterWnd splitter;
    CSettingsExplorer* tree = nullptr;
    SettingsValues opening;
};

// Gives the main frame's Settings command this dialog.
void registerSettingsDialog();

}  // namespace VNT
