// Menus and accelerator tables from resources: menu templates (both
// versions, layouts/MenuTemplate.h) become HMENUs of the window layer with
// their MFT_ types, MFS_ states, ids and texts; RT_ACCELERATOR tables
// become HACCELs.
#pragma once

#include "platform/window/Menus.h"
#include "platform/window/WinTypes.h"

namespace win {

// From `module`, then the application's module. Null when absent or
// malformed.
HMENU LoadMenu(HINSTANCE module, const char* name);
// A template in memory. Without a size the template must lie inside a
// loaded resource, whose end bounds the reading; any other pointer is
// refused (null), since nothing would say where its bytes end.
HMENU LoadMenuIndirect(const void* menuTemplate);
HMENU LoadMenuIndirect(const void* menuTemplate, DWORD size);

HACCEL LoadAccelerators(HINSTANCE module, const char* name);

}  // namespace win
