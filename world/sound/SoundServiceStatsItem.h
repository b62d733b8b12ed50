// The sound service's node of the statistics tree, "Sound": the library
// version (or "-disabled-"), its current and peak memory, and the number of
// cached sounds and of those no instance uses.
#pragma once

#include "core/stats/StatsItem.h"

#include <cstdint>

namespace VNT {
namespace Soundscape {

class SoundService;

extern const char sSoundServiceStatsItem[];

class SoundServiceStatsItem : public DescribedNonCreatable<SoundServiceStatsItem, Stats::Item, sSoundServiceStatsItem> {
public:
    // Declares the class; called by the library's registration.
    static void registerClass();

    // The service must outlive the item.
    explicit SoundServiceStatsItem(SoundService* service);

    void update() override;

    std::uint32_t currentMemory = 0;
    std::uint32_t peakMemory = 0;
    std::uint32_t soundCount = 0;
    std::uint32_t unusedCount = 0;

private:
    SoundService* service;
};

}  // namespace Soundscape
}  // namespace VNT
