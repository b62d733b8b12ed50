/*
 * Turns a result code into a fixed English sentence through a single switch, with no state and no
 * allocation.
 */
#include "platform/sound/ErrorString.h"

// The text is a string literal: it lasts as long as the program, must not be freed and may be used
// from any thread. A code added to FmodTypes.h reads as unknown until it gets a case here.
const char* FMOD_ErrorString(FMOD_RESULT result) {
    switch (result) {
    case FMOD_OK: return "No errors.";
    case FMOD_ERR_CHANNEL_ALLOC: return "Error trying to allocate a channel.";
    case FMOD_ERR_FORMAT: return "Unsupported file or audio format.";
    case FMOD_ERR_INITIALIZATION: return "The sound system has not been initialized.";
    case FMOD_ERR_INITIALIZED: return "The sound system is already initialized.";
    case FMOD_ERR_INVALID_HANDLE: return "An invalid object handle was used.";
    case FMOD_ERR_INVALID_PARAM: return "An invalid parameter was passed to this function.";
    case FMOD_ERR_MEMORY: return "Not enough memory or resources.";
    case FMOD_ERR_NEEDS3D: return "Tried to call a command on a 2d sound when the command was meant for 3d sound.";
    case FMOD_ERR_OUTPUT_CREATEBUFFER: return "Error creating the output buffer for the selected speaker mode.";
    case FMOD_ERR_OUTPUT_INIT: return "Error initializing the audio output device.";
    case FMOD_ERR_UNSUPPORTED: return "A command issued was not supported by this object.";
    default: return "Unknown error.";
    }
}
