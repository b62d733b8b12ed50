// What shows an editor window's document when the window does not paint it
// itself: on the X11 screen, a source view in a plug held by the window's
// island. The document (CodeDocument) stays the model every message
// answers from; the surface shows it, mirrors the model's changes into its
// buffer and the user's edits, selections and clicks back through the host.
#pragma once

#include "platform/editor/CodeDocument.h"
#include "platform/window/WinTypes.h"

#include <memory>
#include <string>

namespace win {

// The editor window's side: called by the surface for what the user did.
class CodeEditSurfaceHost {
public:
    virtual ~CodeEditSurfaceHost() = default;
    // The user changed the document's text (already applied to it);
    // `typed` is the first byte of a character typed alone, 0 otherwise.
    virtual void userEdited(int typed) = 0;
    // The user moved the caret or the selection (already applied).
    virtual void selectionMoved() = 0;
    virtual void marginClicked(int margin, int line, bool shift) = 0;
    // The user tried to change a read-only document.
    virtual void readOnlyAttempt() = 0;
};

class CodeEditSurface {
public:
    virtual ~CodeEditSurface() = default;
    // Brings the view up to the model after messages changed it: text,
    // selection, read-only, styles, margins, markers and folds. Cheap when
    // nothing changed; `foldsChanged` asks for the hidden lines again.
    virtual void refresh(bool foldsChanged) = 0;
    // The view takes the keyboard focus inside its plug.
    virtual void focus() = 0;
    // Where the view shows the position: the left of its character and the
    // top of its line, from the window's top-left corner (the island's);
    // false while the view is not on the screen.
    virtual bool pointOf(editor::Position position, POINT* out) = 0;
    // The buffer's text as the view holds it (for tests and diagnostics).
    virtual std::string shownText() const = 0;
};

// The surface for the window on this screen, or null where the window
// paints itself (no X11 screen, or no source view library: not built with
// it, or its module could not be loaded).
std::unique_ptr<CodeEditSurface> createCodeEditSurface(HWND hwnd, editor::CodeDocument& doc, CodeEditSurfaceHost& host);

// What the source view's module (SourceViewSurface.cpp, loaded the first
// time an editor window is made on the X11 screen) gives the library.
struct SourceViewModule {
    // GTK has started.
    std::unique_ptr<CodeEditSurface> (*create)(HWND hwnd, editor::CodeDocument& doc, CodeEditSurfaceHost& host);
};

// The module's entry point, by this name.
using SourceViewModuleEntry = const SourceViewModule* (*)();
constexpr const char* kSourceViewModuleEntry = "vantorSourceViewModule";

}  // namespace win
