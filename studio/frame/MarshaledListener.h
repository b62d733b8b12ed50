// A listener whose events arrive on the thread that made it: each event is
// copied and posted through that thread's marshal window, then handed to
// onMarshaledEvent from the thread's message loop. Make and destroy it on
// the same thread, which must run a message loop. Events still on their way
// when the listener goes are delivered to nobody and deleted once.
#pragma once

#include "studio/frame/CMarshalWindow.h"
#include "core/Notifier.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

namespace VNT {

template <class Source, class Event>
class MarshaledListener : public Listener<Source, Event> {
public:
    MarshaledListener() : window(CMarshalWindow::forCurrentThread()) {}
    virtual ~MarshaledListener() {
        discardPending();
        CMarshalWindow::release(window);
    }
    MarshaledListener(const MarshaledListener&) = delete;
    MarshaledListener& operator=(const MarshaledListener&) = delete;

    // Any thread: copies the event and posts it.
    void onEvent(Source* source, const Event& event) final {
        auto* copy = new EventData(this, window, source, event);
        std::lock_guard<std::recursive_mutex> lock(window->lock());
        pending.push_back(copy);
        if (!window->post(copy))
            pending.pop_back();
    }

    // Events posted to this listener and not yet delivered are delivered to
    // nobody (a view that changes what it shows drops the old one's).
    void discardPending() {
        std::lock_guard<std::recursive_mutex> lock(window->lock());
        for (EventData* event : pending)
            event->listener = nullptr;
        pending.clear();
    }

protected:
    // On the listener's own thread.
    virtual void onMarshaledEvent(Source* source, const Event& event) = 0;

private:
    struct EventData : EventDataBase {
        EventData(MarshaledListener* listener, CMarshalWindow* window, Source* source, const Event& event)
            : listener(listener), window(window), source(source), event(event) {}
        void deliver() override {
            MarshaledListener* target;
            {
                std::lock_guard<std::recursive_mutex> lock(window->lock());
                target = listener;
                if (!target)
                    return;
                auto& list = target->pending;
                list.erase(std::remove(list.begin(), list.end(), this), list.end());
            }
            try {
                target->onMarshaledEvent(source, event);
            } catch (const std::exception& e) {
                reportListenerException(e);
            }
        }
        MarshaledListener* listener;
        // Delivery runs inside this window's message handler, so it lives.
        CMarshalWindow* window;
        Source* source;
        Event event;
    };

    CMarshalWindow* window;
    std::vector<EventData*> pending;
};

}  // namespace VNT
