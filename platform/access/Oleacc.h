// The accessibility library that the toolkit looks up by name ("oleacc"):
// absent until the accessibility bridge installs it, which it does only once
// an accessibility bus answered, so that a program nobody listens to never
// has it. Its calls hand an object from a window to a caller in the same
// process: LresultFromObject keeps a counted reference under a number that
// WM_GETOBJECT answers, ObjectFromLresult gives that reference to the
// caller, and AccessibleObjectFromWindow does both for a window.
#pragma once

#include "platform/com/Accessibility.h"
#include "platform/window/WinTypes.h"

namespace a11y {

// Adds "oleacc" to the libraries LoadLibrary knows; a second call changes
// nothing.
void installOleacc();

// The object a window answers for the object id, counted for the caller;
// null when the window answers none (or is gone).
win::IAccessible* accessibleObjectOfWindow(win::HWND hwnd, long objectId);

win::LRESULT LresultFromObject(const win::IID& iid, win::WPARAM wParam, win::IUnknown* object);
win::HRESULT ObjectFromLresult(win::LRESULT result, const win::IID& iid, win::WPARAM wParam, void** object);
win::HRESULT AccessibleObjectFromWindow(win::HWND hwnd, win::DWORD objectId, const win::IID& iid, void** object);

}  // namespace a11y
