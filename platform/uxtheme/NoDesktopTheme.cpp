// Built without GTK: there is no desktop theme to offer, so no UXTHEME
// library is added and the toolkit draws its classic look.
#include "platform/uxtheme/DesktopTheme.h"

namespace win {

void registerDesktopTheme() {}

}  // namespace win
