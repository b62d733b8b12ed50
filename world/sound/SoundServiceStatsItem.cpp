/*
 * Publishes the sound service's figures as a statistics node with four children. The constructor
 * wires each child to a getter that reads a field of this item, and update() refreshes those
 * fields from the sound library and the service's two caches. The children therefore show the
 * figures of the last update that got past the disabled check.
 */
#include "world/sound/SoundServiceStatsItem.h"

#include "core/stats/TypedStatsItem.h"
#include "platform/sound/System.h"
#include "world/sound/Sound.h"
#include "world/sound/SoundService.h"

namespace VNT {
namespace Soundscape {

const char sSoundServiceStatsItem[] = "SoundServiceStatsItem";

void SoundServiceStatsItem::registerClass() { classDescriptor(); }

SoundServiceStatsItem::SoundServiceStatsItem(SoundService* service) : service(service) {
    setName("Sound");
    createMemItem("Current", [this] { return currentMemory; });
    createMemItem("Max", [this] { return peakMemory; });
    auto add = [this](const char* name, std::uint32_t* value) {
        // The getter holds the field's address, not its value, so later updates show through.
        auto item = Creatable<Instance>::createInstance<Stats::TypedStatsItem<unsigned>>(
            [value] { return static_cast<unsigned>(*value); });
        item->setName(name);
        item->setParent(this);
    };
    add("# Sounds", &soundCount);
    add("# Unused", &unusedCount);
}

void SoundServiceStatsItem::update() {
    if (!service->getSystem()) {
        formatValue(0, "-disabled-");
        return;
    }
    // The sound layer's version; the text names no other product.
    formatValue(service->getVersion(), "sound %08x", service->getVersion());
    int current = 0, peak = 0;
    // If the query fails, the previous memory figures stay.
    if (FMOD_Memory_GetStats(&current, &peak) == FMOD_OK) {
        currentMemory = static_cast<std::uint32_t>(current);
        peakMemory = static_cast<std::uint32_t>(peak);
    }
    soundCount = 0;
    unusedCount = 0;
    // With 3 sounds in one cache and 2 in the other, one of them at use count 0, this gives 5 and
    // 1.
    for (const auto* cache : {&service->getSounds2D(), &service->getSounds3D()})
        for (const auto& entry : *cache) {
            ++soundCount;
            if (entry.second->useCount == 0)
                ++unusedCount;
        }
}

}  // namespace Soundscape
}  // namespace VNT
