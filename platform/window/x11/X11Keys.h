// X keysyms to the layout's virtual keys. Internal to the X11 back end.
#pragma once

namespace win {

struct X11Key {
    int vk = 0;             // 0: no virtual key
    int scanCode = 0;       // set-1 scan code; 0 takes the key's usual one
    bool extended = false;  // the right-hand Ctrl and Alt, keypad Enter
};

// The key of a keysym as the key's unshifted level names it.
X11Key keyOfKeysym(unsigned long keysym);

}  // namespace win
