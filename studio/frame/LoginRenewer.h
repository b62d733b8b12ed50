// Keeps the user's web login alive while the studio's main frame exists: a
// worker thread "LoginRenewer" requests the service's keep-alive page (the
// base URL followed by "/Game/KeepAlivePinger.ashx") and waits as long as
// the service's answer asks before the next request.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace VNT {

class worker_thread;

// The time the renewer waits by: a clock and a sleep that ends early when
// woken. Tests give one of their own.
class RenewerClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~RenewerClock() = default;
    virtual time_point now() = 0;
    // Returns at the time, or at once when woken (now or before).
    virtual void sleepUntil(time_point when) = 0;
    // Ends the sleep under way and every later one.
    virtual void wake() = 0;
};

// The steady clock and a condition variable.
std::shared_ptr<RenewerClock> makeSteadyRenewerClock();
// The same with a minute that lasts `minute` of real time.
std::shared_ptr<RenewerClock> makeSteadyRenewerClock(std::chrono::milliseconds minute);

// The clock of the debug setting VANTOR_RENEWER_MINUTE_MS, the real length
// of one of the renewer's minutes in milliseconds (a whole number from 1 to
// 60000), so that the program's renewals can be watched without waiting:
// null (the ordinary clock) when the text is null, else the scaled clock, or
// null with the reason in *error when the text is not such a number.
std::shared_ptr<RenewerClock> renewerClockFromSetting(const char* text, std::string* error);

class LoginRenewer {
public:
    static constexpr const char* kPath = "/Game/KeepAlivePinger.ashx";
    // The wait after a request that failed.
    static constexpr int kFailedWaitMinutes = 5;
    // The longest keep-alive answer read; a longer one fails the request.
    static constexpr std::size_t kBodyMost = 4096;

    // Requests at once, then after each wait, which it announces as the
    // information "renewLogin: next request in N minutes". The base URL is read here, on
    // the calling thread; a null clock is the steady clock.
    explicit LoginRenewer(std::shared_ptr<RenewerClock> clock = nullptr);
    // The same for a URL of the caller's.
    LoginRenewer(const std::string& url, std::shared_ptr<RenewerClock> clock);
    // Stops the thread: a wait ends at once, a request under way finishes
    // on its own without holding up the caller.
    ~LoginRenewer();
    LoginRenewer(const LoginRenewer&) = delete;
    LoginRenewer& operator=(const LoginRenewer&) = delete;

    const std::string& url() const { return url_; }

    // Minutes until the next request after the service answered body: its
    // leading decimal number (blanks before it skipped) when above 0, at
    // most 30; 1 for 0, a negative number or no number at all.
    static int waitMinutes(const std::string& body);

private:
    struct State;
    std::string url_;
    std::shared_ptr<State> state_;
    std::unique_ptr<worker_thread> worker_;
};

}  // namespace VNT
