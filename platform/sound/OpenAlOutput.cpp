/*
 * Plays 16-bit sound through OpenAL, with one source for each voice and the source's name as the
 * voice number. A voice repeats by having the same buffer queued several times, and refill()
 * replaces played entries from a pending count; only endless looping uses OpenAL's own loop flag.
 * open() comes first, then createBuffer(), createVoice(), setLoops() and setPlaying(). The queue
 * moves on only when setPlaying(), setLoops() or hasEnded() is called, so a repeating voice relies
 * on hasEnded() being polled. close() brings the object back to its unopened state, ready for
 * another open().
 */
#include "platform/sound/OpenAlOutput.h"

#include "platform/sound/Pcm.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace FMOD {

namespace {

// OpenAL has one current context per process: every use takes this lock
// and makes its own context current.
std::recursive_mutex& alMutex() {
    // Recursive because open() already holds the lock when it creates a Current, which takes it
    // again.
    static std::recursive_mutex m;
    return m;
}

// The most entries of one sound queued on a source at once.
const int maxWindow = 256;

// Converts millibels to a linear factor, where 2000 millibels are a factor of ten: 0 gives 1.0,
// -2000 gives 0.1 and 2000 gives 10.
float gain(int millibels) { return static_cast<float>(std::pow(10.0, millibels / 2000.0)); }

}  // namespace

// The open device with its context and its one reverb effect and slot. The effect functions belong
// to an extension, so their addresses are looked up at run time.
struct OpenAlOutput::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // True only once the functions were found and the effect and slot were made without an error;
    // reverb code tests this first.
    bool efx = false;
    ALuint effect = 0;
    ALuint slot = 0;
    // Tells which set of parameter names the effect takes, that of the EAX reverb or of the
    // standard one.
    bool eaxReverb = false;
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
};

namespace {

// Scope guard for OpenAL calls: it holds the process-wide lock for its lifetime and switches to
// the given context if another is current. The context stays current afterwards, so the next user
// has to make its own choice.
class Current {
public:
    explicit Current(ALCcontext* context) : lock(alMutex()) {
        if (context && alcGetCurrentContext() != context)
            alcMakeContextCurrent(context);
    }

private:
    std::lock_guard<std::recursive_mutex> lock;
};

}  // namespace

// The Device record exists from the start, so methods test its inner pointers to learn whether the
// output is open.
OpenAlOutput::OpenAlOutput() : device(new Device) {}

OpenAlOutput::~OpenAlOutput() { close(); }

std::uint32_t OpenAlOutput::version() { return FMOD_VERSION; }

// Answers 0 when the system names a default playback device and -1 when the name is null or empty.
// The query needs no context, so only the lock is taken.
int OpenAlOutput::driver() {
    std::lock_guard<std::recursive_mutex> lock(alMutex());
    const ALCchar* name = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    return name && *name ? 0 : -1;
}

// Stereo is also the widest layout that open() accepts.
void OpenAlOutput::driverCaps(FMOD_CAPS& caps, FMOD_SPEAKERMODE& mode) {
    caps = FMOD_CAPS_NONE;
    mode = FMOD_SPEAKERMODE_STEREO;
}

