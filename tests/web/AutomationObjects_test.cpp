/*
 * Drives the automation objects as a client program or a web page would: through IDispatch and the
 * COM interfaces found by QueryInterface. The Automation fixture makes an App and has it create a
 * game; its tests then call members by number through invoke, which returns the result code, the
 * value and the error details together in a Call. Later tests build Lua function objects, page
 * sites and connection points directly. Reference counts and VARIANT ownership run through all of
 * it: a helper that hands out an object hands out a reference to be released, and invoke uses up
 * the arguments it is given.
 */
#include "web/AutomationObjects.h"

#include "script/FunctionRef.h"
#include "script/ScriptContext.h"
#include "documentgame/CWorkspace.h"
#include "web/TrustPolicy.h"
#include "web/BrowserViewExternal.h"
#include "platform/com/ObjectSite.h"
#include "world/model/DataModel.h"

#include "support/PrintedErrors.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VNT {
namespace {

// One call through IDispatch, as a client makes it.
struct Call {
    win::HRESULT hr = win::S_OK;
    win::VARIANT result;
    win::EXCEPINFO error;
    // The result must be a valid empty VARIANT before Invoke sees it, because some tests check
    // that a failed call left it empty and the destructor clears it either way.
    Call() { win::VariantInit(&result); }
    ~Call() { win::VariantClear(&result); }
    // A copy would clear the same string, array or object reference a second time. This is why
    // invoke returns a Call through a pointer.
    Call(const Call&) = delete;
};

// Calls one member by its number, with the arguments listed from first to last. It takes over what
// the arguments own and clears them after the call, so a caller that passes an object must add a
// reference for it and must not use the VARIANTs again.
std::unique_ptr<Call> invoke(win::IDispatch* object, win::DISPID id, std::vector<win::VARIANT> args = {}) {
    auto call = std::make_unique<Call>();
    win::DISPPARAMS params{args.data(), static_cast<win::UINT>(args.size())};
    call->hr = object->Invoke(id, 0, &params, &call->result, &call->error, nullptr);
    for (win::VARIANT& v : args)
        win::VariantClear(&v);
    return call;
}

// Makes a string argument. It owns a newly allocated BSTR, which the clearing in invoke frees.
win::VARIANT text(const std::string& s) {
    win::VARIANT v;
    win::VariantInit(&v);
    v.vt = win::VT_BSTR;
    v.bstrVal = win::SysAllocStringUtf8(s);
    return v;
}

win::VARIANT number(win::LONG n) {
    win::VARIANT v;
    win::VariantInit(&v);
    v.vt = win::VT_I4;
    v.lVal = n;
    return v;
}

// COM's way to leave out an optional argument while still holding its place: an error value with
// this code, as distinct from an empty VARIANT.
win::VARIANT omitted() {
    win::VARIANT v;
    win::VariantInit(&v);
    v.vt = win::VT_ERROR;
    v.scode = win::DISP_E_PARAMNOTFOUND;
    return v;
}

// Releases the object when the test ends.
struct Held {
    win::IDispatch* object = nullptr;
    ~Held() {
        if (object)
            object->Release();
    }
};

// Takes the object out of a call's result, or reports a failure and returns null if the result is
// something else. Without the change to VT_EMPTY the Call's destructor would release the reference
// the caller now holds.
win::IDispatch* takeObject(Call& call) {
    EXPECT_EQ(call.result.vt, win::VT_DISPATCH);
    if (call.result.vt != win::VT_DISPATCH)
        return nullptr;
    auto* object = static_cast<win::IDispatch*>(call.result.punkVal);
    call.result.vt = win::VT_EMPTY;  // the reference moves to the caller
    return object;
}

// Gives each test its own App and game. Members are made in the order they are declared and
// destroyed in reverse, so the user folders are set up before the App exists, and the game and
// then the App are released before the folders go.
class Automation : public testing::Test {
protected:
    Automation() {
        EXPECT_EQ(CreateAppObject(&app.object), win::S_OK);
        // Member 1 is CreateGame, and 0 is a window type it accepts.
        auto made = invoke(app.object, 1, {number(0)});
        EXPECT_EQ(made->hr, win::S_OK);
        game.object = takeObject(*made);
    }

