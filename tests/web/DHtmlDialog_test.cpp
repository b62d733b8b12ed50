#include "web/AboutDialog.h"
#include "web/BrowserNavigation.h"
#include "web/DHtmlDialog.h"

#include "platform/comctl/dialog/TemplateWriter.h"
#include "platform/uitest/Screen.h"
#include "platform/web/WebView.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

namespace {

// The page's answer (JSON of the percent-encoded value) as the dialog reads
// it: OK only for the number 1.
TEST(DHtmlDialog, DialogResultAnswers) {
    struct Case {
        std::string json;
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {R"("1")", "1", true},
        {R"("01")", "01", true},
        {R"("%201%20")", " 1 ", true},
        {R"("yes")", "yes", false},
        {R"("")", "", false},
        {R"("0")", "0", false},
        {R"("%3Cb%3E1")", "<b>1", false},
        {R"("%Z1")", "%Z1", false},  // not an escape: kept as it is
        {R"("%3")", "%3", false},    // cut short
        {"1", "", false},            // not a string
        {"\"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VNT::dialogResultText(c.json), c.text) << c.json;
        EXPECT_EQ(VNT::dialogResultIsOk(VNT::dialogResultText(c.json)), c.ok) << c.json;
    }
}

// What a driver answers lands in the page as a JSON string, never as
// markup; without GL the GL block is hidden and no GL text is written.
TEST(DHtmlDialog, AboutPageScriptEscapesTheFactsAndHidesGlWithoutAContext) {
    VNT::AboutFacts facts;
    facts.version = "1, 2, 3, 4";
    facts.systemInfo = "line one\nline \"two\"";
    const std::string withoutGl = VNT::aboutPageScript(facts);
    EXPECT_NE(withoutGl.find("put('Version', \"1, 2, 3, 4\")"), std::string::npos) << withoutGl;
    EXPECT_NE(withoutGl.find(R"(put('systemInfo', "line one\nline \"two\"")"), std::string::npos) << withoutGl;
    EXPECT_NE(withoutGl.find("getElementById('glInfo'); if (gl) gl.style.display = 'none'"), std::string::npos);
    EXPECT_EQ(withoutGl.find("put('renderer'"), std::string::npos);

    facts.hasGl = true;
    facts.renderer = "</script><img src=x onerror=alert(1)>";
    const std::string withGl = VNT::aboutPageScript(facts);
    EXPECT_EQ(withGl.find("display = 'none'"), std::string::npos);
    EXPECT_NE(withGl.find("put('renderer', \"\\u003c/script\\u003e"), std::string::npos) << withGl;
    EXPECT_EQ(withGl.find("</script>"), std::string::npos);
}

class WebDialogs : public ::testing::Test {
protected:
    // A modeless dialog from a template in memory, so that the test sees its
    // page's address.
    void open(VNT::CVantorDHtmlDialog& dialog) {
        const win::DialogTemplateWriter t(win::WS_POPUP | win::WS_CAPTION | win::DS_MODALFRAME | win::WS_VISIBLE, 0, 0,
                                          320, 200, "Dialog");
        ASSERT_TRUE(dialog.CreateIndirect(t.bytes().data(), t.size()));
        ASSERT_NE(dialog.webView(), nullptr);
    }

    uitest::Screen screen;
};

// A dialog on a resource page stays there; one with a URL goes to it only
// when it passes the trust test, and nothing else opens.
TEST_F(WebDialogs, OnlyTrustedAddressesReplaceTheFirstPage) {
    VNT::CVantorDHtmlDialog about(0, 118, nullptr);
    open(about);
    EXPECT_EQ(about.webView()->uri(), web::resourcePageUrl(118));
    about.DestroyWindow();

    struct Case {
        std::string url;
        bool loads;
    };
    const Case cases[] = {
        {"http://www.vantor.com/AbuseReport/InGameChat.aspx", true},
        {"https://www.vantor.com/IDE/Upload.aspx", true},
        {"http://elsewhere.example/IDE/Upload.aspx", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) {
        VNT::CVantorDHtmlDialog dialog(0, c.url, nullptr);
        open(dialog);
        EXPECT_EQ(dialog.webView()->uri(), c.loads ? c.url : web::resourcePageUrl(VNT::kDialogContactingPage)) << c.url;
        dialog.DestroyWindow();
    }
}

}  // namespace
