// The record behind one EDIT window (or rich edit, which is EDIT with a
// format): its characters, selection, one-level undo, layout in lines and
// scrolling. Shared by the edit's sources; the window keeps a pointer to it
// in its extra bytes.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/window/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace win {

// One line as laid out: the characters [start, end) show on it, the next
// line starts at `next` (after a CR LF or LF, or where a wrapped line broke).
struct EditLine {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

struct EditState {
    HWND hwnd = nullptr;
    bool rich = false;
    std::u32string text;
    std::size_t anchor = 0;  // the fixed end of the selection
    std::size_t caret = 0;   // the moving end, where the caret is
    std::size_t limit = 0;

    // One level of undo: the text and selection before the last change.
    // Undoing swaps them with the current ones, so undoing again redoes.
    std::u32string undoText;
    std::size_t undoAnchor = 0;
    std::size_t undoCaret = 0;
    bool canUndo = false;
    bool typing = false;  // the last change was typed; typing goes on into the same undo step

    char32_t passwordChar = 0;
    bool modified = false;
    bool dialogMode = false;  // a dialog manager asked WM_GETDLGCODE
    int leftMargin = 1;
    int rightMargin = 1;
    HFONT font = nullptr;     // the caller's (WM_SETFONT), never deleted here
    HFONT ownFont = nullptr;  // made by the rich edit's format
    HDC measure = nullptr;    // a memory context with the font selected
    int lineHeight = 13;
    int scrollX = 0;
    std::size_t topLine = 0;
    bool focused = false;
    bool selecting = false;  // a mouse selection under capture
    int desiredX = -1;       // kept by Up and Down across short lines

    // Bytes of a UTF-8 character arriving one WM_CHAR at a time.
    std::string pendingBytes;

    std::vector<EditLine> lines;

    // Rich edit.
    unsigned long eventMask = 0;
    COLORREF textColor = CLR_DEFAULT;
    COLORREF background = CLR_DEFAULT;

    // Teardown waits for the handlers under way (a parent may destroy the
    // edit while it handles a notification).
    int busy = 0;
    bool dead = false;
};

DWORD editStyle(const EditState& st);
bool isMultiLine(const EditState& st);
bool isReadOnly(const EditState& st);

// Layout (EditLayout.cpp).
RECT formatRect(const EditState& st);
void relayout(EditState& st);
int visibleLineCount(const EditState& st);
// The furthest the text scrolls across: the widest line's end at the
// formatting rectangle's right edge, or where the text already is when the
// caret has taken it further.
int horizontalScrollLimit(const EditState& st);
std::size_t lineOf(const EditState& st, std::size_t pos);
int lineWidth(const EditState& st, const EditLine& line);
int prefixWidth(const EditState& st, std::size_t from, std::size_t to);
std::string shownText(const EditState& st, std::size_t from, std::size_t to);
int alignOffset(const EditState& st, const EditLine& line);
POINT pointOfChar(const EditState& st, std::size_t pos);
std::size_t charAtPoint(const EditState& st, POINT p);
// Scrolls so that the caret shows; true when anything moved.
bool scrollToCaret(EditState& st);
// Whether the whole text fits where the edit does not scroll (a single
// line without ES_AUTOHSCROLL, several lines without ES_AUTOVSCROLL).
bool textFits(EditState& st, const std::u32string& text);
void measureFont(EditState& st);

// Editing (EditControl.cpp). Each answers false when nothing changed; the
// parent may destroy the edit while it hears a notification (then
// `st.dead` is set and the caller must stop).
bool notifyParent(EditState& st, WORD code);
// Replaces the selection: the case styles, the single-line rule, the limit
// and the room of an edit that does not scroll apply. A typed change joins
// the typing before it in one undo step.
bool replaceSelection(EditState& st, std::u32string insert, bool undoable, bool typed);
bool copySelection(EditState& st);
bool pasteClipboard(EditState& st);
bool undoEdit(EditState& st);
void selectRange(EditState& st, std::size_t anchor, std::size_t caret);

// The rich-edit messages (RichEdit.cpp); false for the others.
bool handleRichMessage(EditState& st, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Painting (EditPaint.cpp).
void paintEdit(EditState& st);
void placeCaret(EditState& st);

}  // namespace win
