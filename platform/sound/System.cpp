/*
 * Runs a sound system on top of an Output: createSound decodes a file in memory into one of its
 * buffers, and playSound ties one of its voices to a Channel. Creating sounds needs a successful
 * init, and update has to be called regularly afterwards, as it finds the voices that have ended.
 * The sounds and channels lists record what is alive, and pointers handed in are checked against
 * them. With tracing on, calls are recorded and a canned result can take the place of a method's
 * work.
 */
#include "platform/sound/System.h"

#include "platform/sound/Channel.h"
#include "platform/sound/OpenAlOutput.h"
#include "platform/sound/Pcm.h"
#include "platform/sound/Sound.h"
#include "platform/sound/Trace.h"
#include "platform/sound/TraceOutput.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <utility>

namespace FMOD {

namespace {

// Shared by all systems in the process, hence atomic. They count decoded sample data, not the size
// of the sound files.
std::atomic<long long> memoryCurrent{0};
std::atomic<long long> memoryPeak{0};

void addMemory(long long bytes) {
    const long long now = memoryCurrent += bytes;
    long long peak = memoryPeak.load();
    // Raises the peak without a lock. When another thread changes it first, the failed exchange
    // loads the new value into peak and the test runs again, so a higher peak is never overwritten
    // by a lower one. A negative bytes lowers only the current total.
    while (now > peak && !memoryPeak.compare_exchange_weak(peak, now)) {
    }
}

std::string vectorText(const FMOD_VECTOR* v) {
    if (!v)
        return "null";
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", v->x, v->y, v->z);
    return text;
}

std::string numbers(std::initializer_list<double> values) {
    std::string text;
    for (double v : values) {
        char one[32];
        // %g keeps six significant digits, so in the trace 1234567 reads as 1.23457e+06.
        std::snprintf(one, sizeof one, "%g", v);
        if (!text.empty())
            text += ", ";
        text += one;
    }
    return text;
}

}  // namespace

System::System(std::unique_ptr<Output> output, bool traced) : output(std::move(output)), traced(traced) {}

System::~System() = default;

void System::trace(const std::string& call, const std::string& arguments, FMOD_RESULT result) const {
    if (traced)
        Trace::record(call + "(" + arguments + ") = " + std::to_string(result));
}

// True means the caller must return result at once: the real work is skipped, and output
// parameters stay as they were. Without tracing no canned result is ever taken. The replaced call
// is still recorded, with "canned" as its arguments.
bool System::canned(const char* call, FMOD_RESULT& result) const {
    if (!traced || !Trace::takeResult(call, result))
        return false;
    trace(call, "canned", result);
    return true;
}

FMOD_RESULT System::getVersion(unsigned int* version) {
    FMOD_RESULT r;
    if (canned("System::getVersion", r))
        return r;
    if (!version)
        return FMOD_ERR_INVALID_PARAM;
    *version = output->version();
    trace("System::getVersion", numbers({static_cast<double>(*version)}), FMOD_OK);
    return FMOD_OK;
}

FMOD_RESULT System::getDriver(int* driver) {
    FMOD_RESULT r;
    if (canned("System::getDriver", r))
        return r;
    if (!driver)
        return FMOD_ERR_INVALID_PARAM;
    *driver = output->driver();
    trace("System::getDriver", std::to_string(*driver), FMOD_OK);
    return FMOD_OK;
}

FMOD_RESULT System::getDriverCaps(int id, FMOD_CAPS* caps, FMOD_SPEAKERMODE* mode) {
    FMOD_RESULT r;
    if (canned("System::getDriverCaps", r))
        return r;
    // There is a single driver, number 0.
    if (id != 0 || !caps || !mode)
        return FMOD_ERR_INVALID_PARAM;
    output->driverCaps(*caps, *mode);
    trace("System::getDriverCaps", numbers({double(id), double(*caps), double(*mode)}), FMOD_OK);
    return FMOD_OK;
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE mode) {
    FMOD_RESULT r;
    if (canned("System::setSpeakerMode", r))
        return r;
    // The mode can be changed only before init, which passes it to the output when opening it.
    // Being initialised is reported ahead of a mode out of range.
    r = initialised                                                      ? FMOD_ERR_INITIALIZED
        : mode < FMOD_SPEAKERMODE_RAW || mode > FMOD_SPEAKERMODE_7POINT1 ? FMOD_ERR_INVALID_PARAM
                                                                         : FMOD_OK;
    if (r == FMOD_OK)
        speakerMode = mode;
    trace("System::setSpeakerMode", std::to_string(mode), r);
    return r;
}

FMOD_RESULT System::setDSPBufferSize(unsigned int length, int buffers) {
    FMOD_RESULT r;
    if (canned("System::setDSPBufferSize", r))
        return r;
    // The mixing buffer is OpenAL's own; the request is accepted.
    r = initialised ? FMOD_ERR_INITIALIZED : FMOD_OK;
    trace("System::setDSPBufferSize", numbers({double(length), double(buffers)}), r);
    return r;
}

FMOD_RESULT System::init(int maxChannels, FMOD_INITFLAGS flags, void*) {
    FMOD_RESULT r;
    if (canned("System::init", r))
        return r;
    if (initialised)
        r = FMOD_ERR_INITIALIZED;
    else if (maxChannels < 1 || maxChannels > 4093)
        r = FMOD_ERR_INVALID_PARAM;
    else
        r = output->open(maxChannels, speakerMode);
    initialised = r == FMOD_OK;
    trace("System::init", numbers({double(maxChannels), double(flags)}), r);
    return r;
}

FMOD_RESULT System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) {
    FMOD_RESULT r;
    if (canned("System::set3DSettings", r))
        return r;
    r = initialised ? FMOD_OK : FMOD_ERR_INITIALIZATION;
    if (r == FMOD_OK)
        output->set3DSettings(dopplerScale, distanceFactor, rolloffScale);
    trace("System::set3DSettings", numbers({dopplerScale, distanceFactor, rolloffScale}), r);
    return r;
}

