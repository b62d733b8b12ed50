// A sound in the world (reflected class "Sound"): a content address, a
// volume and a loop flag, played through the sound service of its data
// model. A sound whose parent is a part plays positionally and follows the
// part every Heartbeat; any other plays flat. "PlayCount" (saved in files)
// counts the plays: -1 stopped, 0 paused, n >= 1 played n times.
//
// A channel is never left looping without an owner: whenever the sound lets
// go of a channel that loops (a new "SoundId", a new play, a move between
// data models, destruction), that channel is stopped. A non-looping channel
// that is let go plays on to its end. The end callback only ever reaches a
// live sound: the channel's user data is cleared before the sound forgets
// the channel or is destroyed.
#pragma once

#include "core/content/ContentId.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "platform/sound/FmodTypes.h"
#include "world/model/RunService.h"

#include <memory>

namespace FMOD {
class Channel;
}

namespace VNT {

class PartInstance;

namespace Soundscape {

class Sound;

extern const char sSound[];

class SoundChannel : public DescribedCreatable<SoundChannel, Instance, sSound>, public Listener<RunService, Heartbeat> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    SoundChannel();
    ~SoundChannel() override;

    const SoundId& getSoundId() const { return soundId; }
    void setSoundId(const SoundId& value);
    float getVolume() const { return volume; }
    // Clamped to [0, 1].
    void setVolume(float value);
    int getPlayCount() const { return playCount; }
    void setPlayCount(int value);
    bool getLooped() const { return looped; }
    void setLooped(bool value);
    bool isPlaying() const;
    bool isPaused() const;

    void play();
    void pause();
    void stop();

    // Reflected directly as "PlayOnRemove".
    bool playOnRemove = false;

    FMOD::Channel* getChannel() const { return channel; }
    Sound* getHeldSound() const { return sound.get(); }
    bool isUnavailable() const { return unavailable; }
    bool isPositional() const { return positional; }

    bool askSetParent(const Instance*) const override { return true; }
    void onAncestorChanged(const AncestorChanged& event) override;
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    void onEvent(RunService* source, const Heartbeat& event) override;

private:
    static FMOD_RESULT onChannelEnd(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*);

    // Starts a playback; the sound service is searched from the context.
    void startPlayback(Instance* context);
    // Lets go of the channel: clears its user data and stops it when it
    // loops.
    void detachChannel();
    void releaseSound();
    void applyLoopMode();
    void apply3DAttributes();
    void updateRegistration();
    void unregister();
    void preload();

    std::shared_ptr<Sound> sound;
    FMOD::Channel* channel = nullptr;
    SoundId soundId;
    float volume = 0.5f;
    bool positional = false;
    bool looped = false;
    bool unavailable = false;
    int playCount = -1;
    PartInstance* part = nullptr;
    // The run service whose Heartbeat this sound listens to.
    std::weak_ptr<Instance> heartbeatSource;
};

}  // namespace Soundscape
}  // namespace VNT
