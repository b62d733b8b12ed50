// What every control of this library shares with its window: the class
// (its one pointer of extra bytes holds the control's record), the record's
// life across handlers (a parent may destroy the control while it hears a
// notification: the record then lives on, marked dead, until the last
// handler under way returns) and the colours the parent chooses.
#pragma once

#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <string>

namespace win {

// Registers a class of the controls (CS_DBLCLKS) unless it exists.
void registerControlClass(const char* name, WNDPROC proc, HCURSOR cursor);

// The parent's answer to a WM_CTLCOLOR request for the control: a brush, or
// null when the parent has none (or the control has no parent).
HBRUSH askParentColors(HWND control, HDC dc, UINT message);

// Sets a frame bar (SB_VERT or SB_HORZ) of the control to 0..max with the
// page and position, when they differ from the bar's; `keepShown` keeps a
// bar with nothing to scroll shown disabled instead of hiding it.
void updateControlScrollBar(HWND control, int bar, int max, int page, int pos, bool keepShown);

// Hit tests' flags for a point outside the control's client area: `above`
// or `below`, with `toLeft` or `toRight`; 0 for a point inside.
struct OutsideFlags {
    UINT above, below, toLeft, toRight;
};
UINT outsideClient(HWND control, POINT pt, const OutsideFlags& flags);

// The height of the font's characters (TEXTMETRIC::tmHeight) as the
// control's window draws them.
int controlFontHeight(HWND control, HGDIOBJ font);
// The width of the text in the font as the control's window draws it.
int controlTextWidth(HWND control, HGDIOBJ font, const std::string& text);

// Tells assistive programs (through the accessibility bridge, when one
// runs) that the control's item `child` (1-based; 0 the control itself)
// became selected or took the focus.
void raiseItemSelected(HWND control, LONG child);
void raiseItemFocused(HWND control, LONG child);
// ... or that its state (a check) changed.
void raiseItemStateChanged(HWND control, LONG child);

// The EDIT class's own procedure: where a control's subclass of its edit
// child passes the edit's messages once the control lets go of it.
WNDPROC editClassProc();

// Records have `int busy` and `bool dead`.
template <class Record>
Record* controlRecord(HWND hwnd) {
    return reinterpret_cast<Record*>(GetWindowLongPtr(hwnd, 0));
}

template <class Record>
void attachRecord(HWND hwnd, Record* record) {
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(record));
}

// At WM_NCDESTROY: the window lets go of its record, which goes now or when
// the last handler holding it returns.
template <class Record>
void releaseRecord(HWND hwnd, Record* record) {
    SetWindowLongPtr(hwnd, 0, 0);
    record->dead = true;
    if (record->busy == 0)
        delete record;
}

template <class Record>
class RecordHold {
public:
    explicit RecordHold(Record* record) : record_(record) { ++record_->busy; }
    ~RecordHold() {
        if (--record_->busy == 0 && record_->dead)
            delete record_;
    }
    RecordHold(const RecordHold&) = delete;
    RecordHold& operator=(const RecordHold&) = delete;

private:
    Record* record_;
};

// WM_PAINT of a control that draws all of its client area with `paint`.
template <class Record>
LRESULT paintControl(Record& st, void (*paint)(Record&, HDC)) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(st.hwnd, &ps);
    paint(st, dc);
    EndPaint(st.hwnd, &ps);
    return 0;
}

// The window procedure of a control whose record is a plain `Record`
// (with `hwnd`, `busy` and `dead`): the record is made at WM_NCCREATE,
// released at WM_NCDESTROY, and held while `handle` runs.
template <class Record>
LRESULT runControl(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                   LRESULT (*handle)(Record&, UINT, WPARAM, LPARAM)) {
    if (message == WM_NCCREATE) {
        auto* st = new Record;
        st->hwnd = hwnd;
        attachRecord(hwnd, st);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    auto* st = controlRecord<Record>(hwnd);
    if (!st || st->dead)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        releaseRecord(hwnd, st);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    RecordHold<Record> hold(st);
    return handle(*st, message, wParam, lParam);
}

}  // namespace win
