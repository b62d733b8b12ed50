// Registers the framework's own run-time classes in its library module,
// so that they can be found by name. Start-up calls it once, before the
// libraries above register theirs.
#pragma once

namespace win {

void RegisterMfcClasses();

}  // namespace win
