// The studio's web pages: the start page, Publish and the About box, the offline page, trusted addresses, scripts' HTML
// windows, abuse reports.
#include "studio/frame/VantorProgram.h"

namespace vantor_x11 {

// The web pages of the studio: a loopback server serves the start pages,
// each page reports what its window.external answered by posting it back.
class VantorWebPages : public VantorProgram {
protected:
    VantorWebPages()
        : pages([](const HttpRequest& r, int) {
              HttpResponse response;
              response.headers.push_back({"Content-Type", "text/html"});
              const std::string probe =
                  "<script>(async function () {"
                  "  let ide = 'none', six = 'none';"
                  "  try { ide = await external.IsVantorIDE; } catch (e) { ide = 'error ' + e.message; }"
                  "  try { six = await (await (await external.GetApp()).CreateGame(0)).ExecScript('return 6*7'); }"
                  "  catch (e) { six = 'error ' + e.message; }"
                  "  const r = new XMLHttpRequest(); r.open('POST', '/result');"
                  "  r.send(JSON.stringify({ide: ide, six: six}));"
                  "})();</script>";
              if (r.target == "/IDE/Start.aspx")
                  response.body = "<html><head><title>Studio Start</title></head><body>" + probe + "</body></html>";
              else if (r.target == "/Start.aspx")
                  response.body = "<html><head><title>Player Start</title></head><body>" + probe + "</body></html>";
              else if (r.target == "/Bind.html")
                  response.body = "<html><head><title>Bind Page</title></head><body>"
                                  "<input id=\"speed\"><input id=\"other\"></body></html>";
              else if (r.target == "/IDE/Upload.aspx")
                  response.body = "<html><head><title>Upload Page</title></head><body>"
                                  "<input id=\"DialogResult\" value=\"0\"></body></html>";
              else
                  response.body = "OK";
              return response;
          }) {
        environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
    }

    std::string posted() {
        for (const HttpRequest& r : pages.requests())
            if (r.method == "POST" && r.target == "/result")
                return r.body;
        return std::string();
    }

