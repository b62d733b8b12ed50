// A listener on one notifier that forwards its events to a function, and
// leaves the notifier when it is disconnected, reconnected or destroyed.
#pragma once

#include "core/Notifier.h"

#include <functional>
#include <utility>

namespace VNT::RenderBase {

template <class S, class E>
class Subscription : public Listener<S, E> {
public:
    using Handler = std::function<void(const E&)>;

    Subscription() = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    virtual ~Subscription() { disconnect(); }

    void connect(Notifier<S, E>* source, Handler handler) {
        disconnect();
        if (!source)
            return;
        handler_ = std::move(handler);
        source_ = source;
        source_->addListener(this);
    }
    void disconnect() {
        if (source_)
            source_->removeListener(this);
        source_ = nullptr;
    }
    bool connected() const { return source_ != nullptr; }

    void onEvent(S*, const E& event) override {
        if (handler_)
            handler_(event);
    }

private:
    Notifier<S, E>* source_ = nullptr;
    Handler handler_;
};

}  // namespace VNT::RenderBase
