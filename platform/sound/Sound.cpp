/*
 * Passes a sound's release on to its owning system, unless a canned result answers first.
 */
#include "platform/sound/Sound.h"

#include "platform/sound/System.h"

namespace FMOD {

FMOD_RESULT Sound::release() {
    System* owner = system;
    FMOD_RESULT r;
    if (owner->canned("Sound::release", r))
        return r;
    owner->trace("Sound::release", "", FMOD_OK);
    return owner->releaseSound(this);
}

}  // namespace FMOD