FMOD_RESULT System::setReverbProperties(const FMOD_REVERB_PROPERTIES* p) {
    FMOD_RESULT r;
    if (canned("System::setReverbProperties", r))
        return r;
    // A null pointer is reported ahead of a missing init. The trace below must allow for null too,
    // since refused calls are also recorded.
    r = !p ? FMOD_ERR_INVALID_PARAM : initialised ? FMOD_OK : FMOD_ERR_INITIALIZATION;
    if (r == FMOD_OK)
        output->setReverb(*p);
    trace("System::setReverbProperties",
          p ? numbers(
                  {double(p->Environment), double(p->Room), double(p->RoomHF), double(p->DecayTime), double(p->Flags)})
            : "null",
          r);
    return r;
}

FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                            const FMOD_VECTOR* forward, const FMOD_VECTOR* up) {
    FMOD_RESULT r;
    if (canned("System::set3DListenerAttributes", r))
        return r;
    r = listener != 0 || !position || !velocity || !forward || !up ? FMOD_ERR_INVALID_PARAM
        : initialised                                              ? FMOD_OK
                                                                   : FMOD_ERR_INITIALIZATION;
    if (r == FMOD_OK)
        output->setListener(*position, *velocity, *forward, *up);
    trace("System::set3DListenerAttributes",
          std::to_string(listener) + ", " + vectorText(position) + ", " + vectorText(velocity) + ", " +
              vectorText(forward) + ", " + vectorText(up),
          r);
    return r;
}

FMOD_RESULT System::update() {
    FMOD_RESULT r;
    if (canned("System::update", r))
        return r;
    // A callback may stop or start other channels: walk a copy and skip
    // the ones that left meanwhile.
    const std::vector<Channel*> playing = channels;
    // The membership test comes first, so a channel that an earlier callback ended is not used
    // again. hasEnded also queues further counted repeats, so long pauses between updates can let
    // such a voice run dry.
    for (Channel* channel : playing)
        if (std::find(channels.begin(), channels.end(), channel) != channels.end() && channel->valid() &&
            output->hasEnded(channel->voice))
            endChannel(channel);
    trace("System::update", "", FMOD_OK);
    return FMOD_OK;
}

