// Which extension brings each extension entry point the drawing code may ask
// for: the answer of wglGetProcAddress depends on that extension being listed.
#pragma once

namespace win {

// The extension that provides the function; "" for a core function (no
// vendor suffix); null for a suffixed name this table does not know.
const char* extensionOfEntryPoint(const char* name);

}  // namespace win
