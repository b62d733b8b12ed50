#include "studio/panes/PaneConnections.h"

#include "core/Name.h"
#include "core/reflection/ClassDescriptor.h"
#include "studio/panes/ClassImages.h"
#include "studio/panes/InsertObjectDialog.h"
#include "studio/panes/PropGrid.h"
#include "studio/panes/ReflectionMetadata.h"
#include "studio/panes/SettingsDialog.h"
#include "toolkit/common/color/ColorManager.h"

#include <stdexcept>

namespace VNT {

namespace {

// The settings dialog's grid: it goes with its window.
class CSettingsDialogGrid : public CSettingsPropGrid {
protected:
    void PostNcDestroy() override {
        CSettingsPropGrid::PostNcDestroy();
        delete this;
    }
};

}  // namespace

void connectStudioPanes() {
    settingsGridHook() = [](win::CWnd* splitter, int id, Selection* selection) -> win::HWND {
        auto* grid = new CSettingsDialogGrid;
        if (!grid->Create(win::RECT{0, 0, 0, 0}, splitter, static_cast<win::UINT>(id))) {
            delete grid;
            return nullptr;
        }
        grid->SetSelection(selection);
        return grid->GetSafeHwnd();
    };
    insertClassMetadataHook() = [](const std::string& className, InsertClassInfo* info) {
        const Reflection::ClassDescriptor* descriptor = Reflection::ClassDescriptor::findClass(Name::lookup(className));
        // A class's own entry decides; a class the metadata does not name
        // counts as browsable, with its bases' icon.
        if (!descriptor)
            return false;
        *info = InsertClassInfo();
        const auto root = ReflectionMetadata::singleton();
        if (const Reflection::Metadata::Class* own = root ? root->findClass(*descriptor, false) : nullptr) {
            info->browsable = own->browsable;
            info->deprecated = own->deprecated;
            info->preliminary = own->preliminary;
            info->imageIndex = own->explorerImageIndex;
        }
        return true;
    };
    insertClassImagesHook() = []() -> win::HIMAGELIST {
        // The icons for the window colour now: each kind made on first use
        // and kept for the process (UI thread), so a list a dialog still
        // shows never goes when the theme changes.
        const bool dark = CClassImages::darkBackground(CSTKColorManager::Instance().GetColor(win::COLOR_WINDOW));
        static CClassImages* made[2] = {};
        static bool tried[2] = {};
        if (!tried[dark]) {
            tried[dark] = true;
            try {
                made[dark] = new CClassImages(dark);
            } catch (const std::runtime_error&) {
                made[dark] = nullptr;
            }
        }
        return made[dark] ? made[dark]->GetSafeHandle() : nullptr;
    };
}

}  // namespace VNT
