// The hooks that feed devices from the window core's input on the UI
// thread that made them. Internal to platform/input.
#pragma once

namespace win {

class InputDevice;

// The device starts receiving the input of the calling thread (the hooks
// are installed on it once).
void attachDevice(InputDevice* device);
// The device receives nothing more; callable from any thread.
void detachDevice(InputDevice* device);

}  // namespace win
