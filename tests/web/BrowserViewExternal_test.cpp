// The objects a page receives through window.external get the page as
// their site: App's site reports the calling page's current address, a new
// page gets a site of its own, and the program's own pages give none (they
// script objects as the program itself does).
#include "web/BrowserViewExternal.h"

#include "platform/com/ObjectSite.h"
#include "web/AutomationObjects.h"
#include "web/BrowserExternal.h"

#include <gtest/gtest.h>

#include <string>

namespace VNT {
namespace {

web::BridgeCall getApp() {
    web::BridgeCall c;
    c.call = 1;
    c.handle = 0;
    c.member = "GetApp";
    c.kind = web::BridgeCall::Kind::Call;
    return c;
}

// The page address the object's site reports; "no site" when it has none.
std::string sitePage(win::IDispatch* object) {
    void* answered = nullptr;
    if (!object || win::FAILED(object->QueryInterface(win::IID_IObjectWithSite, &answered)))
        return "no IObjectWithSite";
    auto* sited = static_cast<win::IObjectWithSite*>(answered);
    void* page = nullptr;
    const win::HRESULT hr = sited->GetSite(win::IID_IPageSite, &page);
    sited->Release();
    if (win::FAILED(hr))
        return "no site";
    std::string url;
    static_cast<win::IPageSite*>(page)->GetLocationUrl(&url);
    static_cast<win::IPageSite*>(page)->Release();
    return url;
}

TEST(BrowserViewExternalBridge, ObjectsHandedToAPageHaveThePageAsTheirSite) {
    win::IDispatch* external = nullptr;
    ASSERT_EQ(CreateBrowserViewExternalObject(true, false, &external), win::S_OK);
    CBrowserExternalBridge bridge;
    bridge.setExternal(external);
    external->Release();
    web::BridgeValue result;
    std::string error;
    const std::string start = "http://www.vantor.com/IDE/Start.aspx";
    ASSERT_TRUE(bridge.call(getApp(), start, &result, &error)) << error;
    ASSERT_EQ(result, web::BridgeValue::objectHandle(1));
    EXPECT_EQ(sitePage(bridge.object(1)), start);
    // The site follows the page's address at each call.
    const std::string games = "http://www.vantor.com/Games.aspx";
    ASSERT_TRUE(bridge.call(getApp(), games, &result, &error)) << error;
    EXPECT_EQ(sitePage(bridge.object(1)), games);
    EXPECT_EQ(sitePage(bridge.object(2)), games);

    // An App kept from the old page keeps the old page's address.
    win::IDispatch* kept = bridge.object(1);
    kept->AddRef();
    bridge.newPage();
    const std::string other = "http://help.vantor.com/";
    ASSERT_TRUE(bridge.call(getApp(), other, &result, &error)) << error;
    EXPECT_EQ(sitePage(bridge.object(1)), other);
    EXPECT_EQ(sitePage(kept), games);
    kept->Release();

    // The program's own pages give no site.
    bridge.newPage();
    ASSERT_TRUE(bridge.call(getApp(), "res://vantor/215", &result, &error)) << error;
    EXPECT_EQ(sitePage(bridge.object(1)), "no site");
    // The external object itself takes no site.
    EXPECT_EQ(sitePage(bridge.object(0)), "no IObjectWithSite");
}

}  // namespace
}  // namespace VNT
