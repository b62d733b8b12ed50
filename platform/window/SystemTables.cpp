/*
 * Holds the system-wide window settings (non-client metrics, fonts, interface flags, work area) in
 * one process-wide record and answers metric and parameter queries from it. GetSystemMetrics
 * derives its sizes from that record and from the back end's screen, while SystemParametersInfo
 * reads and replaces the record's fields. A mutex that isn't recursive guards the record, so
 * readers copy what they need and release it before they call the back end, ask for the work area
 * or send messages. Setting changes, when the caller asks for it, and system colour changes are
 * announced to the top-level windows through one shared broadcast.
 */
#include "platform/window/SystemTables.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/WindowSystem.h"

#include <cstring>
#include <mutex>

namespace win {

namespace {

// A negative height asks the font mapper for a character height rather than a cell height, so -11
// means characters of 11 pixels, without the internal leading.
LOGFONT tahoma(int height, int weight) {
    LOGFONT f;
    f.lfHeight = height;
    f.lfWeight = weight;
    std::strcpy(f.lfFaceName, "Tahoma");
    return f;
}

NONCLIENTMETRICS classicMetrics() {
    NONCLIENTMETRICS m;
    m.iBorderWidth = 1;
    m.iScrollWidth = 16;
    m.iScrollHeight = 16;
    m.iCaptionWidth = 18;
    m.iCaptionHeight = 18;
    m.lfCaptionFont = tahoma(-11, 700);
    m.iSmCaptionWidth = 12;
    m.iSmCaptionHeight = 15;
    m.lfSmCaptionFont = tahoma(-11, 700);
    m.iMenuWidth = 18;
    m.iMenuHeight = 18;
    m.lfMenuFont = tahoma(-11, 400);
    m.lfStatusFont = tahoma(-11, 400);
    m.lfMessageFont = tahoma(-11, 400);
    return m;
}

// `lock` guards every other field. `workArea` means something only while `hasWorkArea` is true;
// until then the area comes from the back end or the screen.
struct Tables {
    std::mutex lock;
    NONCLIENTMETRICS metrics = classicMetrics();
    LOGFONT iconTitleFont = tahoma(-11, 400);
    bool hasWorkArea = false;
    RECT workArea;
    BOOL keyboardCues = FALSE;
    BOOL menuAnimation = FALSE;
    BOOL menuFade = FALSE;
    BOOL dropShadow = TRUE;
    BOOL flatMenu = FALSE;
    UINT wheelLines = 3;
    BOOL dragFullWindows = TRUE;
};

Tables& tables() {
    // Created at first use and never deleted, so static destructors running at exit can still read
    // the settings.
    static Tables* t = new Tables;
    return *t;
}

SIZE screenSize() {
    Backend* b = sys().backend;
    // With no back end attached the screen counts as 1280 by 1024, which keeps the metrics derived
    // from it usable.
    return b ? b->screenSize() : SIZE{1280, 1024};
}

// Every top-level of the process gets the message once.
void tellTopLevels(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handles are collected under the table lock and messaged after it is released. A handler may
    // create or destroy windows, which would change `children` in the middle of the walk, and a
    // slow one would keep the lock from other threads. Handles are kept rather than Window
    // pointers because an earlier receiver may destroy a later one.
    std::vector<HWND> tops;
    {
        WindowSystem& s = sys();
        std::lock_guard<std::recursive_mutex> guard(s.tableLock);
        for (Window* t : desktopWindow()->children)
            tops.push_back(t->handle);
    }
    for (HWND h : tops)
        SendNotifyMessage(h, message, wParam, lParam);
}

void sysColorsChanged() { tellTopLevels(WM_SYSCOLORCHANGE, 0, 0); }

// Takes the flag by value, so the caller must hold the settings lock while it reads the field. A
// null `param` makes the whole query fail.
BOOL readFlag(BOOL value, void* param) {
    if (!param)
        return FALSE;
    *static_cast<BOOL*>(param) = value;
    return TRUE;
}

}  // namespace

void installSysColorListener() { setSysColorListener(&sysColorsChanged); }

// Drops the area stored by SPI_SETWORKAREA, so the next query follows the back end again. Nothing
// is broadcast here.
void forgetWorkArea() {
    Tables& t = tables();
    std::lock_guard<std::mutex> guard(t.lock);
    t.hasWorkArea = false;
}

// An area set by the program wins, then the back end's, then the whole screen. It takes the
// settings lock itself, so calling it with that lock held would deadlock.
RECT currentWorkArea() {
    Tables& t = tables();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (t.hasWorkArea)
            return t.workArea;
    }
    Backend* b = sys().backend;
    if (b)
        return b->workArea();
    const SIZE s = screenSize();
    return RECT{0, 0, s.cx, s.cy};
}

