// Typed, synchronous events for native observers. A class S that announces
// an event E derives from Notifier<S, E>; an observer derives from
// Listener<S, E> and joins the notifier of one source object.
//
// Delivery runs on the raising thread, in order of addition, over the live
// listener list: a listener removed during a delivery is skipped safely, a
// listener added during a delivery first hears the next event, and a
// listener's std::exception is reported and does not stop the others.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

namespace VNT {

template <class S, class E>
class Listener {
public:
    virtual void onEvent(S* source, const E& event) = 0;

protected:
    // Whoever owns a listener removes it from its notifiers before
    // destroying it; the notifiers never delete listeners.
    ~Listener() = default;
};

// Reports a listener's exception as the warning "Exception caught in
// onEvent. %s" through the standard output.
void reportListenerException(const std::exception& e);

template <class S, class E>
class Notifier {
public:
    typedef Listener<S, E> ListenerType;

    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    // Appends a listener that is not yet in the list, then greets it.
    void addListener(ListenerType* listener) {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            return;
        listeners.push_back(listener);
        onListenerAdded(listener);
    }

    void removeListener(ListenerType* listener) {
        auto it = std::find(listeners.begin(), listeners.end(), listener);
        if (it == listeners.end())
            return;
        onListenerRemoved(listener);
        // The hook may have changed the list.
        it = std::find(listeners.begin(), listeners.end(), listener);
        if (it == listeners.end())
            return;
        const std::size_t r = static_cast<std::size_t>(it - listeners.begin());
        // Every running delivery keeps its place: the next listener moves into
        // the freed position, so a position at or behind it steps back one.
        // Index 0 wraps to the largest value and the loop's increment brings it
        // back to 0.
        for (Dispatch* d = currentDispatch; d; d = d->outer) {
            if (d->count > r)
                --d->count;
            if (d->index >= r)
                --d->index;
        }
        listeners.erase(it);
    }

    // Delivers the event to every listener present when it starts.
    void notify(const E& event) {
        Dispatch dispatch{0, listeners.size(), currentDispatch};
        currentDispatch = &dispatch;
        struct Restore {
            Notifier* n;
            Dispatch* outer;
            ~Restore() { n->currentDispatch = outer; }
        } restore{this, dispatch.outer};
        for (; dispatch.index < dispatch.count; ++dispatch.index)
            deliver(listeners[dispatch.index], event);
    }

    bool hasListeners() const { return !listeners.empty(); }
    std::size_t numListeners() const { return listeners.size(); }

protected:
    virtual void onListenerAdded(ListenerType* listener) {}
    virtual void onListenerRemoved(ListenerType* listener) {}

    // One guarded delivery; also used to replay missed events to a new
    // listener.
    void deliver(ListenerType* listener, const E& event) {
        try {
            listener->onEvent(static_cast<S*>(this), event);
        } catch (const std::exception& e) {
            reportListenerException(e);
        }
    }

private:
    struct Dispatch {
        std::size_t index;
        std::size_t count;
        Dispatch* outer;
    };

    std::vector<ListenerType*> listeners;
    Dispatch* currentDispatch = nullptr;
};

}  // namespace VNT