FMOD_RESULT System::createSound(const char* data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound) {
    FMOD_RESULT r;
    if (canned("System::createSound", r))
        return r;
    Pcm pcm;
    std::uint32_t buffer = 0;
    // Only sounds held in memory are accepted, and cbsize must match exactly, which catches a
    // caller built with another layout of the struct.
    if (!sound || !data || !exinfo || exinfo->cbsize != FMOD_CREATESOUNDEXINFO_SIZE || !(mode & FMOD_OPENMEMORY))
        r = FMOD_ERR_INVALID_PARAM;
    else if (!initialised)
        r = FMOD_ERR_INITIALIZATION;
    else if ((r = decodePcm(data, exinfo->length, (mode & FMOD_3D) != 0, pcm)) == FMOD_OK)
        r = output->createBuffer(pcm, buffer);
    if (r == FMOD_OK) {
        // A sound loops only when asked; otherwise it plays once.
        const FMOD_MODE loop = (mode & FMOD_LOOP_NORMAL) ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
        *sound = new Sound(this, buffer, (mode & ~(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) | loop, pcm.bytes());
        // From here on the system owns the sound: releaseSound deletes it, and playSound accepts
        // it because it is in this list.
        sounds.push_back(*sound);
        // One second of 16-bit stereo at 44100 Hz adds 176400 bytes, however small its file was.
        addMemory(static_cast<long long>(pcm.bytes()));
    }
    char m[16];
    std::snprintf(m, sizeof m, "0x%x", mode);
    trace("System::createSound", std::string(m) + ", " + std::to_string(exinfo ? exinfo->length : 0u), r);
    return r;
}

FMOD_RESULT System::playSound(int channelIndex, Sound* sound, bool paused, Channel** channel) {
    FMOD_RESULT r;
    if (canned("System::playSound", r))
        return r;
    std::uint32_t voice = 0;
    // The search compares addresses only, so a sound already released can be refused without
    // reading its memory.
    if (!channel || !sound || channelIndex != FMOD_CHANNEL_FREE ||
        std::find(sounds.begin(), sounds.end(), sound) == sounds.end())
        r = FMOD_ERR_INVALID_PARAM;
    else
        r = output->createVoice(sound->buffer, (sound->mode & FMOD_3D) != 0, voice);
    if (r == FMOD_OK) {
        Channel* c = Channel::allocate();
        c->system = this;
        c->sound = sound;
        c->voice = voice;
        c->mode = sound->mode;
        c->loopCount = -1;
        c->paused = paused;
        // The voice was created stopped, so its looping is settled before setPlaying starts it. A
        // paused channel skips that start and stays silent until it is resumed.
        c->applyLooping();
        channels.push_back(c);
        if (!paused)
            output->setPlaying(voice, true);
        *channel = c;
    }
    trace("System::playSound", std::to_string(channelIndex) + ", " + (paused ? "paused" : "playing"), r);
    return r;
}

void System::endChannel(Channel* channel) {
    // The callback below may try to stop this same channel; the flag makes that nested call
    // return, so the voice is deleted and the callback run only once.
    if (channel->ending)
        return;
    channel->ending = true;
    // The voice goes before the callback, which frees it for a sound the callback may want to
    // start. The channel itself stays in the list until the callback has returned.
    output->deleteVoice(channel->voice);
    if (channel->callback)
        channel->callback(channel, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    channels.erase(std::remove(channels.begin(), channels.end(), channel), channels.end());
    channel->free();
}

FMOD_RESULT System::releaseSound(Sound* sound) {
    auto it = std::find(sounds.begin(), sounds.end(), sound);
    if (it == sounds.end())
        return FMOD_ERR_INVALID_HANDLE;
    const std::vector<Channel*> playing = channels;
    for (Channel* channel : playing)
        if (channel->sound == sound)
            endChannel(channel);
    // The channels playing the sound were ended first, because OpenAL refuses to delete a buffer
    // that is still attached to a source.
    output->deleteBuffer(sound->buffer);
    addMemory(-static_cast<long long>(sound->bytes));
    // Searched again rather than through the iterator above: a callback run by endChannel may have
    // created or released sounds, which can invalidate it.
    sounds.erase(std::find(sounds.begin(), sounds.end(), sound));
    delete sound;
    return FMOD_OK;
}

// Channels end first, while their sounds and the output still exist for the callbacks; then the
// sounds give back their buffers, and only then is the output closed. The object deletes itself,
// so it must have been made with new, and the caller must not touch the pointer afterwards.
FMOD_RESULT System::release() {
    trace("System::release", "", FMOD_OK);
    while (!channels.empty())
        endChannel(channels.front());
    while (!sounds.empty())
        releaseSound(sounds.front());
    output->close();
    delete this;
    return FMOD_OK;
}

}  // namespace FMOD

FMOD_RESULT FMOD_System_Create(FMOD::System** system) {
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    // Asked once for each system, so the choice of output and the recording of calls stay the same
    // for its whole life.
    const bool traced = FMOD::Trace::enabled();
    std::unique_ptr<FMOD::Output> output;
    if (traced)
        output.reset(new FMOD::TraceOutput);
    else
        output.reset(new FMOD::OpenAlOutput);
    *system = new FMOD::System(std::move(output), traced);
    (*system)->trace("FMOD_System_Create", "", FMOD_OK);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Memory_GetStats(int* current, int* peak) {
    // The totals are 64-bit but the caller's are int, so larger values are capped: 3000000000
    // bytes are reported as 2147483647. Either pointer may be null when that figure is not wanted.
    const long long limit = 0x7fffffff;
    if (current)
        *current = static_cast<int>(std::min(limit, FMOD::memoryCurrent.load()));
    if (peak)
        *peak = static_cast<int>(std::min(limit, FMOD::memoryPeak.load()));
    return FMOD_OK;
}