LOGFONT captionFont(bool small) {
    Tables& t = tables();
    std::lock_guard<std::mutex> guard(t.lock);
    return small ? t.metrics.lfSmCaptionFont : t.metrics.lfCaptionFont;
}

LOGFONT messageFont() {
    Tables& t = tables();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.metrics.lfMessageFont;
}

int GetSystemMetrics(int index) {
    const SIZE screen = screenSize();
    // The metrics are copied and the lock released before the switch, because several cases call
    // currentWorkArea, which takes the same lock. The copy also keeps one answer consistent if
    // another thread replaces the metrics meanwhile.
    NONCLIENTMETRICS m;
    {
        Tables& t = tables();
        std::lock_guard<std::mutex> guard(t.lock);
        m = t.metrics;
    }
    // With the default border width of 1 this gives 4.
    const int frame = 3 + m.iBorderWidth;  // a sizing border
    switch (index) {
    case SM_CXSCREEN: return screen.cx;
    case SM_CYSCREEN: return screen.cy;
    case SM_CXVSCROLL:
    case SM_CXHSCROLL:
    case SM_CXHTHUMB: return m.iScrollWidth;
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CYVTHUMB: return m.iScrollHeight;
    // The extra pixel is added to the stored height: the default 18 answers 19. The menu and small
    // caption heights follow the same rule.
    case SM_CYCAPTION: return m.iCaptionHeight + 1;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return m.iMenuHeight + 1;
    case SM_CXFULLSCREEN: {
        const RECT w = currentWorkArea();
        return w.right - w.left;
    }
    case SM_CYFULLSCREEN: {
        const RECT w = currentWorkArea();
        // The work area less one caption: a work area 1024 high with the default caption gives
        // 1024 - 19 = 1005.
        return w.bottom - w.top - (m.iCaptionHeight + 1);
    }
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXSIZE: return m.iCaptionWidth;
    case SM_CYSIZE: return m.iCaptionHeight;
    case SM_CXFRAME:
    case SM_CYFRAME: return frame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return m.iSmCaptionHeight + 1;
    case SM_CXSMSIZE: return m.iSmCaptionWidth;
    case SM_CYSMSIZE: return m.iSmCaptionHeight;
    case SM_CXMENUSIZE: return m.iMenuWidth;
    case SM_CYMENUSIZE: return m.iMenuHeight;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    // Room for a sizing border on both sides, beyond the screen's edges: 1280 + 2 * 4 = 1288 with
    // the defaults.
    case SM_CXMAXTRACK: return screen.cx + 2 * frame;
    case SM_CYMAXTRACK: return screen.cy + 2 * frame;
    case SM_CXMAXIMIZED: {
        const RECT w = currentWorkArea();
        return w.right - w.left + 2 * frame;
    }
    case SM_CYMAXIMIZED: {
        const RECT w = currentWorkArea();
        return w.bottom - w.top + 2 * frame;
    }
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVIRTUALSCREEN: return screen.cx;
    case SM_CYVIRTUALSCREEN: return screen.cy;
    case SM_CMONITORS: {
        Backend* b = sys().backend;
        int n = 0;
        RECT area, work;
        // Monitors are counted by asking for index 0, 1, 2 and on until the back end refuses one,
        // with 64 as the ceiling. The rectangles are discarded, and the answer is at least 1 even
        // without a back end.
        while (b && n < 64 && b->monitor(n, &area, &work))
            ++n;
        return n > 0 ? n : 1;
    }
    default: return 0;  // SM_SWAPBUTTON, SM_DEBUG, SM_DBCSENABLED, SM_REMOTESESSION, ...
    }
}