    std::unique_ptr<Call> exec(const std::string& script, std::vector<win::VARIANT> extra = {}) {
        // Member 8 takes the script first and the script's own arguments after it, so the script
        // goes in at the front.
        extra.insert(extra.begin(), text(script));
        return invoke(game.object, 8, std::move(extra));
    }

    testing_support::TempUserFolders folders;
    Held app;
    Held game;
};

TEST_F(Automation, AppAnswersItsErrorsWithTheClassAndTheDispatchTableRefusesBadCalls) {
    struct Case {
        win::DISPID id;
        std::vector<win::VARIANT> args;
        win::HRESULT hr;
        const char* source;  // of the rich error information; null: none
        const char* description;
    };
    // Only the first case reaches the object's own code and brings a source and a description. The
    // others are turned away by the dispatch table with a bare code: unknown member, text where a
    // number belongs (even "0" is not converted), one argument too many, and a required one
    // missing.
    std::vector<Case> cases;
    cases.push_back({1, {number(1)}, win::E_INVALIDARG, "Vantor.App.2", "requested WindowType is invalid"});
    cases.push_back({3, {}, win::DISP_E_MEMBERNOTFOUND, nullptr, nullptr});
    cases.push_back({1, {text("0")}, win::DISP_E_TYPEMISMATCH, nullptr, nullptr});
    cases.push_back({1, {number(0), number(0)}, win::DISP_E_BADPARAMCOUNT, nullptr, nullptr});
    cases.push_back({1, {}, win::DISP_E_PARAMNOTOPTIONAL, nullptr, nullptr});
    for (Case& c : cases) {
        auto call = invoke(app.object, c.id, std::move(c.args));
        EXPECT_EQ(call->hr, c.hr) << c.id;
        EXPECT_EQ(call->result.vt, win::VT_EMPTY);
        // A null pointer in the table stands for an empty string in the answer.
        EXPECT_EQ(call->error.bstrSource, c.source ? c.source : "");
        EXPECT_EQ(call->error.bstrDescription, c.description ? c.description : "");
    }
    win::DISPID id = 0;
    // Names are matched without regard to case, and member numbers are looked up for this class
    // only, so a name the App lacks is unknown here.
    EXPECT_EQ(app.object->GetIDsOfNames("creategame", &id), win::S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(app.object->GetIDsOfNames("SaveToFile", &id), win::DISP_E_UNKNOWNNAME);
}

TEST_F(Automation, ExecScriptReturnsTheChunksResultsAndPassesTheGivenArgumentsClosedUp) {
    // The answer is an array with one element for each value the chunk returns, in order.
    auto call = exec("return 6*7, 'x'");
    ASSERT_EQ(call->hr, win::S_OK);
    ASSERT_EQ(call->result.vt, win::VT_ARRAY | win::VT_VARIANT);
    ASSERT_EQ(call->result.parray->cElements, 2u);
    EXPECT_EQ(call->result.parray->pvData[0].vt, win::VT_R8);  // a Lua number
    EXPECT_EQ(call->result.parray->pvData[0].dblVal, 42.0);
    EXPECT_EQ(win::Utf8FromBstr(call->result.parray->pvData[1].bstrVal), "x");

    // The omitted argument is dropped, not passed as nil: select('#', ...) counts 2 for the three
    // given, and "x" moves up to second place.
    auto passed = exec("return select('#', ...), ...", {number(1), omitted(), text("x")});
    ASSERT_EQ(passed->hr, win::S_OK);
    ASSERT_EQ(passed->result.parray->cElements, 3u);
    EXPECT_EQ(passed->result.parray->pvData[0].dblVal, 2.0);
    EXPECT_EQ(passed->result.parray->pvData[1].dblVal, 1.0);
    EXPECT_EQ(win::Utf8FromBstr(passed->result.parray->pvData[2].bstrVal), "x");

    // A chunk that returns nothing still answers with an array, an empty one, so a client need not
    // treat it as a special case.
    auto nothing = exec("local a = 1");
    ASSERT_EQ(nothing->hr, win::S_OK);
    EXPECT_EQ(nothing->result.parray->cElements, 0u);
}

TEST_F(Automation, ExecScriptFailuresNameTheCauseAndTheScriptsFirstCharacters) {
    // The padding sits in a Lua comment, so the script still runs and fails with boom. It makes
    // the text 117 characters long, beyond the 64 that the description quotes.
    const std::string longScript = "error('boom') -- " + std::string(100, 'z');
    win::VARIANT object;
    win::VariantInit(&object);
    object.vt = win::VT_DISPATCH;
    object.punkVal = app.object;
    // invoke clears its arguments and so releases this object once. The added reference pays for
    // that and leaves the one held by the fixture alone.
    app.object->AddRef();
    struct Case {
        std::string script;
        std::vector<win::VARIANT> args;
        std::string inside;
    };
    std::vector<Case> cases;
    cases.push_back({longScript, {}, "boom"});
    cases.push_back({"game.Workspace.Parent = nil", {}, "The current security context cannot change the parent of"});
    // The script itself is not counted, so the object passed after it is argument 1. The number 9
    // is VT_DISPATCH.
    cases.push_back({"return 1", {object}, "Invalid argument 1 VT_TYPE=9"});
    for (Case& c : cases) {
        // Made before the call so that the lines the failure prints are caught; the last check
        // needs at least one.
        testing_support::PrintedErrors printed;
        auto call = exec(c.script, std::move(c.args));
        EXPECT_EQ(call->hr, win::DISP_E_EXCEPTION);
        const std::string& description = call->error.bstrDescription;
        // rfind with position 0 only looks at the very start, so this tests that the description
        // begins with the phrase.
        EXPECT_EQ(description.rfind("DoExecScript failed because ", 0), 0u) << description;
        EXPECT_NE(description.find(c.inside), std::string::npos) << description;
        // The description ends with a point, two spaces and at most 64 characters of the script.
        // The shorter scripts appear whole.
        const std::string tail = ".  " + c.script.substr(0, 64);
        EXPECT_EQ(description.substr(description.size() - tail.size()), tail);
        EXPECT_EQ(call->error.bstrSource, "Vantor.Workspace.1");
        EXPECT_FALSE(printed.lines.empty());
    }
}

// Another program waits for ExecScript: a chunk that runs on is stopped by
// the game's script timeout, and results larger than an answer carries are
// refused; the game goes on answering.
TEST_F(Automation, ExecScriptRunsUnderTheTimeoutAndAnswersOnlyBoundedResults) {
    struct Case {
        const char* script;
        const char* inside;  // of the failure; null: it answers
        // The game's script timeout for the case: one second stops the
        // runaway chunk; the others get room to finish on a loaded machine,
        // so what refuses them is the bound under test, not the clock.
        int timeout;
    };
    // The nested table wraps itself 18 times, which takes only 19 tables but gives 2^18 = 262144
    // paths to the innermost one, so reading it by following each reference must be cut off. The
    // text case is one character longer than 2^24. The last case runs in the same game to show
    // that the failures left it working.
    const Case cases[] = {
        {"local t = tick() while tick() - t < 30 do end return 'ran on'", "Game script timout", 1},
        {"local t = {} for i = 1, 18 do t = {t, t} end return t", "Table is nested too deeply", 60},
        {"return string.rep('x', 2^24 + 1)", "The values hold too much text", 60},
        {"return 'still here'", nullptr, 1},
    };
    for (const Case& c : cases) {
        // The timeout is a setting of the game and lasts beyond the call that sets it, so each
        // case sets its own before its script runs.
        const std::string timeout = "game:GetService('ScriptContext'):SetTimeout(" + std::to_string(c.timeout) + ")";
        ASSERT_EQ(exec(timeout)->hr, win::S_OK);
        testing_support::PrintedErrors printed;
        auto call = exec(c.script);
        if (!c.inside) {
            EXPECT_EQ(call->hr, win::S_OK) << c.script;
            continue;
        }
        EXPECT_EQ(call->hr, win::DISP_E_EXCEPTION) << c.script;
        EXPECT_NE(call->error.bstrDescription.find(c.inside), std::string::npos) << call->error.bstrDescription;
    }
}

TEST_F(Automation, WriteMakesContentThatRefusesAnUntrustedUploadAndClosedGamesFailCleanly) {
    auto written = invoke(game.object, 6);
    ASSERT_EQ(written->hr, win::S_OK);
    // Held takes over the reference from the answer, so the content is released even if an ASSERT
    // leaves the test early.
    Held content{takeObject(*written)};
    ASSERT_NE(content.object, nullptr);
    // The refusal comes back as a plain E_FAIL, with the class and the URL in the error details.
    auto upload = invoke(content.object, 1, {text("http://example.org/save")});
    EXPECT_EQ(upload->hr, win::E_FAIL);
    EXPECT_EQ(upload->error.bstrSource, "Vantor.Content.1");
    EXPECT_EQ(upload->error.bstrDescription, "Untrusted Url: http://example.org/save");

    // Member 10 closes the game. The object itself stays valid while its reference is held, so
    // later calls reach it and fail with a code.
    EXPECT_EQ(invoke(game.object, 10)->hr, win::S_OK);
    EXPECT_EQ(invoke(game.object, 10)->hr, win::S_OK);  // twice is fine
    auto after = exec("return 1");
    EXPECT_TRUE(win::FAILED(after->hr));
    EXPECT_EQ(after->result.vt, win::VT_EMPTY);
    EXPECT_TRUE(win::FAILED(invoke(game.object, 6)->hr));
}

TEST(LuaFunctionObject, CallsTheFunctionWithTheGivenArgumentsAndAnswersTheFirstResult) {
    auto game = std::make_shared<CWorkspace>(false);
    std::vector<Reflection::Value> made;
    // The returned function counts its calls in n and reveals the count when its first argument is
    // 'count', a call that counts itself. For other arguments it returns them all, so several
    // results can be tried.
    const char* source =
        "local n = 0 return function(...) n = n + 1 if ... == 'count' then return n end return ... end";
    ASSERT_EQ(game->ExecScript(source, {}, &made), win::S_OK);
    ASSERT_EQ(made.size(), 1u);
    const auto* function = made[0].tryGet<Lua::FunctionRef>();
    ASSERT_NE(function, nullptr);
    Held call;
    ASSERT_EQ(CreateLuaFunctionObject(game->getDataModel(), function, 4, &call.object), win::S_OK);

    auto first = invoke(call.object, 1, {text("a"), omitted(), number(2)});
    ASSERT_EQ(first->hr, win::S_OK);
    EXPECT_EQ(win::Utf8FromBstr(first->result.bstrVal), "a");  // the second result is dropped
    auto none = invoke(call.object, 1);
    EXPECT_EQ(none->hr, win::S_OK);
    EXPECT_EQ(none->result.vt, win::VT_EMPTY);  // nothing returned: untouched

    // A refused argument fails before the function runs.
    win::VARIANT date;
    // A date is a type that cannot be passed to Lua here; VT_DATE is 7, the number shown in the
    // message.
    win::VariantInit(&date);
    date.vt = win::VT_DATE;
    auto refused = invoke(call.object, 1, {date});
    EXPECT_EQ(refused->hr, win::DISP_E_EXCEPTION);
    EXPECT_EQ(refused->error.bstrDescription, "Invalid argument 1 VT_TYPE=7");
    auto count = invoke(call.object, 1, {text("count")});
    ASSERT_EQ(count->hr, win::S_OK);
    // The calls that ran are the one with "a", the one without arguments and this one, which makes
    // 3. A refused call that had run would make it 4.
    EXPECT_EQ(count->result.dblVal, 3.0);  // the refused call never ran

    auto ex = invoke(call.object, 2);
    EXPECT_EQ(ex->hr, win::E_NOTIMPL);
    ASSERT_EQ(ex->result.vt, win::VT_ARRAY | win::VT_VARIANT);
    EXPECT_EQ(ex->result.parray->cElements, 0u);
}

// A page's callback runs at the page's identity (2), not at that of the
// script that made it, under the game's script timeout, and its results
// are read within bounds; each failure is the call's answer and the next
// call runs.
TEST(LuaFunctionObject, CallsRunAtTheObjectsIdentityUnderTheTimeoutWithBoundedResults) {
    auto game = std::make_shared<CWorkspace>(false);
    // Declared outside the block because the function is needed after the lock has been released.
    Lua::FunctionRef function;
    {
        DataModel::Lock lock(game->getDataModel());
        ScriptContext* context = game->getDataModel()->ServiceProvider::create<ScriptContext>();
        // One second is far below the 30 the loop would run, so an answer of 'ran on' would mean
        // that the timeout did not apply.
        context->setTimeout(1);
        // The function is made at identity 1, while the object below gets 2. The literals join
        // into a single line of Lua, so a "--" comment added to one of them would swallow
        // everything after it.
        const auto made = context->executeForResults(1,
                                                     "return function(what)"
                                                     "  if what == 'settings' then return settings().Name end"
                                                     "  if what == 'loop' then"
                                                     "    local t = tick() while tick() - t < 30 do end return 'ran on'"
                                                     "  end"
                                                     "  if what == 'doubled' then"
                                                     "    local t = {} for i = 1, 18 do t = {t, t} end return t"
                                                     "  end"
                                                     "  return 'answered'"
                                                     "end",
                                                     "Maker", {});
        ASSERT_EQ(made.size(), 1u);
        function = Lua::FunctionRef::fromValue(made[0]);
    }
    Held call;
    ASSERT_EQ(CreateLuaFunctionObject(game->getDataModel(), &function, 2, &call.object), win::S_OK);
    struct Case {
        const char* what;
        const char* inside;  // of the failure; null: it answers
    };
    // The order matters: the plain answer comes last, after three failures, and shows that none of
    // them stopped the object from working.
    const Case cases[] = {
        {"settings", "The current security context cannot settings()"},
        {"loop", "Game script timout"},
        {"doubled", "Table is nested too deeply"},
        {"other", nullptr},
    };
    for (const Case& c : cases) {
        testing_support::PrintedErrors printed;
        auto answer = invoke(call.object, 1, {text(c.what)});
        if (!c.inside) {
            ASSERT_EQ(answer->hr, win::S_OK) << c.what;
            EXPECT_EQ(win::Utf8FromBstr(answer->result.bstrVal), "answered");
            continue;
        }
        EXPECT_EQ(answer->hr, win::DISP_E_EXCEPTION) << c.what;
        EXPECT_NE(answer->error.bstrDescription.find(c.inside), std::string::npos) << answer->error.bstrDescription;
    }
}

TEST(LuaFunctionObject, AnEmptyObjectFailsWithTheNilFunctionError) {
    Held call;
    // Creating the object without a game or function succeeds; the error only appears when it is
    // called.
    ASSERT_EQ(CreateLuaFunctionObject(nullptr, nullptr, 0, &call.object), win::S_OK);
    testing_support::PrintedErrors printed;
    auto result = invoke(call.object, 1);
    EXPECT_EQ(result->hr, win::DISP_E_EXCEPTION);
    EXPECT_EQ(result->error.bstrDescription, "Cannot call a nil function");
    EXPECT_EQ(result->error.bstrSource, "");  // LuaFunction has no ProgID of its own
}

// The Restricted Sites list of the user's registry.
bool restrictSites(const std::string& patterns) {
    // Writes the list and reports whether the key could be opened. Both callers set up
    // TempUserFolders first, and a new one should too, because the value stays in the registry
    // after the call. The size includes the closing zero, which belongs to a REG_SZ value.
    win::HKEY key = nullptr;
    if (win::RegCreateKeyEx(win::HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor", 0, nullptr, 0,
                            win::KEY_ALL_ACCESS, nullptr, &key, nullptr) != win::ERROR_SUCCESS)
        return false;
    win::RegSetValueEx(key, "RestrictedSites", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(patterns.c_str()),
                       static_cast<win::DWORD>(patterns.size() + 1));
    win::RegCloseKey(key);
    return true;
}

TEST(TrustPolicy, RestrictedSitesFailWhateverTheUrlAndOtherPagesPassTheUrlTest) {
    testing_support::TempUserFolders folders;
    // Patterns are separated by semicolons and use * as a wildcard; the blank before the semicolon
    // must not become part of the first pattern.
    ASSERT_TRUE(restrictSites("http://bad.vantor.com/* ;*://*.blocked.example/*"));
    struct Case {
        const char* url;
        int zone;
        bool trusted;
    };
    // A host passes if it is the allowed domain or ends in it after a dot. The third host ends in
    // the name without that dot, and the fourth has it only in the middle. The two restricted rows
    // show that the list also matches upper case and other schemes, and that it wins over a host
    // that would pass by name.
    const Case cases[] = {
        {"http://www.vantor.com/page", kInternetZone, true},
        {"https://VANTOR.COM/", kInternetZone, true},
        {"http://evilvantor.com/", kInternetZone, false},  // a dot boundary is required
        {"http://vantor.com.evil.example/", kInternetZone, false},
        {"about:blank", kInternetZone, true},
        {"http://BAD.vantor.com/x", kRestrictedSitesZone, false},
        {"ftp://a.blocked.example/f", kRestrictedSitesZone, false},
        {"http://example.org/", kInternetZone, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlZone(c.url), c.zone) << c.url;
        EXPECT_EQ(CheckSiteTrust(c.url, UrlZone(c.url)) == win::S_OK, c.trusted) << c.url;
    }

    // Objects used from another program have no site and are trusted.
    ObjectSafety fromProgram;
    EXPECT_EQ(fromProgram.CheckSiteTrust(automation::CLSID_App), win::S_OK);
    ObjectSafety onPage;
    PageSite* games = PageSite::create("http://www.vantor.com/games");
    onPage.SetSite(games);
    // SetSite holds a reference of its own, so the test gives up its one at once and the page
    // lives as long as the object keeps it.
    games->Release();
    win::DWORD supported = 0, enabled = 0;
    // Even a page that passes may only ask for option 1. Mask 3 also names an option the object
    // does not support, so the whole request fails.
    EXPECT_EQ(onPage.SetInterfaceSafetyOptions(true, 3, 3, automation::CLSID_App), win::E_FAIL);
    EXPECT_EQ(onPage.SetInterfaceSafetyOptions(true, 1, 1, automation::CLSID_App), win::S_OK);
    EXPECT_EQ(onPage.GetInterfaceSafetyOptions(true, &supported, &enabled, automation::CLSID_App), win::S_OK);
    EXPECT_EQ(supported, 1u);
    EXPECT_EQ(enabled, 1u);
    ObjectSafety restricted;
    PageSite* bad = PageSite::create("http://bad.vantor.com/page");
    restricted.SetSite(bad);
    bad->Release();
    // Starts catching lines only now, so the single line expected belongs to the request that
    // follows.
    testing_support::PrintedErrors printed;
    EXPECT_EQ(restricted.SetInterfaceSafetyOptions(true, 1, 1, automation::CLSID_Workspace), win::E_FAIL);
    ASSERT_EQ(printed.lines.size(), 1u);
    EXPECT_EQ(printed.lines[0], "Untrusted Site: http://bad.vantor.com/page");
}

// A site that gives no page service, as a container that is no browser.
class SiteWithoutPage final : public win::IUnknown {
public:
    // The pointer is set to null first, so a refused request leaves nothing stale behind. A
    // granted one adds a reference, as COM requires.
    win::HRESULT QueryInterface(win::REFIID iid, void** object) override {
        *object = nullptr;
        if (iid != win::IID_IUnknown)
            return win::E_NOINTERFACE;
        *object = this;
        AddRef();
        return win::S_OK;
    }
    win::ULONG AddRef() override { return ++references; }
    // Only counts and never deletes, because the tests keep these objects on the stack. The count
    // starts at 1 for the test itself, so a return to 1 means that nobody else holds the object.
    win::ULONG Release() override { return --references; }
    win::ULONG references = 1;
};

// Asks an object for an interface and returns it, or null if it is refused. A pointer that is
// returned carries a reference the caller must release.
template <class Interface>
Interface* ask(win::IUnknown* object, const win::IID& iid) {
    void* answered = nullptr;
    return win::SUCCEEDED(object->QueryInterface(iid, &answered)) ? static_cast<Interface*>(answered) : nullptr;
}

// A page's container reaches IObjectWithSite and IObjectSafety of App and
// Workspace through QueryInterface; the site it sets decides every check.
TEST(TrustPolicy, AppAndWorkspaceTakeTheirSiteThroughQueryInterface) {
    testing_support::TempUserFolders folders;
    ASSERT_TRUE(restrictSites("http://bad.vantor.com/*"));
    auto game = std::make_shared<CWorkspace>(false);
    win::IDispatch* app = nullptr;
    win::IDispatch* workspace = nullptr;
    ASSERT_EQ(CreateAppObject(&app), win::S_OK);
    ASSERT_EQ(CreateWorkspaceObject(game, &workspace), win::S_OK);
    SiteWithoutPage noPage;
    struct Case {
        const char* page;  // null: the site without a page service
        win::HRESULT safety;
        const char* printed;
    };
    // The case without a page has to stay last, because the check after the loop expects noPage to
    // be the site still set. Each case replaces the site of the one before, so a good page
    // followed by a bad one also shows that an earlier approval does not carry over.
    const Case cases[] = {
        {"http://www.vantor.com/games", win::S_OK, ""},
        {"http://bad.vantor.com/games", win::E_FAIL, "Untrusted Site: http://bad.vantor.com/games"},
        {"http://elsewhere.example/", win::E_FAIL, "Untrusted Site: http://elsewhere.example/"},
        {nullptr, win::E_NOINTERFACE, "Failed to get SiteUrl"},
    };
    for (win::IDispatch* object : {app, workspace}) {
        auto* sited = ask<win::IObjectWithSite>(object, win::IID_IObjectWithSite);
        auto* safety = ask<win::IObjectSafety>(object, win::IID_IObjectSafety);
        ASSERT_NE(sited, nullptr);
        ASSERT_NE(safety, nullptr);
        void* none = nullptr;
        EXPECT_EQ(sited->GetSite(win::IID_IUnknown, &none), win::E_FAIL) << "no site yet";
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(win::IID_IDispatch, 3, 3), win::E_FAIL) << "mask 3";
        // With no site set the object counts as used by a program, so option 1 is granted.
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(win::IID_IObjectWithSite, 1, 1), win::S_OK) << "no site: trusted";
        for (const Case& c : cases) {
            PageSite* page = c.page ? PageSite::create(c.page) : nullptr;
            sited->SetSite(page ? static_cast<win::IUnknown*>(page) : &noPage);
            // Drops the test's own reference after SetSite, so only the object keeps the page.
            // noPage is on the stack and needs no such step.
            if (page)
                page->Release();
            testing_support::PrintedErrors printed;
            EXPECT_EQ(safety->SetInterfaceSafetyOptions(win::IID_IDispatch, 1, 1), c.safety) << (c.page ? c.page : "");
            EXPECT_EQ(printed.lines.empty() ? std::string() : printed.lines.front(), c.printed);
            // Starting at 7 makes sure the value is really written: a refused page must report 0,
            // even though option 1 was granted before.
            win::DWORD supported = 0, enabled = 7;
            EXPECT_EQ(safety->GetInterfaceSafetyOptions(win::IID_IDispatch, &supported, &enabled), win::S_OK);
            EXPECT_EQ(supported, 1u);
            EXPECT_EQ(enabled, win::SUCCEEDED(c.safety) ? 1u : 0u) << (c.page ? c.page : "");
        }
        // An interface the object does not have.
        win::DWORD supported = 9, enabled = 9;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(win::IID_IClassFactory, &supported, &enabled), win::E_NOINTERFACE);
        // Both started at 9, so a sum of 0 proves that a failed request clears them.
        EXPECT_EQ(supported + enabled, 0u);
        // The site is the one set, and taking it away trusts again.
        void* back = nullptr;
        ASSERT_EQ(sited->GetSite(win::IID_IUnknown, &back), win::S_OK);
        EXPECT_EQ(back, &noPage);
        // GetSite handed out a new reference to noPage. It has to be given back here for the count
        // after the loop to come out at 1.
        noPage.Release();
        sited->SetSite(nullptr);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(win::IID_IDispatch, 1, 1), win::S_OK);
        sited->Release();
        safety->Release();
    }
    EXPECT_EQ(noPage.references, 1u) << "every object let go of the site";

    // A page that is not trusted cannot make a game through its App.
    auto* sited = ask<win::IObjectWithSite>(app, win::IID_IObjectWithSite);
    PageSite* elsewhere = PageSite::create("http://elsewhere.example/");
    sited->SetSite(elsewhere);
    elsewhere->Release();
    // Releasing this interface does not take the site away; the App keeps it and uses it in the
    // call below.
    sited->Release();
    win::DISPID createGame = 0;
    ASSERT_EQ(app->GetIDsOfNames("CreateGame", &createGame), win::S_OK);
    win::VARIANT args[1];
    win::VariantInit(&args[0]);
    args[0].vt = win::VT_I4;
    // 0 is the window type that works elsewhere, so the failure must come from the page: a wrong
    // type would answer E_INVALIDARG.
    args[0].lVal = 0;
    win::DISPPARAMS params{args, 1};
    win::VARIANT answer;
    win::VariantInit(&answer);
    win::EXCEPINFO exception;
    win::UINT argError = 0;
    testing_support::PrintedErrors printed;
    EXPECT_EQ(app->Invoke(createGame, win::DISPATCH_METHOD, &params, &answer, &exception, &argError), win::E_FAIL);
    EXPECT_EQ(answer.vt, win::VT_EMPTY);
    app->Release();
    workspace->Release();
}

