/*
 * Keeps hold of at most one library channel at a time and ties it to this object's place in the
 * tree. startPlayback takes a cached sound from the sound service, raises its use count, starts a
 * paused channel, sets it up and lets it run. The channel's user data points back to this object,
 * so onChannelEnd can give up both channel and sound when the playback ends. onAncestorChanged
 * drops and restarts playback on moves, and updateRegistration must follow changes to part,
 * positional or channel to keep the Heartbeat listening right.
 */
#include "world/sound/SoundChannel.h"

#include "core/content/ContentProvider.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "platform/sound/Channel.h"
#include "platform/sound/System.h"
#include "world/model/GameSettings.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"
#include "world/sound/FmodCheck.h"
#include "world/sound/Sound.h"
#include "world/sound/SoundService.h"

#include <algorithm>
#include <exception>

namespace VNT {
namespace Soundscape {

const char sSound[] = "Sound";

namespace {

using namespace Reflection;

// Filled in by registerClass and passed to raisePropertyChanged by the setters; null until then.
const PropertyDescriptor* propSoundId = nullptr;
const PropertyDescriptor* propVolume = nullptr;
const PropertyDescriptor* propPlayCount = nullptr;
const PropertyDescriptor* propLooped = nullptr;

// The workspace itself counts as inside, so a sound parented directly to it qualifies. A null on
// either side gives false.
bool inside(Workspace* workspace, Instance* instance) {
    return workspace && instance && workspace->isSelfOrAncestorOf(instance);
}

}  // namespace

void SoundChannel::registerClass() {
    classDescriptor();
    creator();
    propSoundId = &property<SoundChannel>("SoundId", "Data", &SoundChannel::getSoundId, &SoundChannel::setSoundId,
                                          PropertyFlags::Standard);
    propVolume = &property<SoundChannel>("Volume", "Data", &SoundChannel::getVolume, &SoundChannel::setVolume,
                                         PropertyFlags::Standard);
    propPlayCount = &property<SoundChannel>("PlayCount", "Data", &SoundChannel::getPlayCount,
                                            &SoundChannel::setPlayCount, PropertyFlags::Streamed);
    propLooped = &property<SoundChannel>("Looped", "Behavior", &SoundChannel::getLooped, &SoundChannel::setLooped,
                                         PropertyFlags::Standard);
    // No setter is passed: both values are read from the library channel at the moment of the
    // call.
    property<SoundChannel>("IsPlaying", "Data", &SoundChannel::isPlaying, nullptr, PropertyFlags::Shown);
    property<SoundChannel>("IsPaused", "Data", &SoundChannel::isPaused, nullptr, PropertyFlags::Shown);
    property<SoundChannel>("PlayOnRemove", "Behavior", &SoundChannel::playOnRemove, PropertyFlags::Standard);
    function<SoundChannel, void()>([](SoundChannel* s) { s->play(); }, "Play", {}, 0);
    function<SoundChannel, void()>([](SoundChannel* s) { s->pause(); }, "Pause", {}, 0);
    function<SoundChannel, void()>([](SoundChannel* s) { s->stop(); }, "Stop", {}, 0);
}

SoundChannel::SoundChannel() { setName("Sound"); }

SoundChannel::~SoundChannel() {
    // The user data has to be cleared before this object is gone, or onChannelEnd would follow a
    // dangling pointer.
    unregister();
    detachChannel();
    releaseSound();
}

void SoundChannel::setSoundId(const SoundId& value) {
    if (value.toString() == soundId.toString())
        return;
    soundId = value;
    preload();
    detachChannel();
    releaseSound();
    raisePropertyChanged(propSoundId);
}

void SoundChannel::setVolume(float value) {
    // Clamping comes before the comparison, so setting 3 while the volume is already 1 changes
    // nothing and raises no event.
    const float v = value <= 0.0f ? 0.0f : value >= 1.0f ? 1.0f : value;
    if (v == volume)
        return;
    volume = v;
    if (channel)
        warnFmod(channel->setVolume(volume));
    raisePropertyChanged(propVolume);
}

void SoundChannel::setLooped(bool value) {
    if (value == looped)
        return;
    looped = value;
    applyLoopMode();
    raisePropertyChanged(propLooped);
}

void SoundChannel::setPlayCount(int value) {
    // Only a rise in the count starts a playback, and just one: from 2, setting 5 plays once and
    // stores 5, while setting 1 or 2 does nothing. Values below -1 are ignored, since the count is
    // never lower than -1. stop and pause store the count themselves.
    if (value == -1) {
        stop();
    } else if (value == 0) {
        pause();
    } else if (value > playCount) {
        startPlayback(this);
        // Stored even when nothing could be started, for instance outside a data model;
        // onAncestorChanged starts a positive count once a working sound service is reached.
        playCount = value;
        raisePropertyChanged(propPlayCount);
    }
}

bool SoundChannel::isPlaying() const {
    bool playing = false;
    if (!channel || channel->isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
        return false;
    return playing;
}

bool SoundChannel::isPaused() const {
    bool paused = true;
    // With no channel, or a handle the library no longer knows, the answer is true, so a stopped
    // sound also reads as paused.
    if (!channel || channel->getPaused(&paused) == FMOD_ERR_INVALID_HANDLE)
        return true;
    return paused;
}

void SoundChannel::play() {
    startPlayback(this);
    // From -1 or 0 the count becomes 1; from 3 it becomes 4.
    playCount = std::max(playCount + 1, 1);
    raisePropertyChanged(propPlayCount);
}

// The channel is kept, so that startPlayback can resume a looped sound from where it was paused.
void SoundChannel::pause() {
    if (channel)
        warnFmod(channel->setPaused(true));
    updateRegistration();
    if (playCount != 0) {
        playCount = 0;
        raisePropertyChanged(propPlayCount);
    }
}

void SoundChannel::stop() {
    if (channel) {
        // Stopping makes the library call the end callback. With the user data already cleared,
        // onChannelEnd returns at once and does not run its cleanup in the middle of this method.
        // The sound stays held and counted as in use until a new play, a new address or a move
        // releases it.
        FMOD::Channel* stopping = channel;
        warnFmod(stopping->setUserData(nullptr));
        channel = nullptr;
        warnFmod(stopping->stop());
    }
    updateRegistration();
    if (playCount != -1) {
        playCount = -1;
        raisePropertyChanged(propPlayCount);
    }
}

void SoundChannel::detachChannel() {
    if (!channel)
        return;
    FMOD::Channel* old = channel;
    channel = nullptr;
    warnFmod(old->setUserData(nullptr));
    // The channel is asked for its mode instead of reading looped, because the two can differ: the
    // playback on removal turns looping off on the channel alone and must be left to finish.
    FMOD_MODE mode = 0;
    if (old->getMode(&mode) == FMOD_OK && (mode & FMOD_LOOP_NORMAL))
        warnFmod(old->stop());
}

// Balances the increment in startPlayback. At a use count of zero the service's sweep may drop the
// sound from its cache. A second call finds nothing held and does nothing.
void SoundChannel::releaseSound() {
    if (!sound)
        return;
    --sound->useCount;
    sound.reset();
}

void SoundChannel::startPlayback(Instance* context) {
    // Set below when the service has no sound system; cleared only on entering a data model whose
    // service has one.
    if (unavailable)
        return;
    bool playing = false;
    // A looped sound whose channel is still alive is only unpaused, so playing it again neither
    // restarts the loop nor lays a second one over it.
    if (looped && channel && channel->isPlaying(&playing) != FMOD_ERR_INVALID_HANDLE && playing) {
        try {
            checkFmod(channel->setPaused(false));
        } catch (const std::exception& e) {
            StandardOut::singleton()->printException(MessageType::Error, e);
        }
        return;
    }
    SoundService* service = ServiceProvider::create<SoundService>(context);
    if (!service)
        return;
    FMOD::System* system = service->getSystem();
    if (!system) {
        unavailable = true;
        return;
    }
    // The old channel and sound go first so that the use counts stay balanced. A non-looping
    // channel keeps sounding, so quick repeated plays overlap.
    detachChannel();
    releaseSound();
    // Settled before getSound, because it selects the cache and the mode in which the sound is
    // created; a later change of parent does not alter a playback already started.
    positional = part != nullptr;
    sound = service->getSound(soundId, positional);
    ++sound->useCount;
    FMOD::Channel* started = nullptr;
    try {
        FMOD::Sound* librarySound = sound->load(context);
        if (!librarySound)
            return;
        // Started paused (the third argument), so that loop mode, position and volume are in place
        // before anything is heard. The channel member is set next because applyLoopMode and
        // apply3DAttributes work on it.
        checkFmod(system->playSound(FMOD_CHANNEL_FREE, librarySound, true, &started));
        channel = started;
        applyLoopMode();
        apply3DAttributes();
        checkFmod(channel->setVolume(volume));
        checkFmod(channel->setUserData(this));
        checkFmod(channel->setCallback(FMOD_CHANNEL_CALLBACKTYPE_END, &SoundChannel::onChannelEnd));
        checkFmod(channel->setPaused(false));
        updateRegistration();
    } catch (const std::exception& e) {
        // A channel that never left its pause is of no use: give it back.
        if (started && channel == started) {
            // As in stop, the channel is forgotten and its user data cleared before it is stopped,
            // so the end callback finds no owner.
            channel = nullptr;
            started->setUserData(nullptr);
            started->stop();
            updateRegistration();
        }
        StandardOut::singleton()->printException(MessageType::Error, e);
    }
}

// Null user data means that the sound has already let go of this channel, and there is nothing to
// do. The play count is left alone: a sound that has finished keeps its positive count.
FMOD_RESULT SoundChannel::onChannelEnd(FMOD::Channel* ended, FMOD_CHANNEL_CALLBACKTYPE, void*, void*) {
    void* data = nullptr;
    if (FMOD_Channel_GetUserData(ended, &data) != FMOD_OK || !data)
        return FMOD_OK;
    SoundChannel* self = static_cast<SoundChannel*>(data);
    warnFmod(ended->setUserData(nullptr));
    if (self->channel == ended)
        self->channel = nullptr;
    self->releaseSound();
    self->updateRegistration();
    return FMOD_OK;
}

// The current mode is read first so that its other bits, such as FMOD_3D, survive. The two loop
// flags exclude each other, so one is set as the other is cleared. A loop count of -1 repeats for
// ever; 0 plays once.
void SoundChannel::applyLoopMode() {
    if (!channel)
        return;
    FMOD_MODE mode = 0;
    warnFmod(channel->getMode(&mode));
    if (looped)
        mode = (mode | FMOD_LOOP_NORMAL) & ~FMOD_LOOP_OFF;
    else
        mode = (mode | FMOD_LOOP_OFF) & ~FMOD_LOOP_NORMAL;
    warnFmod(channel->setMode(mode));
    warnFmod(channel->setLoopCount(looped ? -1 : 0));
}

void SoundChannel::apply3DAttributes() {
    if (!channel || !positional || !part)
        return;
    FMOD_VECTOR position, velocity;
    // If either vector is not finite, the channel keeps its last position and velocity.
    if (toFmodVector(part->getCoordinateFrame().translation, position) && toFmodVector(part->getVelocity(), velocity))
        warnFmod(channel->set3DAttributes(&position, &velocity));
}

void SoundChannel::unregister() {
    // The run service is held weakly, as it may be destroyed before this sound; then there is no
    // listener left to remove.
    if (std::shared_ptr<Instance> source = heartbeatSource.lock())
        static_cast<RunService*>(source.get())->removeListener(this);
    heartbeatSource.reset();
}

// Can be called at any time: listening to the right run service already, it does nothing, and
// after a move to another data model it changes over to the new one.
void SoundChannel::updateRegistration() {
    if (part && positional && channel) {
        RunService* run = ServiceProvider::find<RunService>(this);
        if (run && heartbeatSource.lock().get() != run) {
            unregister();
            run->addListener(this);
            heartbeatSource = shared_from(run);
        }
    } else {
        unregister();
    }
}

void SoundChannel::onEvent(RunService*, const Heartbeat&) {
    // A paused channel is not moved; the first Heartbeat after it resumes brings it up to date.
    bool paused = true;
    if (channel && channel->getPaused(&paused) != FMOD_ERR_INVALID_HANDLE && !paused)
        apply3DAttributes();
}

// The returned string is ignored: the call is made only to ask the provider for the address ahead
// of the first play.
void SoundChannel::preload() {
    if (unavailable || !GameSettings::singleton()->soundEnabled)
        return;
    if (ContentProvider* provider = ServiceProvider::create<ContentProvider>(this))
        provider->getContentString(soundId);
}

void SoundChannel::onServiceProviderChanged(ServiceProvider*, ServiceProvider*) {
    detachChannel();
    releaseSound();
}

void SoundChannel::onAncestorChanged(const AncestorChanged& event) {
    ServiceProvider* oldProvider = event.oldParent ? ServiceProvider::findServiceProvider(event.oldParent) : nullptr;
    ServiceProvider* newProvider = event.newParent ? ServiceProvider::findServiceProvider(event.newParent) : nullptr;

    // stop sets the play count to -1, so a looped sound does not pass the playCount test further
    // down, while a non-looped one with a positive count starts again there. This holds for moves
    // within one data model too.
    if (oldProvider) {
        unregister();
        if (looped)
            stop();
        detachChannel();
        releaseSound();
    }

    Instance::onAncestorChanged(event);

    // When an ancestor moved instead, newParent is that ancestor's new parent and not this
    // sound's, so part must stay as it is.
    if (event.instance == this) {
        part = dynamic_cast<PartInstance*>(event.newParent);
        updateRegistration();
    }

    if (newProvider) {
        SoundService* service = newProvider->create<SoundService>();
        if (service && service->getSystem()) {
            unavailable = false;
            preload();
            updateRegistration();
            if (playCount > 0)
                startPlayback(this);
        }
    }

    Workspace* oldWorkspace = oldProvider ? oldProvider->find<Workspace>() : nullptr;
    if (inside(oldWorkspace, event.oldParent)) {
        Workspace* newWorkspace = newProvider ? newProvider->find<Workspace>() : nullptr;
        if (!inside(newWorkspace, event.newParent)) {
            if (playOnRemove) {
                // The old parent is the context because this sound may already be outside the data
                // model, where no sound service would be found. If the sound itself was moved out
                // to no parent, part is null by now and the playback is flat.
                startPlayback(event.oldParent);
                // The playback on removal is played once: nothing holds it
                // afterwards, so it must not loop.
                if (channel) {
                    warnFmod(channel->setMode(FMOD_LOOP_OFF));
                    warnFmod(channel->setLoopCount(0));
                }
            }
            detachChannel();
            releaseSound();
        }
    }
}

}  // namespace Soundscape
}  // namespace VNT
