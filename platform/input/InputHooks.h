// The hooks that feed devices from the window core's input on the UI
// thread that made them. Internal to platform/input.
#pragma once

namespace win {

class InputDevice;

// The device starts (or stops) receiving input of the calling thread.
void attachDevice(InputDevice* device);
void detachDevice(InputDevice* device);

}  // namespace win
