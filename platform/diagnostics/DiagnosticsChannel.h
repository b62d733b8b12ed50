// The control channel of a program started with --diagnostics: exports
// org.vantor.Diagnostics at /org/vantor/Diagnostics on the session bus, its
// calls answered on the UI thread's main context (so inside every message
// loop). Start and stop it on the UI thread. Stopping is over when the
// channel is destroyed: its name is released and no work of it is left on
// GLib's threads (the session bus connection stays open for the process).
#pragma once

#include <memory>
#include <string>

namespace diag {

class DiagnosticsChannel {
public:
    ~DiagnosticsChannel();
    DiagnosticsChannel(const DiagnosticsChannel&) = delete;
    DiagnosticsChannel& operator=(const DiagnosticsChannel&) = delete;

    // Null with the reason in *error when there is no session bus.
    static std::unique_ptr<DiagnosticsChannel> start(std::string* error);

private:
    DiagnosticsChannel() = default;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace diag