// The mode test relies on the order of the speaker constants: RAW, MONO and STEREO (0 to 2) pass,
// QUAD (3) and above do not. It comes before the device is opened, so a refused caller can simply
// call again with a narrower mode.
FMOD_RESULT OpenAlOutput::open(int maxChannels, FMOD_SPEAKERMODE mode) {
    if (device->device)
        return FMOD_ERR_INITIALIZED;
    // OpenAL mixes to what the device offers; wider layouts than stereo are
    // not requested, so the caller falls back to stereo.
    if (mode > FMOD_SPEAKERMODE_STEREO)
        return FMOD_ERR_OUTPUT_CREATEBUFFER;
    std::lock_guard<std::recursive_mutex> lock(alMutex());
    ALCdevice* d = alcOpenDevice(nullptr);
    if (!d)
        return FMOD_ERR_OUTPUT_INIT;
    const bool efx = alcIsExtensionPresent(d, "ALC_EXT_EFX") == ALC_TRUE;
    // Name and value pairs closed by a zero: one auxiliary send per source, which is enough for
    // the single reverb slot.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
    ALCcontext* c = alcCreateContext(d, efx ? attributes : nullptr);
    if (!c) {
        alcCloseDevice(d);
        return FMOD_ERR_OUTPUT_INIT;
    }
    // Stored only after both steps succeeded, so a failed open() leaves the output closed and can
    // be repeated.
    device->device = d;
    device->context = c;
    // A limit for createVoice(), not a reservation; sources are made when first needed.
    maxSources = maxChannels;
    Current current(c);
    // With the clamped model a source closer than its reference distance does not get louder.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    if (efx) {
        Device& e = *device;
        e.genEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
        e.deleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
        e.effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
        e.effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
        e.genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
        e.deleteSlots =
            reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
        e.sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
        if (e.genEffects && e.deleteEffects && e.effecti && e.effectf && e.genSlots && e.deleteSlots && e.sloti) {
            // OpenAL keeps an error until it is read, so an older one is dropped before the
            // results below are judged.
            alGetError();
            e.genEffects(1, &e.effect);
            e.genSlots(1, &e.slot);
            // The EAX reverb is tried first; if the driver refuses it, the standard reverb takes
            // its place.
            e.effecti(e.effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
            e.eaxReverb = alGetError() == AL_NO_ERROR;
            if (!e.eaxReverb)
                e.effecti(e.effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
            e.efx = alGetError() == AL_NO_ERROR;
        }
    }
    return FMOD_OK;
}

// The order matters: sources are deleted before the effect slot they feed, the slot before its
// effect, and the context before the device. Returns at once when the output is not open, so the
// destructor can call it in either state.
void OpenAlOutput::close() {
    if (!device->device)
        return;
    {
        Current current(device->context);
        for (auto& v : voices) {
            ALuint source = v.first;
            alSourceStop(source);
            alDeleteSources(1, &source);
        }
        for (std::uint32_t s : freeSources) {
            ALuint source = s;
            alDeleteSources(1, &source);
        }
        voices.clear();
        freeSources.clear();
        sourceCount = 0;
        if (device->efx) {
            device->deleteSlots(1, &device->slot);
            device->deleteEffects(1, &device->effect);
        }
        // A context must not be current while it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(device->context);
        alcCloseDevice(device->device);
    }
    // A fresh record clears the handles, flags and function addresses, so open() starts anew. The
    // rolloff and reference distance are members of the output and survive.
    device.reset(new Device);
}

void OpenAlOutput::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) {
    if (!device->context)
        return;
    Current current(device->context);
    // OpenAL rejects negative factors, so they become zero, which switches the Doppler effect off.
    alDopplerFactor(std::max(0.0f, dopplerScale));
    // The distance factor is the number of world units in a metre.
    if (distanceFactor > 0.0f) {
        // Given in world units per second: a distance factor of 2 makes sound travel 686.6 units a
        // second, and full volume then reaches out to 2 units, one metre.
        alSpeedOfSound(343.3f * distanceFactor);
        referenceDistance = distanceFactor;
    }
    // Kept for voices made later; the loop brings existing positional voices up to date. Flat
    // voices are skipped so that their rolloff stays 0.
    rolloff = std::max(0.0f, rolloffScale);
    for (auto& v : voices)
        if (v.second.positional) {
            alSourcef(v.first, AL_ROLLOFF_FACTOR, rolloff);
            alSourcef(v.first, AL_REFERENCE_DISTANCE, referenceDistance);
        }
}

