// The sound service of a data model ("SoundService", named "Soundscape"):
// it owns the data model's sound system, started when the service enters a
// data model with sound enabled and released when it leaves; places the 3D
// listener on the workspace's camera every Heartbeat; caches the loaded
// sounds per content address (flat and positional apart) and sweeps the
// unused ones; applies the reverb environment and the 3D settings; and owns
// the fourteen stock sounds. Without a sound system everything still works,
// silently.
#pragma once

#include "core/content/ContentId.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "core/Service.h"
#include "world/model/RunService.h"
#include "world/sound/SoundTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace FMOD {
class System;
}

namespace VNT {

class StockSound;

namespace Soundscape {

class Sound;
class SoundServiceStatsItem;

extern const char sSoundService[];

class SoundService : public DescribedCreatable<SoundService, Instance, sSoundService>,
                     public Listener<RunService, Heartbeat>,
                     public Service {
public:
    typedef std::map<std::string, std::shared_ptr<Sound>> Cache;

    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    SoundService();
    ~SoundService() override;

    // Null while sound is off.
    FMOD::System* getSystem() const { return system; }
    std::uint32_t getVersion() const { return version; }

    // The cached sound of the address for the kind of playback, made (not
    // loaded) when absent.
    std::shared_ptr<Sound> getSound(const SoundId& id, bool positional);
    const Cache& getSounds2D() const { return sounds2D; }
    const Cache& getSounds3D() const { return sounds3D; }

    // Plays the stock sound of the number; a number without one plays
    // nothing.
    void playStockSound(int id);
    StockSound* getStockSound(int id) const;

    float getDopplerScale() const { return dopplerScale; }
    void setDopplerScale(float value);
    float getDistanceFactor() const { return distanceFactor; }
    void setDistanceFactor(float value);
    float getRolloffScale() const { return rolloffScale; }
    void setRolloffScale(float value);
    ReverbType getAmbientReverb() const { return ambientReverb; }
    void setAmbientReverb(ReverbType value);

    SoundServiceStatsItem* getStatsItem() const { return statsItem.get(); }

    // Each unused cached sound is released with a chance of 3 in 10.
    void sweepCaches();

    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    void onEvent(RunService* source, const Heartbeat& event) override;

private:
    void startSoundSystem();
    void stopSoundSystem();
    void loadStockSounds();
    void addStockSound(int id, const char* file);
    void apply3DSettings();
    void applyReverb();
    void updateListener();
    void sweep(Cache& cache);
    void unregister();

    FMOD::System* system = nullptr;
    std::uint32_t version = 0;
    std::map<std::int32_t, std::shared_ptr<StockSound>> stockSounds;
    float dopplerScale = 1.0f;
    float distanceFactor = 10.0f;
    float rolloffScale = 1.0f;
    std::shared_ptr<SoundServiceStatsItem> statsItem;
    ReverbType ambientReverb = NoReverb;
    double nextSweep;
    Cache sounds2D;
    Cache sounds3D;
    std::weak_ptr<Instance> heartbeatSource;
};

}  // namespace Soundscape
}  // namespace VNT
