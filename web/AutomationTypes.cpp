/*
 * Describes the automation classes as data and reports their errors. An object hands its table to
 * DispatchObject and gets the table's dispids and argument slots back in InvokeMember, so a table
 * and its switch have to change together. classTable ties the classes to their ids and tables,
 * while kScripts holds the names that registrationScript writes and progIdOf looks up.
 * ReportAutomationError uses that lookup to name the source of an error.
 */
#include "web/AutomationTypes.h"

#include "core/StandardOut.h"
#include "platform/com/Dispatch.h"

#include <exception>

namespace VNT {
namespace automation {

using win::MemberInfo;
using win::MemberKind;
using win::ParamInfo;
using win::ParamType;

// Clients and the registry find the library and its classes by these ids, so changing one cuts off
// programs that were built or registered with the old value.
const win::GUID LIBID_VantorLib = {0x03E1C8ED, 0xC1C6, 0x47BF, {0xB9, 0xB9, 0xA3, 0x7B, 0x67, 0x73, 0x18, 0xDD}};
const win::GUID APPID_Vantor = {0xA40F941A, 0x3670, 0x40DA, {0x85, 0xB9, 0x39, 0xA7, 0xF5, 0x35, 0x11, 0xB9}};

const win::CLSID CLSID_Workspace = {0xABB1FABF, 0xE42E, 0x45B8, {0x81, 0xB4, 0x39, 0xB1, 0xCF, 0x16, 0x01, 0x42}};
const win::CLSID CLSID_App = {0xEEC6B245, 0x01BE, 0x4A51, {0x92, 0xBA, 0x2A, 0xFD, 0xAF, 0x97, 0x58, 0x1B}};
const win::CLSID CLSID_Content = {0x19821FDD, 0x546E, 0x4284, {0xA9, 0x25, 0xB2, 0xC5, 0xD7, 0xCC, 0x30, 0x84}};
const win::CLSID CLSID_LuaFunction = {0x7FD4F714, 0x8BA6, 0x47D0, {0xAB, 0xBF, 0x0D, 0x6F, 0x11, 0x63, 0x52, 0x1A}};
const win::CLSID CLSID_BrowserViewExternal = {
    0x70EBD57E, 0xFD0D, 0x4032, {0xB0, 0x90, 0x92, 0x44, 0xAA, 0x7D, 0xED, 0x6E}};

namespace {

const win::IID IID_IApp = {0x54F58168, 0x734E, 0x4379, {0xB1, 0x98, 0x64, 0xB0, 0x82, 0x6A, 0x00, 0x2E}};
const win::IID IID_IWorkspace = {0x0730C3C6, 0x092D, 0x4F45, {0xB8, 0xB9, 0xBD, 0xEB, 0x82, 0xDE, 0x1C, 0x7B}};
const win::IID IID_IContent = {0xD63F927A, 0x1170, 0x4239, {0x9C, 0x1D, 0x06, 0xE8, 0xA6, 0x58, 0xF3, 0x00}};
const win::IID IID_ILuaFunction = {0xD5AB3A9C, 0xC462, 0x48BA, {0xA4, 0x30, 0x34, 0xB2, 0x27, 0x34, 0x0E, 0x42}};
const win::IID IID_IBrowserViewExternal = {
    0xE2ECE10D, 0x9997, 0x414B, {0xB4, 0x0B, 0x09, 0x28, 0xB8, 0xF3, 0xCA, 0xDB}};

// FRESTRICTED marks a member as off limits to macro languages, and FHIDDEN keeps it out of object
// browsers. The two Workspace members that save to a path carry both.
constexpr unsigned kRestrictedHidden = win::FUNCFLAG_FRESTRICTED | win::FUNCFLAG_FHIDDEN;

// The true marks a parameter as optional. InvokeMember reads all four slots without checking a
// count, so an omitted argument still needs its slot.
std::vector<ParamInfo> fourOptionalVariants() {
    return {{"arg1", ParamType::Variant, true},
            {"arg2", ParamType::Variant, true},
            {"arg3", ParamType::Variant, true},
            {"arg4", ParamType::Variant, true}};
}

// Optional parameters have to follow the required one. ExecScript gets script, arg1, arg2, arg3,
// arg4, which is why its arguments start at slot 1.
std::vector<ParamInfo> withFourOptional(ParamInfo first) {
    std::vector<ParamInfo> params{first};
    for (const ParamInfo& p : fourOptionalVariants())
        params.push_back(p);
    return params;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference may be stored. Clients
// can bind to these numbers, so an existing member must keep its own; 3 is unused.
const win::InterfaceInfo& IApp() {
    static const win::InterfaceInfo table{
        "IApp",
        IID_IApp,
        {
            {1, "CreateGame", MemberKind::Method, {{"WindowType", ParamType::Long}}, ParamType::Dispatch},
            {2, "LaunchIDE", MemberKind::Method, {}},
            {4, "Version", MemberKind::PropertyGet, {}, ParamType::Bstr},
            {5, "ErrorReporting", MemberKind::PropertyGet, {}, ParamType::Long},
            {6, "HasErrorFiles", MemberKind::PropertyGet, {}, ParamType::Bool},
            {7, "SendErrorFiles", MemberKind::Method, {{"url", ParamType::Bstr}}},
            {8, "IsUploadingErrorFiles", MemberKind::PropertyGet, {}, ParamType::Bool},
            {9, "DeleteErrorFiles", MemberKind::Method, {}},
            {10, "ClearFileCache", MemberKind::Method, {}},
            {11, "ID", MemberKind::PropertyGet, {}, ParamType::Bstr},
            {12, "VantorAuthenticate", MemberKind::Method, {{"url", ParamType::Bstr}, {"ticket", ParamType::Bstr}}},
        }};
    return table;
}

// The return types mirror what CWorkspaceObject stores: a Content object for the two Write members
// and an array of variants for the two script members.
const win::InterfaceInfo& IWorkspace() {
    static const win::InterfaceInfo table{
        "IWorkspace",
        IID_IWorkspace,
        {
            {3, "SaveToFile", MemberKind::Method, {{"pathName", ParamType::Bstr}}, ParamType::None, kRestrictedHidden},
            {4,
             "SaveSelectionToFile",
             MemberKind::Method,
             {{"pathName", ParamType::Bstr}},
             ParamType::None,
             kRestrictedHidden},
            {5, "Insert", MemberKind::Method, {{"url", ParamType::Bstr}}, ParamType::None, 0, "method Insert"},
            {6, "Write", MemberKind::Method, {}, ParamType::Dispatch, 0, "method Write"},
            {7, "WriteSelection", MemberKind::Method, {}, ParamType::Dispatch, 0, "method WriteSelection"},
            {8, "ExecScript", MemberKind::Method, withFourOptional({"script", ParamType::Bstr}), ParamType::SafeArray,
             0, "method ExecScript"},
            {9, "ExecUrlScript", MemberKind::Method, withFourOptional({"url", ParamType::Bstr}), ParamType::SafeArray,
             0, "method ExecUrlScript"},
            {10, "Close", MemberKind::Method, {}, ParamType::None, 0, "method Close"},
        }};
    return table;
}

const win::InterfaceInfo& IContent() {
    static const win::InterfaceInfo table{
        "IContent",
        IID_IContent,
        {{1, "Upload", MemberKind::Method, {{"url", ParamType::Bstr}}, ParamType::None, 0, "method Upload"}}};
    return table;
}

const win::InterfaceInfo& ILuaFunction() {
    static const win::InterfaceInfo table{
        "ILuaFunction",
        IID_ILuaFunction,
        {
            {1, "Call", MemberKind::Method, fourOptionalVariants(), ParamType::Variant},
            {2, "CallEx", MemberKind::Method, {{"args", ParamType::SafeArray, true}}, ParamType::SafeArray},
        }};
    return table;
}

const win::InterfaceInfo& IBrowserViewExternal() {
    static const win::InterfaceInfo table{
        "IBrowserViewExternal",
        IID_IBrowserViewExternal,
        {
            {1, "IsVantorIDE", MemberKind::PropertyGet, {}, ParamType::Bool, 0, "property IsVantorIDE"},
            {2, "GetApp", MemberKind::Method, {}, ParamType::Dispatch},
        }};
    return table;
}

// automationClassObjects follows this order and picks each factory by name, so renaming an entry
// needs the same change there. The entries hold accessor addresses, so listing a class does not
// build its table. The last number is matched against kScripts, such as 106 for Workspace.
const std::vector<ClassEntry>& classTable() {
    static const std::vector<ClassEntry> table{
        {"Workspace", &CLSID_Workspace, &IWorkspace, 106},
        {"App", &CLSID_App, &IApp, 110},
        {"BrowserViewExternal", &CLSID_BrowserViewExternal, &IBrowserViewExternal, 119},
        {"Content", &CLSID_Content, &IContent, 116},
        {"LuaFunction", &CLSID_LuaFunction, &ILuaFunction, 116},
    };
    return table;
}

namespace {

struct ScriptText {
    int number;
    const char* description;
    const char* versioned;    // the version-dependent key
    const char* independent;  // the version-independent key
    const char* current;      // "CurVer" and "ProgID"
    const win::CLSID* clsid;
};

// A class with no row here, such as LuaFunction, gets no ProgID from progIdOf.
const ScriptText kScripts[] = {
    {106, "Workspace Class", "Vantor.Workspace.1", "Vantor.Workspace", "Vantor.Workspace.1", &CLSID_Workspace},
    {110, "App Class", "Vantor.App.1", "Vantor.App", "Vantor.App.2", &CLSID_App},
    {116, "Content Class", "Vantor.Content.1", "Vantor.Content", "Vantor.Content.1", &CLSID_Content},
    {119, "BrowserViewExternal Class", "Vantor.BrowserViewExternal.1", "Vantor.BrowserViewExternal",
     "Vantor.BrowserViewExternal.1", &CLSID_BrowserViewExternal},
};

win::RegistryScriptKey key(const std::string& name, const std::string& value) {
    win::RegistryScriptKey k;
    k.name = name;
    k.hasDefault = true;
    k.defaultValue = value;
    return k;
}

}  // namespace

// Builds a tree of keys and writes nothing to the registry itself; %APPID% and %MODULE% stay in it
// as text. Number 106, for example, gives three top keys: Vantor.Workspace.1, Vantor.Workspace and
// CLSID. An unknown number gives an empty script.
win::RegistryScript registrationScript(int number) {
    using Key = win::RegistryScriptKey;
    // This number stands for the program as a whole, not a class: it names the application id and
    // links the executable name to it.
    if (number == 103) {
        Key appIds;
        appIds.name = "AppID";
        appIds.removal = Key::NoRemove;
        appIds.children.push_back(key("%APPID%", "Vantor"));
        Key exe;
        exe.name = "Vantor.EXE";
        exe.values.push_back({"AppID", "%APPID%"});
        appIds.children.push_back(exe);
        return {appIds};
    }
    for (const ScriptText& s : kScripts) {
        if (s.number != number)
            continue;
        const std::string clsid = win::StringFromGUID(*s.clsid);
        Key versioned = key(s.versioned, s.description);
        versioned.children.push_back(key("CLSID", clsid));
        Key independent = key(s.independent, s.description);
        independent.children.push_back(key("CLSID", clsid));
        independent.children.push_back(key("CurVer", s.current));
        Key classKey = key(clsid, s.description);
        // ForceRemove applies to this class's own key. The CLSID key that will hold it is
        // NoRemove, because other programs' classes are registered there too.
        classKey.removal = Key::ForceRemove;
        classKey.values.push_back({"AppID", "%APPID%"});
        classKey.children.push_back(key("ProgID", s.current));
        classKey.children.push_back(key("VersionIndependentProgID", s.independent));
        Key programmable;
        programmable.name = "Programmable";
        programmable.removal = Key::ForceRemove;
        classKey.children.push_back(programmable);
        classKey.children.push_back(key("LocalServer32", "%MODULE%"));
        classKey.children.push_back(key("TypeLib", win::StringFromGUID(LIBID_VantorLib)));
        Key classes;
        classes.name = "CLSID";
        classes.removal = Key::NoRemove;
        classes.children.push_back(classKey);
        return {versioned, independent, classes};
    }
    return {};
}

win::RegistryScript typeLibraryScript() {
    using Key = win::RegistryScriptKey;
    // TypeLib\{library id}\1.3 names the library; under it the locale
    // (409) holds the file per platform, then the flags and the help
    // folder, as a type library's registration writes them.
    Key win32 = key("win32", "%MODULE%");
    // The tree is built from the inside out. push_back copies, so a key must be complete before it
    // joins its parent; a child added later would be missing from the result.
    Key locale;
    locale.name = "409";
    locale.children.push_back(win32);
    Key version = key("1.3", "Vantor 1.3 Type Library");
    version.children.push_back(locale);
    version.children.push_back(key("FLAGS", "0"));
    version.children.push_back(key("HELPDIR", "%MODULEDIR%"));
    Key library;
    library.name = win::StringFromGUID(LIBID_VantorLib);
    library.removal = Key::ForceRemove;
    library.children.push_back(version);
    Key libraries;
    libraries.name = "TypeLib";
    libraries.removal = Key::NoRemove;
    libraries.children.push_back(library);
    return {libraries};
}

// Ids are compared by value, so a copy of a CLSID works as well. With no match the result is an
// empty string, not an error.
std::string progIdOf(const win::CLSID& clsid) {
    for (const ScriptText& s : kScripts)
        if (*s.clsid == clsid)
            return s.current;
    return "";
}

}  // namespace automation

win::HRESULT ReportAutomationError(const win::CLSID& clsid, const std::string& text, win::HRESULT code) {
    // The "%s" format keeps percent signs in the message, as in an escaped URL, from being read as
    // format codes.
    StandardOut::singleton()->print(MessageType::Error, "%s", text.c_str());
    // A zero code would tell the caller that the call had succeeded, so it becomes
    // DISP_E_EXCEPTION; a non-zero one such as E_INVALIDARG is kept. The error info and the return
    // value carry the same code.
    const win::HRESULT result = code ? code : win::DISP_E_EXCEPTION;
    win::SetErrorInfo(automation::progIdOf(clsid), text, result);
    return result;
}

// A standard exception carries no HRESULT, so all of them share one code and only the message
// tells the causes apart.
win::HRESULT ReportAutomationException(const win::CLSID& clsid, const std::exception& e) {
    return ReportAutomationError(clsid, e.what(), win::DISP_E_EXCEPTION);
}

}  // namespace VNT