    LoopbackHttpServer pages;
};

TEST_F(VantorWebPages, TheStartPageDrivesTheGameAndTheOutputPaneShowsItsPrints) {
    auto vantor = start({"--diagnostics", "-BaseUrl", pages.url("")});
    ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }, 120)) << err();
    EXPECT_EQ(posted(), R"({"ide":true,"six":[42]})");
    const std::string start = webViewWith("uri=\"" + pages.url("/IDE/Start.aspx") + "\" title=\"Studio Start\"");
    ASSERT_FALSE(start.empty()) << vntui({"web"});

    // The output pane's page, then a script's prints of each kind.
    vntui({"command", "32927"});
    std::string output;
    ASSERT_TRUE(waitUntil([&] { return !(output = webViewWith("uri=\"res://vantor/134\"")).empty(); }))
        << vntui({"web"});
    vntui({"web-eval", start,
           "(async function () { const g = await (await external.GetApp()).CreateGame(0);"
           " await g.ExecScript(\"print('a<b') for i = 1, 300 do print('line ' .. i) end error('bad')\"); })(); 1"});
    const std::string count = "document.getElementById('output').childNodes.length";
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"web-eval", output, count}) == "250\n";
    })) << vntui({"web-eval", output, count});
    const std::string last = vntui({"web-eval", output, "document.getElementById('output').lastChild.innerHTML"});
    EXPECT_NE(last.find("<font color=\\\"red\\\">"), std::string::npos) << last;
    EXPECT_NE(last.find("bad"), std::string::npos) << last;
    // Text that looks like markup stays text.
    vntui({"web-eval", start,
           "(async function () { const g = await (await external.GetApp()).CreateGame(0);"
           " await g.ExecScript(\"print('a<b')\"); })(); 1"});
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"web-eval", output, "document.getElementById('output').lastChild.textContent"}) == "\"a<b\"\n";
    })) << vntui({"web-eval", output, "document.getElementById('output').lastChild.innerHTML"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Publishing opens the server's upload page in a web dialog whose page
// holds the game; the page's answer ends it. The about box shows the GL
// driver's texts.
TEST_F(VantorWebPages, PublishAndTheAboutBoxAreWebDialogs) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics", "-BaseUrl", pages.url("")});
    waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    // Publishing is the place document's command: sent before that document
    // is the active one it would go nowhere.
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"command-ui", "32950"}).rfind("enabled 1", 0) == 0;
    })) << vntui({"command-ui", "32950"})
        << vntui({"windows"});
    vntui({"command", "32950"});
    std::string upload;
    ASSERT_TRUE(waitUntil([&] {
        return !(upload = webViewWith("uri=\"" + pages.url("/IDE/Upload.aspx") + "\" title=\"Upload Page\"")).empty();
    })) << vntui({"web"});
    EXPECT_EQ(vntui({"web-eval", upload, "typeof window.external"}), "\"function\"\n");
    vntui({"web-eval", upload, "document.getElementById('DialogResult').value = '01'; window.close(); 1"});
    ASSERT_TRUE(waitUntil([&] { return vntui({"web"}).find("/IDE/Upload.aspx") == std::string::npos; }))
        << vntui({"web"});

    vntui({"command", "57664"});
    std::string about;
    ASSERT_TRUE(waitUntil([&] { return !(about = webViewWith("uri=\"res://vantor/118\"")).empty(); }))
        << vntui({"web"});
    // Filled once loaded: the version, and the GL lines exactly when the
    // drawing layer knows its driver's texts (hidden otherwise).
    const std::string version = "document.getElementById('Version').textContent";
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"web-eval", about, version}).size() > 3;
    })) << vntui({"web-eval", about, version});
    const std::string renderer = vntui({"web-eval", about, "document.getElementById('renderer').textContent"});
    EXPECT_EQ(vntui({"web-eval", about, "getComputedStyle(document.getElementById('glInfo')).display"}),
              renderer == "\"\"\n" ? "\"none\"\n" : "\"block\"\n");
    vntui({"web-eval", about, "document.getElementById('ButtonOK').click(); 1"});
    ASSERT_TRUE(waitUntil([&] { return vntui({"web"}).find("res://vantor/118") == std::string::npos; }))
        << vntui({"web"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// A page of a server that cannot be reached gives the offline page.
TEST_F(VantorWebPages, AnUnreachableServerShowsTheOfflinePage) {
    auto vantor = start({"--diagnostics", "-BaseUrl", pages.url("")});
    ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }, 120)) << err();
    const std::string view = webViewWith("uri=\"" + pages.url("/IDE/Start.aspx") + "\"");
    ASSERT_FALSE(view.empty()) << vntui({"web"});
    // Nothing listens there.
    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + "/IDE/Start.aspx";
    vntui({"web-eval", view, "location.href = '" + nowhere + "'; 1"});
    EXPECT_TRUE(waitUntil([&] { return webViewWith("uri=\"res://vantor/215\"") == view; })) << vntui({"web"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// With the trust check on, the base URL the user gave is trusted on its
// host and port: the start page from a loopback server opens inside and
// drives the game. A page on another port is refused; with no desktop
// browser to open it, the view shows the offline page saying that the
// address is not trusted.
TEST_F(VantorWebPages, TheBaseUrlIsTrustedAndARefusedPageSaysWhy) {
    std::ofstream(home.path + "/config/Vantor/registry.reg") << "REGEDIT4\n";

    auto vantor = start({"--diagnostics", "-BaseUrl", pages.url("")});
    ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }, 120)) << err() << vntui({"web"});
    EXPECT_EQ(posted(), R"({"ide":true,"six":[42]})");
    const std::string view = webViewWith("uri=\"" + pages.url("/IDE/Start.aspx") + "\" title=\"Studio Start\"");
    ASSERT_FALSE(view.empty()) << vntui({"web"});

    const std::string elsewhere =
        "http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()) + "/IDE/Start.aspx";
    vntui({"web-eval", view, "location.href = '" + elsewhere + "'; 1"});
    ASSERT_TRUE(waitUntil([&] { return webViewWith("uri=\"res://vantor/215\"") == view; })) << vntui({"web"});
    EXPECT_EQ(vntui({"web-eval", view, "document.getElementById('untrusted').textContent"}),
              "\"The address " + elsewhere + " is not trusted.\"\n");
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(VantorWebPages, BrowserModeShowsThePlayersStartPageWithoutTheStudioFlag) {
    auto vantor = start({"-Browser", "--diagnostics", "-BaseUrl", pages.url("")});
    ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }, 120)) << err();
    EXPECT_EQ(posted().substr(0, 13), R"({"ide":false,)") << posted();
    EXPECT_FALSE(webViewWith("uri=\"" + pages.url("/Start.aspx") + "\" title=\"Player Start\"").empty())
        << vntui({"web"});
    EXPECT_EQ(vntui({"panes"}), "") << "no studio frame in browser mode";
}

