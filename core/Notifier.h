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
#include <memory>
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
        if (!state)
            state = std::make_unique<State>();
        std::vector<ListenerType*>& listeners = state->listeners;
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            return;
        listeners.push_back(listener);
        onListenerAdded(listener);
    }

    void removeListener(ListenerType* listener) {
        if (!state)
            return;
        std::vector<ListenerType*>& listeners = state->listeners;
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
        for (Dispatch* d = state->currentDispatch; d; d = d->outer) {
            if (d->count > r)
                --d->count;
            if (d->index >= r)
                --d->index;
        }
        listeners.erase(it);
    }

    // Delivers the event to every listener present when it starts.
    void notify(const E& event) {
        if (!state)
            return;
        State& s = *state;
        Dispatch dispatch{0, s.listeners.size(), s.currentDispatch};
        s.currentDispatch = &dispatch;
        struct Restore {
            State& s;
            Dispatch* outer;
            ~Restore() { s.currentDispatch = outer; }
        } restore{s, dispatch.outer};
        for (; dispatch.index < dispatch.count; ++dispatch.index)
            deliver(s.listeners[dispatch.index], event);
    }

    bool hasListeners() const { return state && !state->listeners.empty(); }
    std::size_t numListeners() const { return state ? state->listeners.size() : 0; }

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

    // The list and the running deliveries, made by the first listener:
    // most sources (every part of a place) never have one, and an empty
    // notifier is then two words instead of five.
    struct State {
        std::vector<ListenerType*> listeners;
        Dispatch* currentDispatch = nullptr;
    };
    std::unique_ptr<State> state;
};

}  // namespace VNT
