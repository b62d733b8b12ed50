/*
 * Carries out calls on one playback: a call checks the handle, may let the system answer in its
 * place, then passes the change to the output under the channel's voice number. Channel objects
 * come from a shared pool and return to it through free(), which clears the system pointer and so
 * makes valid() false. Mode, loop count and paused state are kept here, while gain and position go
 * straight to the output. The pool's lock guards the free list, not the fields of a channel.
 */
#include "platform/sound/Channel.h"

#include "platform/sound/Output.h"
#include "platform/sound/Sound.h"
#include "platform/sound/System.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

namespace FMOD {

namespace {

// Every channel object ever made, and the free ones in the order they were
// freed. The objects live as long as the process, so a stale handle is
// never a dangling pointer; the pool grows only to the most channels that
// played at the same time.
struct Pool {
    std::mutex mutex;
    std::deque<Channel*> free;
};

// Allocated once and not deleted, so the pool can still be used while static objects are being
// destroyed.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

Channel* Channel::allocate() {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.free.empty())
        return new Channel;
    // The handle freed longest ago is reused first, so a stale pointer keeps answering with an
    // error as long as possible.
    Channel* c = p.free.front();
    p.free.pop_front();
    return c;
}

// The fields are cleared before the channel enters the free list, because another thread may take
// it from there at once. mode and loopCount are not cleared, so a recycled channel carries those
// of its last playback until they are set.
void Channel::free() {
    system = nullptr;
    sound = nullptr;
    voice = 0;
    userData = nullptr;
    callback = nullptr;
    paused = false;
    ending = false;
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.free.push_back(this);
}

// Without FMOD_LOOP_NORMAL the output gets 0, no play after the present one, and loopCount itself
// is kept.
void Channel::applyLooping() { system->getOutput().setLoops(voice, (mode & FMOD_LOOP_NORMAL) ? loopCount : 0); }

FMOD_RESULT Channel::getMode(FMOD_MODE* out) {
    if (!valid())
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_RESULT r;
    // When canned() returns true, the call ends with the result left in r, before anything is read
    // or traced here.
    if (system->canned("Channel::getMode", r))
        return r;
    if (!out)
        return FMOD_ERR_INVALID_PARAM;
    *out = mode;
    system->trace("Channel::getMode", "", FMOD_OK);
    return FMOD_OK;
}

FMOD_RESULT Channel::setMode(FMOD_MODE value) {
    if (!valid())
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_RESULT r;
    if (system->canned("Channel::setMode", r))
        return r;
    const FMOD_MODE loopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL;
    const FMOD_MODE old = mode;
    // A mode of 0x12 with value 0x1 becomes 0x11: the 3D bit stays and looping goes off. A value
    // with neither loop bit clears both.
    mode = (mode & ~loopBits) | (value & loopBits);
    // The same loop mode again leaves a running countdown alone.
    if ((old & FMOD_LOOP_NORMAL) != (mode & FMOD_LOOP_NORMAL))
        applyLooping();
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    system->trace("Channel::setMode", text, FMOD_OK);
    return FMOD_OK;
}

FMOD_RESULT Channel::setLoopCount(int count) {
    if (!valid())
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_RESULT r;
    if (system->canned("Channel::setLoopCount", r))
        return r;
    // A count below -1 leaves the old count and the running countdown as they were, but is still
    // traced.
    r = count >= -1 ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
    if (r == FMOD_OK) {
        loopCount = count;
        applyLooping();
    }
    system->trace("Channel::setLoopCount", std::to_string(count), r);
    return r;
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity) {
    if (!valid())
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_RESULT r;
    if (system->canned("Channel::set3DAttributes", r))
        return r;
    // The 3D bit is tested first, so a flat channel answers FMOD_ERR_NEEDS3D even when the
    // pointers are null.
    r = !(mode & FMOD_3D) ? FMOD_ERR_NEEDS3D : !position || !velocity ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
    if (r == FMOD_OK)
        system->getOutput().setPosition(voice, *position, *velocity);
    system->trace("Channel::set3DAttributes",
                  position ? number(position->x) + ", " + number(position->y) + ", " + number(position->z) : "null", r);
    return r;
}

FMOD_RESULT Channel::setVolume(float volume) {
    if (!valid())
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_RESULT r;
    if (system->canned("Channel::setVolume", r))
        return r;
    const float v = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    system->getOutput().setGain(voice, v);
    system->trace("Channel::setVolume", number(v), FMOD_OK);
    return FMOD_OK;
}

FMOD_RESULT Channel::setUserData(void* data) {
    // Tests system alone and not valid(), so user data stays reachable while ending is set;
    // getUserData() does the same.
    if (!system)
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_RESULT r;
    if (system->canned("Channel::setUserData", r))
        return r;
    userData = data;
    system->trace("Channel::setUserData", data ? "instance" : "null", FMOD_OK);
    return FMOD_OK;
}

FMOD_RESULT Channel::getUserData(void** data) {
    if (!system)
        return FMOD_ERR_INVALID_HANDLE;
    if (!data)
        return FMOD_ERR_INVALID_PARAM;
    *data = userData;
    return FMOD_OK;
}

FMOD_RESULT Channel::setCallback(FMOD_CHANNEL_CALLBACKTYPE type, FMOD_CHANNEL_CALLBACK function) {
    if (!valid())
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_RESULT r;
    if (system->canned("Channel::setCallback", r))
        return r;
    r = type == FMOD_CHANNEL_CALLBACKTYPE_END ? FMOD_OK : FMOD_ERR_UNSUPPORTED;
    if (r == FMOD_OK)
        callback = function;
    system->trace("Channel::setCallback", std::to_string(type), r);
    return r;
}

FMOD_RESULT Channel::setPaused(bool value) {
    if (!valid())
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_RESULT r;
    if (system->canned("Channel::setPaused", r))
        return r;
    if (paused != value) {
        paused = value;
        system->getOutput().setPlaying(voice, !value);
    }
    system->trace("Channel::setPaused", value ? "true" : "false", FMOD_OK);
    return FMOD_OK;
}

FMOD_RESULT Channel::getPaused(bool* out) {
    if (!valid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!out)
        return FMOD_ERR_INVALID_PARAM;
    *out = paused;
    return FMOD_OK;
}

// A paused channel counts as playing without asking the output; otherwise hasEnded() decides,
// which also tops up the voice's queue.
FMOD_RESULT Channel::isPlaying(bool* out) {
    if (!valid())
        return FMOD_ERR_INVALID_HANDLE;
    if (!out)
        return FMOD_ERR_INVALID_PARAM;
    *out = paused || !system->getOutput().hasEnded(voice);
    return FMOD_OK;
}

FMOD_RESULT Channel::stop() {
    if (!valid())
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_RESULT r;
    if (system->canned("Channel::stop", r))
        return r;
    // Copied first because free() sets system to null; nothing touches the channel after
    // endChannel().
    System* owner = system;
    owner->trace("Channel::stop", "", FMOD_OK);
    owner->endChannel(this);
    return FMOD_OK;
}

}  // namespace FMOD

FMOD_RESULT FMOD_Channel_GetUserData(FMOD::Channel* channel, void** data) {
    if (!channel)
        return FMOD_ERR_INVALID_HANDLE;
    return channel->getUserData(data);
}