void OpenAlOutput::setReverb(const FMOD_REVERB_PROPERTIES& p) {
    Device& e = *device;
    if (!e.context || !e.efx)
        return;
    Current current(e.context);
    // Emptying the slot silences the reverb while the voices stay connected to it, so a later call
    // with an environment brings it back for them too.
    if (p.Environment < 0) {
        e.sloti(e.slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        return;
    }
    if (e.eaxReverb) {
        // Percent become fractions, so a density of 50 is passed as 0.5; the levels go through
        // gain().
        e.effectf(e.effect, AL_EAXREVERB_DENSITY, p.Density / 100.0f);
        e.effectf(e.effect, AL_EAXREVERB_DIFFUSION, p.Diffusion / 100.0f);
        e.effectf(e.effect, AL_EAXREVERB_GAIN, gain(p.Room));
        e.effectf(e.effect, AL_EAXREVERB_GAINHF, gain(p.RoomHF));
        e.effectf(e.effect, AL_EAXREVERB_GAINLF, gain(p.RoomLF));
        e.effectf(e.effect, AL_EAXREVERB_DECAY_TIME, p.DecayTime);
        e.effectf(e.effect, AL_EAXREVERB_DECAY_HFRATIO, p.DecayHFRatio);
        e.effectf(e.effect, AL_EAXREVERB_DECAY_LFRATIO, p.DecayLFRatio);
        // The caps are the largest values OpenAL accepts: a level of 2000 millibels is a gain of
        // 10, which is cut to 3.16 here but just fits the late reverb below.
        e.effectf(e.effect, AL_EAXREVERB_REFLECTIONS_GAIN, std::min(3.16f, gain(p.Reflections)));
        e.effectf(e.effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.ReflectionsDelay);
        e.effectf(e.effect, AL_EAXREVERB_LATE_REVERB_GAIN, std::min(10.0f, gain(p.Reverb)));
        e.effectf(e.effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.ReverbDelay);
        e.effectf(e.effect, AL_EAXREVERB_ECHO_TIME, p.EchoTime);
        e.effectf(e.effect, AL_EAXREVERB_ECHO_DEPTH, p.EchoDepth);
        e.effectf(e.effect, AL_EAXREVERB_MODULATION_TIME, p.ModulationTime);
        e.effectf(e.effect, AL_EAXREVERB_MODULATION_DEPTH, p.ModulationDepth);
        // This level is a float, while gain() takes whole millibels, hence the rounding; -5 gives
        // about 0.994.
        e.effectf(e.effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, gain(static_cast<int>(std::lround(p.AirAbsorptionHF))));
        e.effectf(e.effect, AL_EAXREVERB_HFREFERENCE, p.HFReference);
        e.effectf(e.effect, AL_EAXREVERB_LFREFERENCE, p.LFReference);
        e.effectf(e.effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.RoomRolloffFactor);
        e.effecti(e.effect, AL_EAXREVERB_DECAY_HFLIMIT,
                  (p.Flags & FMOD_REVERB_FLAGS_DECAYHFLIMIT) ? AL_TRUE : AL_FALSE);
    } else {
        // The standard reverb has no low-frequency, echo or modulation parameters, so those fields
        // of the record have no effect here.
        e.effectf(e.effect, AL_REVERB_DENSITY, p.Density / 100.0f);
        e.effectf(e.effect, AL_REVERB_DIFFUSION, p.Diffusion / 100.0f);
        e.effectf(e.effect, AL_REVERB_GAIN, gain(p.Room));
        e.effectf(e.effect, AL_REVERB_GAINHF, gain(p.RoomHF));
        e.effectf(e.effect, AL_REVERB_DECAY_TIME, p.DecayTime);
        e.effectf(e.effect, AL_REVERB_DECAY_HFRATIO, p.DecayHFRatio);
        e.effectf(e.effect, AL_REVERB_REFLECTIONS_GAIN, std::min(3.16f, gain(p.Reflections)));
        e.effectf(e.effect, AL_REVERB_REFLECTIONS_DELAY, p.ReflectionsDelay);
        e.effectf(e.effect, AL_REVERB_LATE_REVERB_GAIN, std::min(10.0f, gain(p.Reverb)));
        e.effectf(e.effect, AL_REVERB_LATE_REVERB_DELAY, p.ReverbDelay);
        e.effectf(e.effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.RoomRolloffFactor);
    }
    // A value outside OpenAL's range is refused and the effect keeps its earlier one; the error is
    // dropped so that it does not surface in a later check.
    alGetError();
    // A slot copies the effect's parameters when the effect is attached, so it has to be attached
    // again after each change.
    e.sloti(e.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(e.effect));
}

void OpenAlOutput::setListener(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity, const FMOD_VECTOR& forward,
                               const FMOD_VECTOR& up) {
    if (!device->context)
        return;
    Current current(device->context);
    // The callers' z axis points the opposite way to OpenAL's, so z is negated here, in the
    // velocity and orientation, and in setPosition(). All must agree, or sounds in front would be
    // heard from behind.
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, -velocity.z);
    const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

// OpenAL copies the samples, so pcm need not outlive the call. The buffer number is written only
// on success, and any channel count other than 1 is taken as stereo.
FMOD_RESULT OpenAlOutput::createBuffer(const Pcm& pcm, std::uint32_t& buffer) {
    if (!device->context)
        return FMOD_ERR_INITIALIZATION;
    Current current(device->context);
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR)
        return FMOD_ERR_MEMORY;
    alBufferData(b, pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.samples.data(),
                 static_cast<ALsizei>(pcm.bytes()), pcm.rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return FMOD_ERR_FORMAT;
    }
    buffer = b;
    return FMOD_OK;
}

