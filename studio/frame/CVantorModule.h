// The automation server module: registers and unregisters the server
// (/Regserver, /Unregserver), exports the class objects on the session bus
// in the studio and automation modes, and ends a process started for
// automation once the last object a client held is released and it has no
// window of its own.
#pragma once

#include "platform/com/ComTypes.h"

#include <memory>
#include <string>

namespace win {
class AutomationBus;
}

namespace VNT {

class CVantorApp;

class CVantorModule {
public:
    explicit CVantorModule(CVantorApp& app);
    ~CVantorModule();
    CVantorModule(const CVantorModule&) = delete;
    CVantorModule& operator=(const CVantorModule&) = delete;

    // The application id script (103) with %APPID% the application id.
    static win::HRESULT UpdateRegistryAppId(bool doRegister);
    // Every class-table entry's script in table order (%MODULE% this
    // executable, %APPID% empty), stopping at the first failure; then the
    // D-Bus service file that starts this executable with /Automation
    // (removed again on unregistration).
    static win::HRESULT RegisterServer(const std::string& modulePath);
    static win::HRESULT UnregisterServer();
    // $XDG_DATA_HOME/dbus-1/services/org.vantor.Automation.service; empty
    // without a home folder.
    static std::string serviceFilePath();

    // Exports the class objects; false with the reason when there is no
    // session bus. `automated`: the process was started for automation and
    // ends after the last release while it has no main window.
    bool RegisterClassObjects(bool automated, std::string* error);
    void RevokeClassObjects();

private:
    CVantorApp& app;
    std::unique_ptr<win::AutomationBus> bus;
    struct Shell;
    std::unique_ptr<Shell> shell;
};

}  // namespace VNT
