/*
 * Lets pages and other programs drive games through automation objects. The Create functions build
 * the objects with make, and calls then arrive at InvokeMember, whose switch on the dispid has to
 * match the type tables in web/AutomationTypes. App wraps a new game as a Workspace, and Workspace
 * wraps serialised text as a Content. The objects share theShell, which may be null, so its users
 * test it first. Creating a game and running a script both pass a site trust check before they do
 * any work.
 */
#include "web/AutomationObjects.h"

#include "core/content/ContentProvider.h"
#include "core/content/MD5Hasher.h"
#include "core/http/Http.h"
#include "core/Security.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "platform/http/Url.h"
#include "script/FunctionRef.h"
#include "script/ScriptContext.h"
#include "script/ValueConversion.h"
#include "documentgame/CWorkspace.h"
#include "web/TrustPolicy.h"
#include "web/VariantValue.h"
#include "world/model/DataModel.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace VNT {

using win::HRESULT;
using win::MemberInfo;
using win::VARIANT;

namespace {

// Not owned, and null until setAutomationShell is called. It must be set back to null before the
// shell is destroyed, since App objects read it during their calls.
AutomationShell* theShell = nullptr;

// VariantClear releases whatever the slot held before. The new string then belongs to the variant,
// so the receiver frees it by clearing the variant.
void setBstr(VARIANT* out, const std::string& text) {
    win::VariantClear(out);
    out->vt = win::VT_BSTR;
    out->bstrVal = win::SysAllocStringUtf8(text);
}

// VARIANT_TRUE is -1, not 1, so the C++ bool is mapped rather than stored directly.
void setBool(VARIANT* out, bool value) {
    win::VariantClear(out);
    out->vt = win::VT_BOOL;
    out->boolVal = value ? win::VARIANT_TRUE : win::VARIANT_FALSE;
}

// Takes over the caller's reference: there is no AddRef here, so the one reference a Create
// function returned moves into the variant.
void setObject(VARIANT* out, win::IDispatch* object) {
    win::VariantClear(out);
    out->vt = win::VT_DISPATCH;
    out->punkVal = object;
}

// A variant of any other type reads as an empty string instead of failing.
std::string text(const VARIANT& v) { return v.vt == win::VT_BSTR ? win::Utf8FromBstr(v.bstrVal) : std::string(); }

// A game made for another program: a script that runs away is stopped as
// in a studio document, so a client's chunk cannot hold the program's UI
// thread for good.
std::shared_ptr<CWorkspace> newGame() {
    auto game = std::make_shared<CWorkspace>();
    const std::shared_ptr<DataModel> dataModel = game->getDataModel();
    if (!dataModel)
        throw std::runtime_error("Unable to create CWorkspace");
    // The lock covers creating and configuring the script service. The timeout is set before the
    // game is handed out, so no caller can run a script without it.
    DataModel::Lock lock(dataModel);
    dataModel->ServiceProvider::create<ScriptContext>()->setTimeout(
        static_cast<double>(DebugSettings::singleton()->getScriptTimeout()));
    return game;
}

// The host of the base URL (HTTP when it names no scheme).
std::string baseHost(const std::string& base) {
    std::string url = base;
    if (url.find("://") == std::string::npos)
        url = "http://" + url;
    win::CUrl parts;
    if (!parts.CrackUrl(url))
        throw std::runtime_error("Unable to parse the base URL " + base);
    return parts.hostName;
}

// A dispatch object whose container gives it a site and asks whether it is
// safe for untrusted callers (App and Workspace): IObjectWithSite and
// IObjectSafety over its ObjectSafety, reports made for its class.
class SitedDispatchObject : public win::DispatchObject, public win::IObjectWithSite, public win::IObjectSafety {
public:
    // Answers two interfaces here and leaves the rest to DispatchObject. The casts matter because
    // each base class has its own address inside the object. Each successful answer adds a
    // reference that the caller must release.
    HRESULT QueryInterface(win::REFIID iid, void** object) override {
        if (!object)
            return win::E_POINTER;
        if (iid == win::IID_IObjectWithSite) {
            *object = static_cast<win::IObjectWithSite*>(this);
            AddRef();
            return win::S_OK;
        }
        if (iid == win::IID_IObjectSafety) {
            *object = static_cast<win::IObjectSafety*>(this);
            AddRef();
            return win::S_OK;
        }
        return DispatchObject::QueryInterface(iid, object);
    }
    // Several bases declare AddRef and Release; these overrides send them all to the one count in
    // DispatchObject, so a reference taken through any interface keeps the whole object alive.
    win::ULONG AddRef() override { return DispatchObject::AddRef(); }
    win::ULONG Release() override { return DispatchObject::Release(); }

