/*
 * Requests a URL over and over on a worker thread, with the answer deciding how long each pause
 * lasts. The thread calls State::renew() again as long as it returns more, and each call makes one
 * request and then sleeps on the clock. The renewer and its thread share the State, whose stopping
 * flag is set before the clock is woken. The clock may run faster than real time, which shortens
 * the pauses without changing the minutes that renew() computes.
 */
#include "studio/frame/LoginRenewer.h"

#include "studio/frame/BaseUrl.h"
#include "core/StandardOut.h"
#include "core/http/Http.h"
#include "core/worker_thread.h"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace VNT {

namespace {

// The renewer's time runs `scale` times as fast as the steady clock, from
// the moment the clock is made.
class SteadyRenewerClock : public RenewerClock {
public:
    explicit SteadyRenewerClock(double scale = 1.0) : scale_(scale), start_(std::chrono::steady_clock::now()) {}
    time_point now() override {
        const auto real = std::chrono::steady_clock::now();
        if (scale_ == 1.0)
            return real;
        return start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>((real - start_) * scale_);
    }
    void sleepUntil(time_point when) override {
        // Turns the scaled time back into real time, the inverse of now(). At scale 60, a wait
        // that ends 5 minutes after the start ends 5 real seconds after it.
        const time_point real =
            scale_ == 1.0
                ? when
                : start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>((when - start_) / scale_);
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate keeps spurious wake-ups from ending the sleep early, and returns at once
        // if wake() came before the wait began.
        condition_.wait_until(lock, real, [this] { return woken_; });
    }
    void wake() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays set for good, so a wake() that falls between two sleeps is not lost.
        woken_ = true;
        condition_.notify_all();
    }

private:
    const double scale_;
    const time_point start_;
    std::mutex mutex_;
    std::condition_variable condition_;
    bool woken_ = false;
};

}  // namespace

std::shared_ptr<RenewerClock> makeSteadyRenewerClock() { return std::make_shared<SteadyRenewerClock>(); }

std::shared_ptr<RenewerClock> makeSteadyRenewerClock(std::chrono::milliseconds minute) {
    // The scale is 60000 ms over the wanted length: a minute of 1000 ms gives 60.
    return std::make_shared<SteadyRenewerClock>(60000.0 / static_cast<double>(minute.count()));
}

std::shared_ptr<RenewerClock> renewerClockFromSetting(const char* text, std::string* error) {
    if (!text)
        return nullptr;
    long value = 0;
    const char* at = text;
    // At most five digits: nothing longer is in range, and nothing overflows.
    for (; *at >= '0' && *at <= '9' && at - text < 6; ++at)
        value = value * 10 + (*at - '0');
    // Refuses empty text, anything left after the digits, and values out of range; error is
    // written without a null check, so a caller passing text must supply it.
    if (at == text || *at != '\0' || value < 1 || value > 60000) {
        *error = "VANTOR_RENEWER_MINUTE_MS must be a whole number of milliseconds from 1 to 60000, not \"" +
                 std::string(text).substr(0, 40) + "\"";
        return nullptr;
    }
    return makeSteadyRenewerClock(std::chrono::milliseconds(value));
}

struct LoginRenewer::State {
    std::string url;
    std::shared_ptr<RenewerClock> clock;
    std::atomic<bool> stopping{false};

    // One request and the wait after it.
    worker_thread::work_result renew() {
        if (stopping)
            return worker_thread::done;
        // Stands unless the request succeeds: a throw from get() skips the assignment from the
        // body, and the warning and the sleep then use this value.
        int minutes = kFailedWaitMinutes;
        try {
            Http http(url);
            http.responseLimit = kBodyMost;
            std::string body;
            http.get(body);
            minutes = waitMinutes(body);
            StandardOut::singleton()->print(MessageType::Info, "renewLogin: next request in %d minutes", minutes);
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Warning,
                                            "renewLogin %s failed: %s; next request in %d minutes", url.c_str(),
                                            e.what(), minutes);
        }
        // Checked again because the request can take long; the destructor may have run meanwhile.
        if (stopping)
            return worker_thread::done;
        clock->sleepUntil(clock->now() + std::chrono::minutes(minutes));
        return stopping ? worker_thread::done : worker_thread::more;
    }
};

int LoginRenewer::waitMinutes(const std::string& body) {
    std::size_t at = 0;
    while (at < body.size() && std::isspace(static_cast<unsigned char>(body[at])))
        ++at;
    bool negative = false;
    if (at < body.size() && (body[at] == '+' || body[at] == '-'))
        negative = body[at++] == '-';
    // Only whether the number is above 30 matters: reading stops there, so
    // a long run of digits never overflows.
    long value = 0;
    // The limit is tested before each digit, so value never passes 309. "45" reads as 45 and gives
    // 30, "+7 x" gives 7, and "abc" gives 1.
    while (at < body.size() && std::isdigit(static_cast<unsigned char>(body[at])) && value <= 30)
        value = value * 10 + (body[at++] - '0');
    if (negative || value <= 0)
        return 1;
    return value > 30 ? 30 : static_cast<int>(value);
}

LoginRenewer::LoginRenewer(std::shared_ptr<RenewerClock> clock) : LoginRenewer(baseUrl() + kPath, std::move(clock)) {}

LoginRenewer::LoginRenewer(const std::string& url, std::shared_ptr<RenewerClock> clock)
    : url_(url), state_(std::make_shared<State>()) {
    state_->url = url_;
    state_->clock = clock ? std::move(clock) : makeSteadyRenewerClock();
    // The thread holds the state, so a request still under way when the
    // renewer goes finishes against it.
    std::shared_ptr<State> state = state_;
    worker_ = std::make_unique<worker_thread>([state] { return state->renew(); }, "LoginRenewer");
}

LoginRenewer::~LoginRenewer() {
    // Set before the wake, so that the thread, once out of its sleep, sees it and returns done
    // instead of requesting again.
    state_->stopping = true;
    state_->clock->wake();
    worker_.reset();
}

}  // namespace VNT
