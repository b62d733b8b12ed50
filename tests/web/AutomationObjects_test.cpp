#include "web/AutomationObjects.h"

#include "script/FunctionRef.h"
#include "web/CWorkspace.h"
#include "web/TrustPolicy.h"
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
    Call() { win::VariantInit(&result); }
    ~Call() { win::VariantClear(&result); }
    Call(const Call&) = delete;
};

std::unique_ptr<Call> invoke(win::IDispatch* object, win::DISPID id, std::vector<win::VARIANT> args = {}) {
    auto call = std::make_unique<Call>();
    win::DISPPARAMS params{args.data(), static_cast<win::UINT>(args.size())};
    call->hr = object->Invoke(id, 0, &params, &call->result, &call->error, nullptr);
    for (win::VARIANT& v : args)
        win::VariantClear(&v);
    return call;
}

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

win::IDispatch* takeObject(Call& call) {
    EXPECT_EQ(call.result.vt, win::VT_DISPATCH);
    if (call.result.vt != win::VT_DISPATCH)
        return nullptr;
    auto* object = static_cast<win::IDispatch*>(call.result.punkVal);
    call.result.vt = win::VT_EMPTY;  // the reference moves to the caller
    return object;
}

class Automation : public testing::Test {
protected:
    Automation() {
        EXPECT_EQ(CreateAppObject(&app.object), win::S_OK);
        auto made = invoke(app.object, 1, {number(0)});
        EXPECT_EQ(made->hr, win::S_OK);
        game.object = takeObject(*made);
    }