// OpenAL does not delete a buffer that is still queued on a source, so voices playing it have to
// go through deleteVoice() first.
void OpenAlOutput::deleteBuffer(std::uint32_t buffer) {
    if (!device->context)
        return;
    Current current(device->context);
    ALuint b = buffer;
    alDeleteBuffers(1, &b);
}

// Takes a free source if there is one and makes a new one otherwise, up to the limit given to
// open(). The voice is left unstarted with one entry queued; setPlaying() starts it.
FMOD_RESULT OpenAlOutput::createVoice(std::uint32_t buffer, bool positional, std::uint32_t& voice) {
    if (!device->context)
        return FMOD_ERR_INITIALIZATION;
    Current current(device->context);
    ALuint source = 0;
    if (!freeSources.empty()) {
        source = freeSources.back();
        freeSources.pop_back();
    } else {
        // sourceCount includes the sources waiting for reuse, since deleteVoice() does not lower
        // it.
        if (sourceCount >= maxSources)
            return FMOD_ERR_CHANNEL_ALLOC;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            return FMOD_ERR_CHANNEL_ALLOC;
        ++sourceCount;
    }
    Voice v;
    v.positional = positional;
    v.buffer = buffer;
    ALint size = 0, channels = 1, bits = 16, rate = 1;
    alGetBufferi(buffer, AL_SIZE, &size);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_FREQUENCY, &rate);
    // Bytes divided by bytes per frame: 176400 bytes of 16-bit stereo are 44100 frames. The lower
    // bounds keep this and later divisions from dividing by zero.
    v.frames = std::max(1, size / std::max(1, channels * bits / 8));
    // Entries enough for a second beyond the one playing, within bounds so
    // that a tiny sound does not fill a long queue.
    v.window = std::min(maxWindow, 2 + rate / v.frames);
    // Removes whatever the source still holds, since it may be a reused one; the settings below
    // replace the last voice's for the same reason.
    alSourcei(source, AL_BUFFER, 0);
    queueEntries(source, v, 1);
    // A reused source was stopped; rewinding makes it one not yet started.
    alSourceRewind(source);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcef(source, AL_GAIN, 1.0f);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    // A flat sound sits on the listener and never fades with distance.
    alSourcei(source, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, positional ? rolloff : 0.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, referenceDistance);
    if (device->efx)
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(device->slot), 0, AL_FILTER_NULL);
    voices[source] = v;
    voice = source;
    return FMOD_OK;
}

void OpenAlOutput::setPlaying(std::uint32_t voice, bool playing) {
    auto it = voices.find(voice);
    if (it == voices.end())
        return;
    Current current(device->context);
    Voice& v = it->second;
    // Set before refill(), which restarts a source that ran dry only if the voice is meant to
    // play.
    v.playing = playing;
    ALint state = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    if (!playing) {
        if (state == AL_PLAYING)
            alSourcePause(voice);
        return;
    }
    refill(voice, v);
    ALint queued = 0;
    // Read again because refill() may have started the source, and playing a source that already
    // plays would send it back to the beginning.
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    alGetSourcei(voice, AL_BUFFERS_QUEUED, &queued);
    // A source that played all it had stays ended.
    if (state != AL_PLAYING && queued > 0)
        alSourcePlay(voice);
}

// Queues the same buffer several times, which OpenAL allows; each entry is one complete play of
// the sound.
void OpenAlOutput::queueEntries(std::uint32_t source, const Voice& voice, int count) {
    const std::vector<ALuint> entries(static_cast<std::size_t>(count), voice.buffer);
    alSourceQueueBuffers(source, count, entries.data());
}

// Removes played entries and queues pending ones up to the window. With a window of 3, one entry
// left and 5 pending, it adds 2 and leaves 3 pending. An endless voice is left alone, as its queue
// repeats as a whole.
void OpenAlOutput::refill(std::uint32_t source, Voice& voice) {
    if (voice.forever)
        return;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    if (processed > 0) {
        std::vector<ALuint> done(static_cast<std::size_t>(processed));
        alSourceUnqueueBuffers(source, processed, done.data());
    }
    ALint state = 0, queued = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    const int more = std::min(voice.pending, voice.window - queued);
    if (more <= 0)
        return;
    queueEntries(source, voice, more);
    voice.pending -= more;
    // The source played its last entry before this call and stopped, so it has to be started
    // again. A paused voice waits for setPlaying().
    if (state == AL_STOPPED && voice.playing)
        alSourcePlay(source);
}

