// Asking the user to pick one of a few choices, and the desktop services a
// prompt needs (freeing the cursor, the clipboard).
//
// The console prompt always exists. A dialog prompt and the desktop are
// installed by the window layer when there is a display; until then a
// request for the dialog falls back to the console.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace win {

class Prompt {
public:
    virtual ~Prompt();
    // Shows the title, the text and the choices and returns the index of the
    // chosen one, or -1 when the prompt could not be shown or answered.
    virtual int ask(const std::string& title, const std::string& text, const std::vector<std::string>& choices) = 0;
};

// The console question: reads single keys without echo from `keys` and
// writes to `out`. At most the first 10 choices are offered.
class ConsolePrompt : public Prompt {
public:
    ConsolePrompt(std::istream& keys, std::ostream& out);
    int ask(const std::string& title, const std::string& text, const std::vector<std::string>& choices) override;

private:
    // One key code, or -1 at the end of input.
    int readKey();

    std::istream& keys;
    std::ostream& out;
};

// The console prompt in use: the installed one, or the one over the
// process's standard input and output.
Prompt& consolePrompt();
// Installs a console prompt (null restores the standard one); returns the
// one installed before (null for the standard one).
Prompt* setConsolePrompt(Prompt* prompt);

// The dialog prompt, or null while none is installed.
Prompt* dialogPrompt();
Prompt* setDialogPrompt(Prompt* prompt);

// What a prompt needs of the desktop: the cursor (position, display count,
// shape, clip rectangle) and the clipboard.
class PromptDesktop {
public:
    struct Point {
        int x = 0, y = 0;
    };
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    using Cursor = const void*;

    virtual ~PromptDesktop();
    virtual bool getCursorPos(Point& p) = 0;
    virtual void setCursorPos(const Point& p) = 0;
    // Raises (show) or lowers the cursor's display count; returns the new
    // count. The cursor is visible while the count is not negative.
    virtual int showCursor(bool show) = 0;
    virtual Cursor getCursor() = 0;
    // Sets the cursor shape and returns the previous one.
    virtual Cursor setCursor(Cursor cursor) = 0;
    virtual Cursor arrowCursor() = 0;
    virtual bool getClipCursor(Rect& r) = 0;
    // Confines the cursor to r, or frees it when r is null.
    virtual void clipCursor(const Rect* r) = 0;
    // Puts plain text on the clipboard; false when the clipboard cannot be
    // opened (the clipboard then stays as it was).
    virtual bool setClipboardText(const std::string& text) = 0;
};

// The desktop, or null when there is no display (no cursor, no clipboard).
PromptDesktop* promptDesktop();
PromptDesktop* setPromptDesktop(PromptDesktop* desktop);

}  // namespace win
