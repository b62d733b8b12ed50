// Asking accessible objects the way a client does: child ids as VARIANTs,
// texts back as UTF-8, and the events raised through NotifyWinEvent.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/window/Modules.h"
#include "toolkit/common/system/Accessible.h"

#include <string>
#include <vector>

namespace acctest {

inline win::VARIANT child(long id) {
    win::VARIANT v{};
    v.vt = win::VT_I4;
    v.lVal = static_cast<win::LONG>(id);
    return v;
}

// A text the child answers (through `ask`), or "<error>" when the object
// refuses.
inline std::string text(VNT::CSTKAccessible& object, long id,
                        win::HRESULT (VNT::CSTKAccessible::*ask)(win::VARIANT, win::BSTR*)) {
    win::BSTR answer = nullptr;
    if ((object.*ask)(child(id), &answer) != win::S_OK)
        return "<error>";
    std::string result = win::Utf8FromBstr(answer);
    win::SysFreeString(answer);
    return result;
}

inline std::string name(VNT::CSTKAccessible& object, long id = 0) {
    return text(object, id, &VNT::CSTKAccessible::get_accName);
}

inline std::string keyboardShortcut(VNT::CSTKAccessible& object, long id = 0) {
    return text(object, id, &VNT::CSTKAccessible::get_accKeyboardShortcut);
}

// A VT_I4 answer (role, state), or -1 when the object refuses.
inline long role(VNT::CSTKAccessible& object, long id = 0) {
    win::VARIANT v{};
    return object.get_accRole(child(id), &v) == win::S_OK && v.vt == win::VT_I4 ? v.lVal : -1;
}

inline long state(VNT::CSTKAccessible& object, long id = 0) {
    win::VARIANT v{};
    return object.get_accState(child(id), &v) == win::S_OK && v.vt == win::VT_I4 ? v.lVal : -1;
}

struct Event {
    win::DWORD event;
    win::HWND hwnd;
    win::LONG objectId;
    win::LONG childId;
    bool operator==(const Event& o) const {
        return event == o.event && hwnd == o.hwnd && objectId == o.objectId && childId == o.childId;
    }
};

// Records the accessibility events raised while it lives.
class EventLog {
public:
    EventLog() {
        events().clear();
        win::setWinEventWatcher(&record);
    }
    ~EventLog() { win::setWinEventWatcher(nullptr); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    static std::vector<Event>& events() {
        static std::vector<Event> log;
        return log;
    }

private:
    static void record(win::DWORD event, win::HWND hwnd, win::LONG objectId, win::LONG childId) {
        events().push_back(Event{event, hwnd, objectId, childId});
    }
};

}  // namespace acctest