// BrowserViewExternal's one connection point: pages connect and disconnect
// sinks of its outgoing interface (or plain dispatch sinks); nothing else.
TEST(BrowserViewExternalObject, HasOneConnectionPointForItsEvents) {
    win::IDispatch* external = nullptr;
    ASSERT_EQ(CreateBrowserViewExternalObject(false, false, &external), win::S_OK);
    auto* container = ask<win::IConnectionPointContainer>(external, win::IID_IConnectionPointContainer);
    ASSERT_NE(container, nullptr);
    win::IConnectionPoint* point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(automation::DIID__IBrowserViewExternalEvents, &point), win::S_OK);
    ASSERT_NE(point, nullptr);
    win::IConnectionPoint* other = nullptr;
    // IDispatch is accepted from a sink but is not a connection point of its own, so asking for it
    // finds nothing and gives back null.
    EXPECT_EQ(container->FindConnectionPoint(win::IID_IDispatch, &other), win::CONNECT_E_NOCONNECTION);
    EXPECT_EQ(other, nullptr);
    std::vector<win::IConnectionPoint*> points;
    ASSERT_EQ(container->EnumConnectionPoints(&points), win::S_OK);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], point);
    // The list comes with a reference for each point. This gives back that one, while point keeps
    // the reference from FindConnectionPoint.
    points[0]->Release();
    win::IID events{};
    ASSERT_EQ(point->GetConnectionInterface(&events), win::S_OK);
    EXPECT_EQ(events, automation::DIID__IBrowserViewExternalEvents);
    win::IConnectionPointContainer* back = nullptr;
    ASSERT_EQ(point->GetConnectionPointContainer(&back), win::S_OK);
    EXPECT_EQ(back, container);
    back->Release();

    // Two dispatch sinks get cookies 1 and 2; a sink that is no dispatch
    // object is refused; unadvising a cookie twice fails the second time.
    win::IDispatch* sinkA = nullptr;
    win::IDispatch* sinkB = nullptr;
    // Content objects serve as sinks only because they are plain dispatch objects, which is all
    // that Advise asks of a sink here.
    ASSERT_EQ(CreateContentObject("a", &sinkA), win::S_OK);
    ASSERT_EQ(CreateContentObject("b", &sinkB), win::S_OK);
    // refused starts at 5 so that the check below can tell a cookie cleared by the failed Advise
    // from one never touched.
    win::DWORD cookieA = 0, cookieB = 0, refused = 5;
    EXPECT_EQ(point->Advise(sinkA, &cookieA), win::S_OK);
    EXPECT_EQ(point->Advise(sinkB, &cookieB), win::S_OK);
    EXPECT_EQ(cookieA, 1u);
    EXPECT_EQ(cookieB, 2u);
    // This class answers for IUnknown alone, so it cannot be taken as a dispatch sink.
    SiteWithoutPage notASink;
    EXPECT_EQ(point->Advise(&notASink, &refused), win::CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(refused, 0u);
    std::vector<win::CONNECTDATA> connections;
    // Connections are listed by rising cookie, each with a reference to its sink that the loop
    // below gives back.
    ASSERT_EQ(point->EnumConnections(&connections), win::S_OK);
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].cookie, 1u);
    EXPECT_EQ(connections[1].cookie, 2u);
    for (win::CONNECTDATA& c : connections)
        c.sink->Release();
    EXPECT_EQ(point->Unadvise(cookieA), win::S_OK);
    EXPECT_EQ(point->Unadvise(cookieA), win::CONNECT_E_NOCONNECTION);
    // Each sink is let go: by Unadvise, or when the object goes with the last
    // reference (sinkB still connected).
    sinkA->Release();
    point->Release();
    container->Release();
    external->Release();
    sinkB->Release();
}

TEST(MachineIdentifier, IsTheSameOnEveryCall) {
    std::string first, second;
    // A machine may have no identifier to offer, so failing is accepted as long as both calls
    // agree. When there is one, it must be 32 lowercase hexadecimal digits.
    const bool made = MachineId(&first);
    EXPECT_EQ(MachineId(&second), made);
    if (made) {
        EXPECT_EQ(first, second);
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

}  // namespace
}  // namespace VNT