    std::unique_ptr<Call> exec(const std::string& script, std::vector<win::VARIANT> extra = {}) {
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
        EXPECT_EQ(call->error.bstrSource, c.source ? c.source : "");
        EXPECT_EQ(call->error.bstrDescription, c.description ? c.description : "");
    }
    win::DISPID id = 0;
    EXPECT_EQ(app.object->GetIDsOfNames("creategame", &id), win::S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(app.object->GetIDsOfNames("SaveToFile", &id), win::DISP_E_UNKNOWNNAME);
}

TEST_F(Automation, ExecScriptReturnsTheChunksResultsAndPassesTheGivenArgumentsClosedUp) {
    auto call = exec("return 6*7, 'x'");
    ASSERT_EQ(call->hr, win::S_OK);
    ASSERT_EQ(call->result.vt, win::VT_ARRAY | win::VT_VARIANT);
    ASSERT_EQ(call->result.parray->cElements, 2u);
    EXPECT_EQ(call->result.parray->pvData[0].vt, win::VT_R8);  // a Lua number
    EXPECT_EQ(call->result.parray->pvData[0].dblVal, 42.0);
    EXPECT_EQ(win::Utf8FromBstr(call->result.parray->pvData[1].bstrVal), "x");

    auto passed = exec("return select('#', ...), ...", {number(1), omitted(), text("x")});
    ASSERT_EQ(passed->hr, win::S_OK);
    ASSERT_EQ(passed->result.parray->cElements, 3u);
    EXPECT_EQ(passed->result.parray->pvData[0].dblVal, 2.0);
    EXPECT_EQ(passed->result.parray->pvData[1].dblVal, 1.0);
    EXPECT_EQ(win::Utf8FromBstr(passed->result.parray->pvData[2].bstrVal), "x");

    auto nothing = exec("local a = 1");
    ASSERT_EQ(nothing->hr, win::S_OK);
    EXPECT_EQ(nothing->result.parray->cElements, 0u);
}

TEST_F(Automation, ExecScriptFailuresNameTheCauseAndTheScriptsFirstCharacters) {
    const std::string longScript = "error('boom') -- " + std::string(100, 'z');
    win::VARIANT object;
    win::VariantInit(&object);
    object.vt = win::VT_DISPATCH;
    object.punkVal = app.object;
    app.object->AddRef();
    struct Case {
        std::string script;
        std::vector<win::VARIANT> args;
        std::string inside;
    };
    std::vector<Case> cases;
    cases.push_back({longScript, {}, "boom"});
    cases.push_back({"game.Workspace.Parent = nil", {}, "The current security context cannot change the parent of"});
    cases.push_back({"return 1", {object}, "Invalid argument 1 VT_TYPE=9"});
    for (Case& c : cases) {
        testing_support::PrintedErrors printed;
        auto call = exec(c.script, std::move(c.args));
        EXPECT_EQ(call->hr, win::DISP_E_EXCEPTION);
        const std::string& description = call->error.bstrDescription;
        EXPECT_EQ(description.rfind("DoExecScript failed because ", 0), 0u) << description;
        EXPECT_NE(description.find(c.inside), std::string::npos) << description;
        const std::string tail = ".  " + c.script.substr(0, 64);
        EXPECT_EQ(description.substr(description.size() - tail.size()), tail);
        EXPECT_EQ(call->error.bstrSource, "Vantor.Workspace.1");
        EXPECT_FALSE(printed.lines.empty());
    }
}

TEST_F(Automation, WriteMakesContentThatRefusesAnUntrustedUploadAndClosedGamesFailCleanly) {
    auto written = invoke(game.object, 6);
    ASSERT_EQ(written->hr, win::S_OK);
    Held content{takeObject(*written)};
    ASSERT_NE(content.object, nullptr);
    auto upload = invoke(content.object, 1, {text("http://example.org/save")});
    EXPECT_EQ(upload->hr, win::E_FAIL);
    EXPECT_EQ(upload->error.bstrSource, "Vantor.Content.1");
    EXPECT_EQ(upload->error.bstrDescription, "Untrusted Url: http://example.org/save");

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
    const char* source = "local n = 0 return function(...) n = n + 1 if ... == 'count' then return n end return ... end";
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
    win::VariantInit(&date);
    date.vt = win::VT_DATE;
    auto refused = invoke(call.object, 1, {date});
    EXPECT_EQ(refused->hr, win::DISP_E_EXCEPTION);
    EXPECT_EQ(refused->error.bstrDescription, "Invalid argument 1 VT_TYPE=7");
    auto count = invoke(call.object, 1, {text("count")});
    ASSERT_EQ(count->hr, win::S_OK);
    EXPECT_EQ(count->result.dblVal, 3.0);  // the refused call never ran

    auto ex = invoke(call.object, 2);
    EXPECT_EQ(ex->hr, win::E_NOTIMPL);
    ASSERT_EQ(ex->result.vt, win::VT_ARRAY | win::VT_VARIANT);
    EXPECT_EQ(ex->result.parray->cElements, 0u);
}

TEST(LuaFunctionObject, AnEmptyObjectFailsWithTheNilFunctionError) {
    Held call;
    ASSERT_EQ(CreateLuaFunctionObject(nullptr, nullptr, 0, &call.object), win::S_OK);
    testing_support::PrintedErrors printed;
    auto result = invoke(call.object, 1);
    EXPECT_EQ(result->hr, win::DISP_E_EXCEPTION);
    EXPECT_EQ(result->error.bstrDescription, "Cannot call a nil function");
    EXPECT_EQ(result->error.bstrSource, "");  // LuaFunction has no ProgID of its own
}

TEST(TrustPolicy, RestrictedSitesFailWhateverTheUrlAndOtherPagesPassTheUrlTest) {
    testing_support::TempUserFolders folders;
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, "Software\\VANTOR Corporation\\Vantor", 0, nullptr, 0,
                                  win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    const std::string patterns = "http://bad.vantor.com/* ;*://*.blocked.example/*";
    win::RegSetValueEx(key, "RestrictedSites", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(patterns.c_str()),
                       static_cast<win::DWORD>(patterns.size() + 1));
    win::RegCloseKey(key);
    struct Case {
        const char* url;
        int zone;
        bool trusted;
    };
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
    onPage.SetSite(std::string("http://www.vantor.com/games"));
    win::DWORD supported = 0, enabled = 0;
    EXPECT_EQ(onPage.SetInterfaceSafetyOptions(true, 3, 3, automation::CLSID_App), win::E_FAIL);
    EXPECT_EQ(onPage.SetInterfaceSafetyOptions(true, 1, 1, automation::CLSID_App), win::S_OK);
    EXPECT_EQ(onPage.GetInterfaceSafetyOptions(true, &supported, &enabled, automation::CLSID_App), win::S_OK);
    EXPECT_EQ(supported, 1u);
    EXPECT_EQ(enabled, 1u);
    ObjectSafety restricted;
    restricted.SetSite(std::string("http://bad.vantor.com/page"));
    testing_support::PrintedErrors printed;
    EXPECT_EQ(restricted.SetInterfaceSafetyOptions(true, 1, 1, automation::CLSID_Workspace), win::E_FAIL);
    ASSERT_EQ(printed.lines.size(), 1u);
    EXPECT_EQ(printed.lines[0], "Untrusted Site: http://bad.vantor.com/page");
}

TEST(MachineIdentifier, IsTheSameOnEveryCall) {
    std::string first, second;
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