// Sets how many plays follow the one in progress, or endless repeats for a negative number. What
// is already queued counts towards the number, so the queue is extended when it is too short and
// rebuilt when it is too long.
void OpenAlOutput::setLoops(std::uint32_t voice, int loops) {
    auto it = voices.find(voice);
    if (it == voices.end())
        return;
    Current current(device->context);
    Voice& v = it->second;
    // Played entries are removed first, so that they are not counted as plays still to come.
    refill(voice, v);
    ALint state = 0, queued = 0, offset = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    alGetSourcei(voice, AL_BUFFERS_QUEUED, &queued);
    // A source that played all it had has ended; it is not started again.
    if (state == AL_STOPPED && queued == 0 && v.pending == 0)
        return;
    // The position in the queue: a stopped source that still holds entries
    // waits at the first; a rewound one at the offset it was given.
    if (state == AL_INITIAL)
        offset = v.startOffset;
    else if (state != AL_STOPPED)
        alGetSourcei(voice, AL_SAMPLE_OFFSET, &offset);
    v.forever = loops < 0;
    alSourcei(voice, AL_LOOPING, v.forever ? AL_TRUE : AL_FALSE);
    if (v.forever) {
        // An endless voice needs no supply, because the loop flag repeats the queue it has.
        v.pending = 0;
        return;
    }
    // Entries queued after the one in progress.
    const int ahead = std::max(0, queued - offset / v.frames - 1);
    if (ahead <= loops) {
        v.pending = loops - ahead;
        refill(voice, v);
        return;
    }
    // More is queued than may still play: the queue is made again, from the
    // position in the play in progress.
    if (state == AL_PLAYING) {
        // Pausing holds the position still, so no sound is skipped or repeated between reading it
        // and rebuilding the queue.
        alSourcePause(voice);
        alGetSourcei(voice, AL_SAMPLE_OFFSET, &offset);
    }
    // The play in progress plus the wanted repeats: with 3 ahead, a window of 5 and loops 1, two
    // entries are queued and none stay pending.
    const int entries = 1 + std::min(loops, v.window - 1);
    // OpenAL lets the queue be detached only while the source is stopped or not yet started.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    queueEntries(voice, v, entries);
    alSourceRewind(voice);
    // A position of 2500 in a sound of 1000 frames is frame 500 of the play in progress. It is
    // remembered because a later setLoops() may come before the source starts again.
    v.startOffset = offset % v.frames;
    if (v.startOffset > 0)
        alSourcei(voice, AL_SAMPLE_OFFSET, v.startOffset);
    v.pending = loops - (entries - 1);
    // A voice that was paused stays silent and resumes from the stored offset when setPlaying()
    // starts it.
    if (state == AL_PLAYING)
        alSourcePlay(voice);
}

void OpenAlOutput::setGain(std::uint32_t voice, float value) {
    if (!voices.count(voice))
        return;
    Current current(device->context);
    alSourcef(voice, AL_GAIN, value);
}

void OpenAlOutput::setPosition(std::uint32_t voice, const FMOD_VECTOR& position, const FMOD_VECTOR& velocity) {
    if (!voices.count(voice))
        return;
    Current current(device->context);
    alSource3f(voice, AL_POSITION, position.x, position.y, -position.z);
    alSource3f(voice, AL_VELOCITY, velocity.x, velocity.y, -velocity.z);
}

// The source is stopped and emptied, which releases the buffer for deleteBuffer(), and then kept
// for reuse by createVoice().
void OpenAlOutput::deleteVoice(std::uint32_t voice) {
    auto it = voices.find(voice);
    if (it == voices.end())
        return;
    Current current(device->context);
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    voices.erase(it);
    freeSources.push_back(voice);
}

// Also keeps the voice going, since refill() runs before the state is read; a source that merely
// ran dry with plays pending is therefore not reported as ended. An unknown voice counts as ended.
bool OpenAlOutput::hasEnded(std::uint32_t voice) {
    auto it = voices.find(voice);
    if (it == voices.end())
        return true;
    Current current(device->context);
    refill(voice, it->second);
    ALint state = 0, queued = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    alGetSourcei(voice, AL_BUFFERS_QUEUED, &queued);
    // Entries queued while a source that ran dry was paused still play.
    return state == AL_STOPPED && queued == 0;
}

}  // namespace FMOD
