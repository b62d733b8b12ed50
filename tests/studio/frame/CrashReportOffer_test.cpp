// The crash-report offer of a start: what it does with an earlier run's
// dumps, and the question that ends by itself when the server's page
// never comes.
#include "studio/frame/CrashReportOffer.h"

#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowConstants.h"
#include "resources/studio_resources.h"
#include "studio/frame/BaseUrl.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

TEST(CrashReportOffer, WithoutAServerNothingIsTriedAndWithoutDumpsNothingIsDone) {
    const struct {
        bool dumps;
        DebugSettings::ErrorReporting reporting;
        const char* baseUrl;
        CrashReportStep step;
    } cases[] = {
        {false, DebugSettings::Prompt, "http://www.vantor.com", CrashReportStep::Nothing},
        {true, DebugSettings::DontReport, "http://www.vantor.com", CrashReportStep::Nothing},
        {true, DebugSettings::DontReport, "", CrashReportStep::Nothing},
        {true, DebugSettings::Prompt, "", CrashReportStep::NoServer},
        {true, DebugSettings::Report, "", CrashReportStep::NoServer},
        {true, DebugSettings::Prompt, "http://www.vantor.com", CrashReportStep::Ask},
        {true, DebugSettings::Report, "http://www.vantor.com", CrashReportStep::Send},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crashReportStep(c.dumps, c.reporting, c.baseUrl), c.step)
            << "dumps " << c.dumps << " reporting " << c.reporting << " base '" << c.baseUrl << "'";
}

// The report page never loads here (this screen has no web views): the
// question ends as Cancel once its timeout has passed, not later.
TEST(CrashReportOffer, TheQuestionEndsItselfWhenTheReportPageNeverComes) {
    uitest::Screen screen;
    win::CWinApp app("Vantor");
    app.m_hInstance = registerStudioResources();
    setBaseUrl("http://127.0.0.1:9");
    CCrashReportDialog dialog(nullptr);
    bool openBeforeTheTimeout = false;
    screen.script()
        .advance(kCrashReportPageTimeout - 1)
        .call([&] { openBeforeTheTimeout = dialog.m_hWnd && win::IsWindow(dialog.m_hWnd); }, "still asking")
        .advance(1);
    EXPECT_EQ(dialog.DoModal(), win::IDCANCEL);
    EXPECT_TRUE(openBeforeTheTimeout);
    EXPECT_TRUE(dialog.timedOut());
    setBaseUrl("");
}

}  // namespace
}  // namespace VNT