// Queries return from inside the switch, apart from the work area; setters store, mark `changed`
// and fall out to the broadcast. Bad arguments and unknown actions return FALSE before anything is
// stored or announced.
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* param, UINT winIni) {
    Tables& t = tables();
    // Set by any accepted setter, even when the new value equals the old one.
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        switch (action) {
        case SPI_GETNONCLIENTMETRICS: {
            auto* m = static_cast<NONCLIENTMETRICS*>(param);
            // The caller must fill in `cbSize` before a query too; any other size is refused and
            // the buffer stays untouched.
            if (!m || m->cbSize != sizeof(NONCLIENTMETRICS))
                return FALSE;
            *m = t.metrics;
            return TRUE;
        }
        case SPI_SETNONCLIENTMETRICS: {
            auto* m = static_cast<const NONCLIENTMETRICS*>(param);
            if (!m || m->cbSize != sizeof(NONCLIENTMETRICS) || m->iBorderWidth < 0 || m->iCaptionHeight < 0 ||
                m->iSmCaptionHeight < 0 || m->iMenuHeight < 0 || m->iScrollWidth < 0 || m->iScrollHeight < 0)
                return FALSE;
            t.metrics = *m;
            changed = true;
            break;
        }
        case SPI_GETICONTITLELOGFONT:
            if (!param || uiParam != sizeof(LOGFONT))
                return FALSE;
            *static_cast<LOGFONT*>(param) = t.iconTitleFont;
            return TRUE;
        case SPI_SETICONTITLELOGFONT:
            if (!param || uiParam != sizeof(LOGFONT))
                return FALSE;
            t.iconTitleFont = *static_cast<const LOGFONT*>(param);
            changed = true;
            break;
        case SPI_GETWORKAREA:
            if (!param)
                return FALSE;
            break;  // answered outside the lock (the back end's area)
        case SPI_SETWORKAREA: {
            const auto* r = static_cast<const RECT*>(param);
            // An empty or inverted rectangle is refused, so a stored work area has a positive
            // width and height.
            if (!r || r->right <= r->left || r->bottom <= r->top)
                return FALSE;
            t.workArea = *r;
            t.hasWorkArea = true;
            changed = true;
            break;
        }
        case SPI_GETKEYBOARDCUES: return readFlag(t.keyboardCues, param);
        case SPI_GETMENUANIMATION: return readFlag(t.menuAnimation, param);
        case SPI_GETMENUFADE: return readFlag(t.menuFade, param);
        case SPI_GETDROPSHADOW: return readFlag(t.dropShadow, param);
        case SPI_GETFLATMENU: return readFlag(t.flatMenu, param);
        case SPI_GETDRAGFULLWINDOWS: return readFlag(t.dragFullWindows, param);
        case SPI_GETWHEELSCROLLLINES:
            if (!param)
                return FALSE;
            *static_cast<UINT*>(param) = t.wheelLines;
            return TRUE;
        case SPI_SETKEYBOARDCUES:
            // The setter's value travels in the pointer itself: non-null means TRUE, and it is
            // never dereferenced. The matching query instead writes through `param`.
            t.keyboardCues = param != nullptr;
            changed = true;
            break;
        case SPI_SETMENUANIMATION:
            t.menuAnimation = param != nullptr;
            changed = true;
            break;
        case SPI_SETMENUFADE:
            t.menuFade = param != nullptr;
            changed = true;
            break;
        case SPI_SETDROPSHADOW:
            t.dropShadow = param != nullptr;
            changed = true;
            break;
        case SPI_SETFLATMENU:
            t.flatMenu = param != nullptr;
            changed = true;
            break;
        case SPI_SETDRAGFULLWINDOWS:
            // Unlike the flags above, this one takes its value from `uiParam`.
            t.dragFullWindows = uiParam != 0;
            changed = true;
            break;
        case SPI_SETWHEELSCROLLLINES:
            t.wheelLines = uiParam;
            changed = true;
            break;
        default: return FALSE;
        }
    }
    // `param` was checked for null in the switch. The call waits until here because
    // currentWorkArea locks the same mutex.
    if (action == SPI_GETWORKAREA) {
        *static_cast<RECT*>(param) = currentWorkArea();
        return TRUE;
    }
    // Sent after the lock is released, since a window handling the message is likely to read the
    // settings again. `wParam` carries the action, so receivers can tell which setting changed.
    if (changed && (winIni & SPIF_SENDCHANGE))
        tellTopLevels(WM_SETTINGCHANGE, action, 0);
    return TRUE;
}

}  // namespace win
