/*
 * Keeps one process-wide listener on the render settings item. Binding attaches it, installs the
 * graphics-mode reader and pushes the current quality once; from then on a property change flows
 * from the item through the listener and frameQualityOf to CVantorWnd. The mutex guards which item
 * is bound, not the item's own properties.
 */
#include "gamewindow/RenderSettingsBinding.h"

#include "Rendering/settings/CRenderSettings.h"
#include "Rendering/settings/registerGraphics.h"
#include "gamewindow/BackendChoice.h"
#include "gamewindow/CVantorWnd.h"
#include "core/registerCore.h"
#include "core/settings/GlobalSettings.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace VNT {

namespace {

// Hands every change of the item on to the game windows.
class Follower final : public Listener<Instance, PropertyChanged> {
public:
    explicit Follower(CRenderSettings* item) : item(item) {}
    // Which property changed is not looked at: all five values are read again and pushed together.
    void onEvent(Instance*, const PropertyChanged&) override { CVantorWnd::setQualitySettings(frameQualityOf(*item)); }

    CRenderSettings* const item;
};

std::mutex bindingMutex;
// The caller holds bindingMutex for as long as it uses the returned reference. Null means unbound.
std::unique_ptr<Follower>& binding() {
    static std::unique_ptr<Follower> follower;
    return follower;
}

}  // namespace

static std::atomic<bool> savingSettings{false};

void setSettingsSaving(bool on) { savingSettings = on; }

void writeBackGraphicsMode(int mode) {
    // The mutex is released again on return, so the setter's change event and the file write run
    // without it.
    CRenderSettings* item = boundRenderSettings();
    if (!item)
        return;
    item->setGraphicsMode(static_cast<CRenderSettings::GraphicsMode>(mode));
    if (savingSettings)
        GlobalSettings::singleton()->saveState();
}

CRenderSettings* boundRenderSettings() {
    std::lock_guard<std::mutex> lock(bindingMutex);
    return binding() ? binding()->item : nullptr;
}

FrameQualitySettings frameQualityOf(const CRenderSettings& settings) {
    FrameQualitySettings quality;
    quality.minShadingQuality = settings.getMinShadingQuality();
    quality.maxShadingQuality = settings.getMaxShadingQuality();
    quality.minMeshDetail = settings.getMinMeshDetail();
    quality.maxMeshDetail = settings.getMaxMeshDetail();
    quality.delaySwapBuffer = settings.getDelaySwapBuffer();
    return quality;
}

void bindRenderSettings() {
    registerCore();
    registerGraphics();
    std::lock_guard<std::mutex> lock(bindingMutex);
    if (binding())
        return;
    CRenderSettings* item = CRenderSettings::singleton();
    binding() = std::make_unique<Follower>(item);
    item->Notifier<Instance, PropertyChanged>::addListener(binding().get());
    setGraphicsModeReader([item] { return static_cast<int>(item->getGraphicsMode()); });
    // The listener hears only of later changes, so the values the item already has are pushed
    // here.
    CVantorWnd::setQualitySettings(frameQualityOf(*item));
}

void unbindRenderSettings() {
    std::lock_guard<std::mutex> lock(bindingMutex);
    if (!binding())
        return;
    // The listener is detached before it is destroyed, or the item's next change would reach a
    // deleted object.
    binding()->item->Notifier<Instance, PropertyChanged>::removeListener(binding().get());
    binding().reset();
    setGraphicsModeReader(nullptr);
}

void applyRenderQualityProfile() {
    if (CRenderSettings* item = boundRenderSettings())
        item->applyDefaultProfile(false);
}

}  // namespace VNT
