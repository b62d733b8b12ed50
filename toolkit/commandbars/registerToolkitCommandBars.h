// The start-up registration of the command bars, called after the
// toolkit foundation's (registerToolkitCommon): the clipboard format of
// alpha images, the creatable classes of this library, and the release of
// the global paint manager at process exit. The tool-bar image format is
// the foundation's; the standard colour table and the bar class pointers
// are set up statically.
#pragma once

#include "platform/window/WinTypes.h"

namespace VNT {

// A 32-bit bitmap with per-pixel alpha on the clipboard.
extern win::UINT STKAlphaBitmapClipboardFormat;
constexpr const char* kSTKAlphaBitmapClipboardFormatName = "Alpha Bitmap Image";

// Once per process; later calls change nothing.
void registerToolkitCommandBars();

}  // namespace VNT