// A script makes an HTML window, loads a page into it and binds the page's
// input to a part's Transparency: the input shows the value, a change typed
// into it reaches the part, the page calls the script's function back, and
// Unbind stops both directions.
TEST_F(VantorWebPages, AScriptsHtmlWindowBindsAnInputToAPartsProperty) {
    auto vantor = start({"--diagnostics", "-BaseUrl", pages.url("")});
    ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }, 120)) << err();
    const std::string start = webViewWith("uri=\"" + pages.url("/IDE/Start.aspx") + "\"");
    ASSERT_FALSE(start.empty()) << vntui({"web"});
    // The game's scripts run through the start page's Workspace; each
    // answer lands in window.answer as JSON.
    const auto exec = [&](const std::string& lua) {
        vntui({"web-eval", start,
               "window.answer = undefined; window.game.ExecScript(" + std::string("\"") + lua +
                   "\").then(r => window.answer = JSON.stringify(r), e => window.answer = 'error ' + e.message); 1"});
        std::string answer;
        waitUntil([&] { return (answer = vntui({"web-eval", start, "window.answer || ''"})) != "\"\"\n"; });
        return answer;
    };
    vntui({"web-eval", start,
           "(async function () { window.game = await (await external.GetApp()).CreateGame(0); "
           "window.answer = 'ready'; })(); 1"});
    ASSERT_TRUE(waitUntil([&] { return vntui({"web-eval", start, "window.answer || ''"}) == "\"ready\"\n"; }));
    EXPECT_EQ(exec("local p = Instance.new('Part') p.Name = 'Part' p.Parent = workspace "
                   "local w = game:GetService('HtmlService'):CreateWindow() "
                   "w:SetCallback(function(n) return n * 2 end) return w.Parent.Name"),
              "\"[\\\"WindowService\\\"]\"\n");
    const std::string load = "local w = game:GetService('HtmlService'):GetChildren()[1] w:Navigate('" +
                             pages.url("/Bind.html") + "') w:Bind(workspace.Part, 'Transparency', 'speed') return 1";
    exec(load);
    std::string page;
    const auto loaded = [&] { return !(page = webViewWith("title=\"Bind Page\"")).empty(); };
    ASSERT_TRUE(waitUntil(loaded)) << vntui({"web"});
    const std::string speed = "document.getElementById('speed').value";
    ASSERT_TRUE(waitUntil([&] {
        return vntui({"web-eval", page, speed}) == "\"0\"\n";
    })) << vntui({"web-eval", page, speed})
        << err() << mainLog();

    // Typing 0.5 and leaving the input.
    vntui({"web-eval", page,
           "const e = document.getElementById('speed'); e.value = '0.5'; e.dispatchEvent(new Event('change')); 1"});
    EXPECT_TRUE(waitUntil([&] { return exec("return workspace.Part.Transparency") == "\"[0.5]\"\n"; }));
    // The page reaches the script's function through window.external.
    vntui({"web-eval", page, "external.Call(21).then(r => window.called = r); 1"});
    EXPECT_TRUE(waitUntil([&] {
        return vntui({"web-eval", page, "window.called || 0"}) == "42\n";
    })) << vntui({"web-eval", page, "window.called || 0"});

    // After Unbind neither side follows the other.
    exec("local w = game:GetService('HtmlService'):GetChildren()[1] w:Unbind() workspace.Part.Transparency = 1 return "
         "1");
    vntui({"web-eval", page,
           "const f = document.getElementById('speed'); f.value = '0.25'; f.dispatchEvent(new Event('change')); 1"});
    settle();
    EXPECT_EQ(exec("return workspace.Part.Transparency"), "\"[1]\"\n");
    EXPECT_EQ(vntui({"web-eval", page, speed}), "\"0.25\"\n");
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

// Report Abuse is enabled once the place's game has an abuse-report
// address; the toolbox page, which holds the active document's Workspace,
// sets one through the Players service (its scripts run at identity 4).
// The report then opens as a web dialog on the server's chat report page.
TEST_F(VantorWebPages, ReportAbuseOpensTheChatReportPageOnceTheGameHasAnAbuseAddress) {
    const std::string place = home.path + "/bricks.vntl";
    std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/bricks.vntl", place);
    auto vantor = start({place, "--diagnostics", "-BaseUrl", pages.url("")});
    waitForWindow([](const Window& w) { return w.text == "Vantor" && w.id == 1; });
    const std::string report = "uri=\"" + pages.url("/AbuseReport/InGameChat.aspx") + "\"";
    vntui({"command", "33024"});
    settle();
    EXPECT_EQ(vntui({"web"}).find(report), std::string::npos) << "no address yet: the command is disabled";

    vntui({"command", "32834"});
    std::string toolbox;
    const auto loaded = [&] { return !(toolbox = webViewWith(pages.url("/IDE/ClientToolbox.aspx"))).empty(); };
    ASSERT_TRUE(waitUntil(loaded, 60)) << vntui({"web"});
    vntui({"web-eval", toolbox,
           "external.ExecScript(\"game:GetService('Players'):SetAbuseReportUrl('" +
               pages.url("/AbuseReport/InGameChat.aspx") +
               "') return 1\").then(r => window.set = JSON.stringify(r), e => window.set = e.message); 1"});
    ASSERT_TRUE(waitUntil([&] { return vntui({"web-eval", toolbox, "window.set || ''"}) != "\"\"\n"; }));
    EXPECT_EQ(vntui({"web-eval", toolbox, "window.set"}), "\"[1]\"\n");

    vntui({"command", "33024"});
    std::string dialog;
    ASSERT_TRUE(waitUntil([&] { return !(dialog = webViewWith(report)).empty(); })) << vntui({"web"});
    vntui({"web-eval", dialog, "window.close(); 1"});
    ASSERT_TRUE(waitUntil([&] { return vntui({"web"}).find(report) == std::string::npos; })) << vntui({"web"});
    closeMainFrame(windows());
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

}  // namespace vantor_x11
