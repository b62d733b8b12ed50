// The automation server on the session bus: class objects and live objects
// exported from the UI thread's main context, so calls are answered inside
// every message loop.
//
//   well-known name   org.vantor.Automation (a second process that cannot
//                     own it serves under its unique name and logs that)
//   class objects     /org/vantor/Automation/class/<Class>, interface
//                     org.vantor.Automation.ClassFactory, method
//                     CreateInstance () -> o
//   live objects      /org/vantor/Automation/object/<n>, interfaces
//                     org.vantor.I<Name> (one method per member, a property
//                     get under the member's name) and
//                     org.vantor.Automation.Dispatch: GetIDsOfNames (s) -> i,
//                     Invoke (i a(qv)) -> (qv), Release ()
//   parameters        BSTR s, enums and longs i, VARIANT_BOOL b, interfaces
//                     o, VARIANT (qv), SAFEARRAY(VARIANT) a(qv); a member's
//                     trailing optional VARIANTs travel as one a(qv) of the
//                     given ones (WireVariant.h has the (qv) forms)
//   failures          the error org.vantor.Automation.Error, message
//                     "0xHHHHHHHH SOURCE: DESCRIPTION"
//
// Every object path handed to a caller is one reference of that caller's
// connection; Release gives it back. When a caller leaves the bus, the
// references it still holds are kept for a grace period (10 seconds): a
// call on the object from another connection in that time takes them over,
// so one-shot clients (a shell's gdbus calls) can chain calls; after it
// they are released, so a client that crashed keeps nothing alive. An
// object with no references left is unexported and released by the server.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/com/WireVariant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win {

class AutomationBus {
public:
    struct ClassObject {
        std::string name;        // "App": the path's last element
        IClassFactory* factory;  // the server holds one reference
        const InterfaceInfo* table;
    };

    static constexpr const char* kBusName = "org.vantor.Automation";
    static constexpr const char* kRootPath = "/org/vantor/Automation";
    static constexpr const char* kErrorName = "org.vantor.Automation.Error";
    // The largest call accepted; a larger one is refused before decoding.
    static constexpr std::size_t kMaxCallBytes = 64u << 20;

    // Exports the class objects on the session bus and asks for the name.
    // Null with the reason in *error when there is no session bus. `log`
    // receives the server's notes (the name taken by another process).
    // Calls larger than maxCallBytes are refused.
    static constexpr unsigned kDefaultGraceMs = 10000;
    static std::unique_ptr<AutomationBus> start(std::vector<ClassObject> classes,
                                                std::function<void(const std::string&)> log, std::string* error,
                                                unsigned graceMs = kDefaultGraceMs,
                                                std::size_t maxCallBytes = kMaxCallBytes);
    // Unexports everything and releases every object and class object.
    ~AutomationBus();
    AutomationBus(const AutomationBus&) = delete;
    AutomationBus& operator=(const AutomationBus&) = delete;

    // The connection's unique name (":1.42").
    std::string uniqueName() const;
    // Objects exported now.
    std::size_t liveObjects() const;
    // The D-Bus introspection of one interface table.
    static std::string introspection(const InterfaceInfo& table);
    // "0xHHHHHHHH SOURCE: DESCRIPTION" of a failure; a standard text when
    // there is no description.
    static std::string errorText(HRESULT code, const std::string& source, const std::string& description);

    struct State;

private:
    AutomationBus() = default;
    std::unique_ptr<State> state;
};

}  // namespace win
