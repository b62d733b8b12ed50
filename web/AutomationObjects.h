// The automation objects other programs drive: App (start games, open the
// studio, version, machine id, crash reports), Workspace (the automation
// face of one game), Content (a serialised piece of a game to upload),
// LuaFunction (one Lua function of a game) and BrowserViewExternal. Each is
// a dispatch object over its type table; every failure is reported through
// ReportAutomationError with its class.
#pragma once

#include "platform/com/AutomationBus.h"
#include "platform/com/Dispatch.h"
#include "web/AutomationTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace VNT {

class CWorkspace;
class DataModel;
namespace Lua {
class FunctionRef;
}

// What App asks of the application shell. Without one (set to null), the
// play window, the studio and the crash files are not available.
class AutomationShell {
public:
    virtual ~AutomationShell() = default;
    // The play window's document, reset or opened, its window shown; its
    // game. Throws std::runtime_error ("User cancelled", ...).
    virtual std::shared_ptr<CWorkspace> openPlayDocument() = 0;
    virtual bool launchIDE() = 0;
    virtual std::string version() = 0;
    virtual bool hasErrorFiles() = 0;
    virtual void sendErrorFiles(const std::string& url) = 0;
    virtual bool isUploadingErrorFiles() = 0;
    virtual void deleteErrorFiles() = 0;
    virtual std::string baseUrl() = 0;
};
void setAutomationShell(AutomationShell* shell);

// New objects with one reference for the caller. A workspace object made
// for a game shares it (the game closes when the last holder lets go).
win::HRESULT CreateAppObject(win::IDispatch** object);
win::HRESULT CreateWorkspaceObject(std::shared_ptr<CWorkspace> game, win::IDispatch** object);
win::HRESULT CreateContentObject(const std::string& text, win::IDispatch** object);
// A LuaFunction calling `function` in the game under the identity; a null
// function makes the empty object the class object makes.
win::HRESULT CreateLuaFunctionObject(std::shared_ptr<DataModel> game, const Lua::FunctionRef* function, int identity,
                                     win::IDispatch** object);
// Points a LuaFunction object at another function; its game and identity
// stay. False for an object of another class.
bool SetLuaFunctionTarget(win::IDispatch* object, const Lua::FunctionRef& function);
// isVantorIDE: whether the object belongs to a studio page; views make
// theirs without a module lock (web/BrowserViewExternal.h).
win::HRESULT CreateBrowserViewExternalObject(bool isVantorIDE, bool moduleLock, win::IDispatch** object);

// One class object per class-table entry, in table order, for the bus.
std::vector<win::AutomationBus::ClassObject> automationClassObjects();

// The machine identifier: the MD5 digest (32 lower-case hexadecimal digits)
// of the names of the machine's network interfaces other than loopback, in
// the system's order, each once. False with no such interface or more than
// 100.
bool MachineId(std::string* id);

}  // namespace VNT
