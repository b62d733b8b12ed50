// The automation type library "VantorLib" 1.3 in code: every interface with
// its dispatch ids and parameters, the enums, the co-classes and the class
// table with the registration scripts the server writes into HKCR; and the
// error-reporting convention every automation method follows.
#pragma once

#include "platform/com/Registrar.h"
#include "platform/com/TypeInfo.h"

#include <string>
#include <vector>

namespace VNT {

namespace automation {

// Library.
extern const win::GUID LIBID_VantorLib;  // {03E1C8ED-C1C6-47BF-B9B9-A37B677318DD}
extern const win::GUID APPID_Vantor;     // {A40F941A-3670-40DA-85B9-39A7F53511B9}

// Classes.
extern const win::CLSID CLSID_App;
extern const win::CLSID CLSID_Workspace;
extern const win::CLSID CLSID_Content;
extern const win::CLSID CLSID_LuaFunction;
extern const win::CLSID CLSID_BrowserViewExternal;

// Interfaces.
const win::InterfaceInfo& IApp();
const win::InterfaceInfo& IWorkspace();
const win::InterfaceInfo& IContent();
const win::InterfaceInfo& ILuaFunction();
const win::InterfaceInfo& IBrowserViewExternal();

// Enums: WINDOW_TYPE and ERROR_REPORTING.
enum WindowType { NoWindowType = 0, PlayWindowType = 2 };
enum ErrorReportingValue { DontReport = 0, Prompt = 1, Report = 2 };

// One entry of the class table (the server's object map), in table order:
// Workspace, App, BrowserViewExternal, Content, LuaFunction. LuaFunction
// uses the Content class's registration script, as the table says.
struct ClassEntry {
    const char* name;  // "App"
    const win::CLSID* clsid;
    const win::InterfaceInfo& (*table)();
    int script;  // the registration script's number: 106, 110, 116, 119
};
const std::vector<ClassEntry>& classTable();

// The registration script of a class (106, 110, 116 or 119) and of the
// application id (103), with %MODULE% and %APPID% left to replace.
win::RegistryScript registrationScript(int number);
// The type library's own keys (TypeLib\{library id}\1.3), written after
// the classes on registration and removed whole on unregistration; the
// replacements are %MODULE% and %MODULEDIR%.
win::RegistryScript typeLibraryScript();

// The ProgID a class's errors name as their source: the "ProgID" value its
// script writes ("Vantor.App.2" for App); "" for a class with no script of
// its own.
std::string progIdOf(const win::CLSID& clsid);

}  // namespace automation

// Reports a failing automation method: the text printed as an error and
// set as the thread's rich error information (source: the class's ProgID).
// Returns the code, or DISP_E_EXCEPTION for 0.
win::HRESULT ReportAutomationError(const win::CLSID& clsid, const std::string& text, win::HRESULT code);
// The same for an exception's text; returns DISP_E_EXCEPTION.
win::HRESULT ReportAutomationException(const win::CLSID& clsid, const std::exception& e);

}  // namespace VNT