    HRESULT SetSite(win::IUnknown* site) override {
        safety.SetSite(site);
        return win::S_OK;
    }
    // The output is nulled first so that a failure leaves no stale pointer. Without a site the
    // answer is E_FAIL; otherwise the site itself decides whether it supports iid.
    HRESULT GetSite(win::REFIID iid, void** site) override {
        if (!site)
            return win::E_POINTER;
        *site = nullptr;
        return safety.Site() ? safety.Site()->QueryInterface(iid, site) : win::E_FAIL;
    }
    HRESULT GetInterfaceSafetyOptions(win::REFIID iid, win::DWORD* supported, win::DWORD* enabled) override {
        return safety.GetInterfaceSafetyOptions(implements(iid), supported, enabled, clsid);
    }
    HRESULT SetInterfaceSafetyOptions(win::REFIID iid, win::DWORD mask, win::DWORD enabled) override {
        return safety.SetInterfaceSafetyOptions(implements(iid), mask, enabled, clsid);
    }

protected:
    SitedDispatchObject(const win::InterfaceInfo& table, const win::CLSID& clsid)
        : DispatchObject(table, true), clsid(clsid) {}

    ObjectSafety safety;

private:
    // Asks QueryInterface, so the list of supported interfaces is kept in one place, and at once
    // drops the reference that the query added.
    bool implements(win::REFIID iid) {
        void* answered = nullptr;
        if (win::FAILED(QueryInterface(iid, &answered)) || !answered)
            return false;
        Release();
        return true;
    }

    // Held by reference, so it must outlive the object; both subclasses pass constants with static
    // storage.
    const win::CLSID& clsid;
};

class CApp final : public SitedDispatchObject {
public:
    CApp() : SitedDispatchObject(automation::IApp(), automation::CLSID_App) {}

protected:
    // The Long in args[0] is read without a type check, so the arguments must already match the
    // IApp table. Without a shell, the queries answer an empty string or false, the error file
    // commands succeed without doing anything, and LaunchIDE returns E_FAIL.
    HRESULT InvokeMember(const MemberInfo& member, VARIANT* args, VARIANT* result) override {
        const win::CLSID& clsid = automation::CLSID_App;
        switch (member.dispid) {
        case 1: return createGame(args[0].lVal, result);
        case 2: return theShell && theShell->launchIDE() ? win::S_OK : win::E_FAIL;
        case 4: setBstr(result, theShell ? theShell->version() : std::string()); return win::S_OK;
        case 5:
            win::VariantClear(result);
            result->vt = win::VT_I4;
            result->lVal = static_cast<win::LONG>(DebugSettings::singleton()->getErrorReporting());
            return win::S_OK;
        case 6: setBool(result, theShell && theShell->hasErrorFiles()); return win::S_OK;
        case 7:
            if (theShell)
                theShell->sendErrorFiles(text(args[0]));
            return win::S_OK;
        case 8: setBool(result, theShell && theShell->isUploadingErrorFiles()); return win::S_OK;
        case 9:
            if (theShell)
                theShell->deleteErrorFiles();
            return win::S_OK;
        case 10: ContentProvider::clearFileCache(); return win::S_OK;
        case 11: {
            std::string id;
            if (!MachineId(&id))
                return win::E_FAIL;
            setBstr(result, id);
            return win::S_OK;
        }
        case 12: {
            const std::string url = text(args[0]);
            const std::string ticket = text(args[1]);
            StandardOut::singleton()->print(MessageType::Info, "CApp::VantorAuthenticate %s %s", url.c_str(),
                                            ticket.c_str());
            try {
                // A base URL that cannot be parsed fails the call, while a failed request is
                // swallowed in negotiate and the call still returns S_OK.
                const std::string host = baseHost(theShell ? theShell->baseUrl() : std::string());
                negotiate(host, url, ticket);
            } catch (const std::exception& e) {
                return ReportAutomationException(clsid, e);
            }
            return win::S_OK;
        }
        default: return win::DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Trust is checked first and the window type second, so a refused call creates no game and
    // opens no window. Both sources of a game signal failure by throwing, which the catch turns
    // into an HRESULT for the caller.
    HRESULT createGame(win::LONG type, VARIANT* result) {
        const win::CLSID& clsid = automation::CLSID_App;
        const HRESULT trusted = safety.CheckSiteTrust(clsid);
        if (win::FAILED(trusted))
            return trusted;
        if (type != automation::NoWindowType && type != automation::PlayWindowType)
            return ReportAutomationError(clsid, "requested WindowType is invalid", win::E_INVALIDARG);
        try {
            std::shared_ptr<CWorkspace> game;
            if (type == automation::NoWindowType) {
                game = newGame();
            } else {
                if (!theShell)
                    throw std::runtime_error("This program has no play window");
                game = theShell->openPlayDocument();
            }
            win::IDispatch* workspace = nullptr;
            const HRESULT made = CreateWorkspaceObject(game, &workspace);
            if (win::FAILED(made))
                return ReportAutomationError(clsid, "Couldn't create workspace", made);
            setObject(result, workspace);
            return win::S_OK;
        } catch (const std::exception& e) {
            return ReportAutomationException(clsid, e);
        }
    }

    // The web login negotiation: one GET of the URL with the ticket
    // suggested, naming the base URL's host; any failure is ignored.
    static void negotiate(const std::string& host, const std::string& url, const std::string& ticket) {
        try {
            Http request(url + "?suggest=" + ticket);
            request.additionalHeaders = "VNTAuthenticationNegotiation:" + host + "\r\n";
            std::string response;
            request.get(response);
        } catch (const std::exception&) {
        }
    }
};

// Forwards calls to the game it shares. The members use the game without a null test, relying on
// CreateWorkspaceObject to refuse a null one.
class CWorkspaceObject final : public SitedDispatchObject {
public:
    explicit CWorkspaceObject(std::shared_ptr<CWorkspace> game)
        : SitedDispatchObject(automation::IWorkspace(), automation::CLSID_Workspace), game(std::move(game)) {}

protected:
    HRESULT InvokeMember(const MemberInfo& member, VARIANT* args, VARIANT* result) override {
        switch (member.dispid) {
        case 3: return report(game->SaveToFile(text(args[0])));
        case 4: return report(game->SaveSelectionToFile(text(args[0])));
        case 5: return report(game->Insert(text(args[0])));
        case 6:
        case 7: {
            std::string written;
            const HRESULT hr = member.dispid == 6 ? game->Write(&written) : game->WriteSelection(&written);
            if (win::FAILED(hr))
                return report(hr);
            win::IDispatch* content = nullptr;
            const HRESULT made = CreateContentObject(written, &content);
            if (win::FAILED(made))
                return ReportAutomationError(automation::CLSID_Workspace, "Unable to create Content", made);
            setObject(result, content);
            return win::S_OK;
        }
        case 8:
        // Slot 0 holds the script text or URL and slots 1 to 4 the script's arguments, hence args
        // + 1.
        case 9: return execScript(member.dispid == 9, text(args[0]), args + 1, result);
        case 10: return game->Close();
        default: return win::DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Call it straight after the failing game call, because the message is read from the game now
    // and is not tied to hr. Success codes pass through unreported.
    HRESULT report(HRESULT hr) {
        if (win::FAILED(hr))
            return ReportAutomationError(automation::CLSID_Workspace, game->lastError(), hr);
        return hr;
    }

    HRESULT execScript(bool fromUrl, const std::string& script, const VARIANT* arguments, VARIANT* result) {
        const HRESULT trusted = safety.CheckSiteTrust(automation::CLSID_Workspace);
        if (win::FAILED(trusted))
            return trusted;
        // The game gets the conversion as a callable. It holds a raw pointer into the caller's
        // argument array, so it is valid only until this call returns and must not be kept.
        const CWorkspace::ArgumentMaker convert = [arguments] {
            std::vector<Reflection::Value> values;
            for (int i = 0; i < 4; ++i)
                VariantToValue(values, arguments[i]);
            return values;
        };
        std::vector<Reflection::Value> results;
        const HRESULT hr =
            fromUrl ? game->ExecUrlScript(script, convert, &results) : game->ExecScriptWith(script, convert, &results);
        if (win::FAILED(hr))
            return report(hr);
        try {
            // The array is built before result is touched, so if the conversion throws, result
            // keeps its earlier content. After the assignment the variant owns the array.
            win::SAFEARRAY* array = ValuesToSafeArray(results);
            win::VariantClear(result);
            result->vt = win::VT_ARRAY | win::VT_VARIANT;
            result->parray = array;
            return win::S_OK;
        } catch (const std::exception& e) {
            return ReportAutomationException(automation::CLSID_Workspace, e);
        }
    }

    std::shared_ptr<CWorkspace> game;
};

// Keeps the text as a stream so that it can be posted directly as a request body. Objects from the
// class factory start empty; those from Workspace hold the text just written.
class CContent final : public win::DispatchObject {
public:
    explicit CContent(const std::string& text) : DispatchObject(automation::IContent(), true), stream(text) {}

protected:
    HRESULT InvokeMember(const MemberInfo& member, VARIANT* args, VARIANT*) override {
        if (member.dispid != 1)
            return win::DISP_E_MEMBERNOTFOUND;
        const std::string url = text(args[0]);
        // This checks the target URL rather than the calling site, and does so before any data is
        // sent.
        const HRESULT trusted = CheckUrlTrust(url);
        if (win::FAILED(trusted))
            return ReportAutomationError(automation::CLSID_Content, "Untrusted Url: " + url, trusted);
        try {
            // The body is the stream from its read position on: a second
            // upload of the same object sends an empty body.
            std::string response;
            Http(url).post(stream, true, response);
            return win::S_OK;
        } catch (const std::exception& e) {
            return ReportAutomationException(automation::CLSID_Content, e);
        }
    }

private:
    std::stringstream stream;
};

// Ties one Lua function to its game and the identity it runs under, and keeps the game alive
// through the shared pointer. An object made without a game can still be given a function, but
// Call fails because there is no script context to run it in.
class CLuaFunction final : public win::DispatchObject {
public:
    CLuaFunction(std::shared_ptr<DataModel> game, const Lua::FunctionRef* function, int identity)
        : DispatchObject(automation::ILuaFunction(), true), game(std::move(game)), identity(identity) {
        if (function)
            this->function = *function;
    }

    void setFunction(const Lua::FunctionRef& function) { this->function = function; }

protected:
    HRESULT InvokeMember(const MemberInfo& member, VARIANT* args, VARIANT* result) override {
        if (member.dispid == 2) {
            // Not implemented: an empty array and E_NOTIMPL.
            win::VariantClear(result);
            result->vt = win::VT_ARRAY | win::VT_VARIANT;
            result->parray = ValuesToSafeArray({});
            return win::E_NOTIMPL;
        }
        if (member.dispid != 1)
            return win::DISP_E_MEMBERNOTFOUND;
        try {
            std::vector<Reflection::Value> values;
            for (int i = 0; i < 4; ++i)
                VariantToValue(values, args[i]);
            // Declared outside the block so that the results outlive it. The end of the block
            // destroys timed, scope and lock, in that order, before the result is converted.
            std::vector<Reflection::Value> returned;
            {
                // Held through a pointer because a null game leaves nothing to lock; context then
                // stays null and the test below throws.
                std::unique_ptr<DataModel::Lock> lock;
                ScriptContext* context = nullptr;
                if (game) {
                    lock = std::make_unique<DataModel::Lock>(game);
                    context = game->ServiceProvider::create<ScriptContext>();
                }
                Security::Impersonator scope(identity);
                if (!context)
                    throw std::runtime_error("Cannot call a nil function");
                // The caller (a page, another program) waits on this thread:
                // the function runs at the object's identity under the
                // script timeout, and its results are read within bounds.
                ScriptContext::TimedCommand timed(*context);
                const Lua::ValueBounds bounds;
                returned = context->callFunctionAs(identity, function, values, &bounds);
            }
            // Only the first result reaches the caller: a function returning 3, 4 yields 3. With
            // no results the variant is left as it was.
            if (!returned.empty())
                ValueToVariant(returned.front(), result);
            return win::S_OK;
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Warning, "CLuaFunction::Call failed, %s", e.what());
            return ReportAutomationException(automation::CLSID_LuaFunction, e);
        }
    }

private:
    std::shared_ptr<DataModel> game;
    Lua::FunctionRef function;
    int identity;
};

// The output is nulled first, so a failed allocation leaves null, and AddRef gives the caller the
// one reference it must release. Only bad_alloc becomes an HRESULT; another exception from the
// constructor passes through.
template <class T, class... A>
HRESULT make(win::IDispatch** object, A&&... args) {
    if (!object)
        return win::E_POINTER;
    *object = nullptr;
    try {
        T* made = new T(std::forward<A>(args)...);
        made->AddRef();
        *object = made;
        return win::S_OK;
    } catch (const std::bad_alloc&) {
        return win::E_OUTOFMEMORY;
    }
}

}  // namespace

void setAutomationShell(AutomationShell* shell) { theShell = shell; }

HRESULT CreateAppObject(win::IDispatch** object) { return make<CApp>(object); }

HRESULT CreateWorkspaceObject(std::shared_ptr<CWorkspace> game, win::IDispatch** object) {
    if (!game)
        return win::E_INVALIDARG;
    return make<CWorkspaceObject>(object, std::move(game));
}

HRESULT CreateContentObject(const std::string& text, win::IDispatch** object) { return make<CContent>(object, text); }

HRESULT CreateLuaFunctionObject(std::shared_ptr<DataModel> game, const Lua::FunctionRef* function, int identity,
                                win::IDispatch** object) {
    return make<CLuaFunction>(object, std::move(game), function, identity);
}

// The cast gives null for an object of another class and for a null pointer, so both return false.
// The function must belong to the object's own game, because Call runs it in that game's script
// context.
bool SetLuaFunctionTarget(win::IDispatch* object, const Lua::FunctionRef& function) {
    auto* target = dynamic_cast<CLuaFunction*>(object);
    if (!target)
        return false;
    target->setFunction(function);
    return true;
}

// The factories hold callables, so no game is created while the list is built. The last branch
// takes every name not matched before it, which is LuaFunction at present; a class added to the
// table needs its own branch or it will produce LuaFunction objects.
std::vector<win::AutomationBus::ClassObject> automationClassObjects() {
    std::vector<win::AutomationBus::ClassObject> objects;
    for (const automation::ClassEntry& entry : automation::classTable()) {
        win::ClassFactory::Create create;
        const std::string name = entry.name;
        if (name == "Workspace")
            create = [](win::IDispatch** object) {
                // newGame throws on failure, but a factory has to answer with an HRESULT.
                try {
                    return CreateWorkspaceObject(newGame(), object);
                } catch (const std::exception& e) {
                    return ReportAutomationError(automation::CLSID_Workspace,
                                                 "Couldn't create workspace: " + std::string(e.what()), win::E_FAIL);
                }
            };
        else if (name == "App")
            create = CreateAppObject;
        else if (name == "BrowserViewExternal")
            create = [](win::IDispatch** object) { return CreateBrowserViewExternalObject(false, true, object); };
        else if (name == "Content")
            create = [](win::IDispatch** object) { return CreateContentObject(std::string(), object); };
        else
            create = [](win::IDispatch** object) { return CreateLuaFunctionObject(nullptr, nullptr, 0, object); };
        objects.push_back({name, new win::ClassFactory(std::move(create)), &entry.table()});
    }
    return objects;
}

bool MachineId(std::string* id) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    std::vector<std::string> names;
    for (ifaddrs* at = list; at; at = at->ifa_next) {
        if (!at->ifa_name || (at->ifa_flags & IFF_LOOPBACK))
            continue;
        // getifaddrs lists an interface once per address, so one with both IPv4 and IPv6 appears
        // repeatedly. From lo, eth0, wlan0, eth0 the names kept are eth0 and wlan0.
        if (std::find(names.begin(), names.end(), at->ifa_name) == names.end())
            names.push_back(at->ifa_name);
    }
    // The names are copied strings by now, so the list can be freed before the early return below.
    freeifaddrs(list);
    // The list holds room for 100 adapters.
    if (names.empty() || names.size() > 100)
        return false;
    // Names are hashed in list order, so a different order, or an interface added or renamed,
    // changes the identifier.
    std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
    for (const std::string& name : names)
        hasher->addData(name);
    std::string digest = hasher->digest();
    for (char& c : digest)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A null id is allowed; the caller then learns only whether an identifier can be made.
    if (id)
        *id = digest;
    return true;
}

}  // namespace VNT
