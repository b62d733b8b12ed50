// stats-pane: the statistics report view on a running place of 10,000
// parts; the UI thread's time for one refresh (the rows rebuilt from the
// records and every visible cell drawn, which updates its item), as the
// view does three times a second.
#include "StudioBenchCase.h"

#include "core/Creatable.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "studio/panes/StatsReportView.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include "V3D/Vector3.h"

#include <cstdio>

namespace studiobench {

void runStatsCase(const Options& options) {
    constexpr int kParts = 10000;
    uitest::Screen screen{win::SIZE{1024, 768}};
    win::CWinApp app{"studiobench"};
    auto* frame = new win::CFrameWnd;
    frame->Create(nullptr, "Report", win::WS_POPUP | win::WS_VISIBLE, win::RECT{0, 0, 400, 700});
    app.m_pMainWnd = frame;
    auto* view = new VNT::CVantorReportDocView;
    view->Create(nullptr, "view", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 400, 700}, frame,
                 win::AFX_IDW_PANE_FIRST);
    const std::shared_ptr<VNT::DataModel> dataModel = VNT::DataModel::create(true);
    {
        VNT::DataModel::Lock lock(dataModel);
        VNT::Instance* workspace = dataModel->getWorkspace();
        // A grid of anchored bricks, 8 studs apart: the game runs, the
        // bricks never touch.
        for (int i = 0; i < kParts; ++i) {
            auto part = VNT::Creatable<VNT::Instance>::createInstance<VNT::PartInstance>();
            part->setAnchored(true);
            part->setPosition(
                V3D::Vector3(static_cast<float>(i % 100) * 8.0f, 0.0f, static_cast<float>(i / 100) * 8.0f));
            part->setParent(workspace);
        }
        dataModel->ServiceProvider::create<VNT::RunService>()->setRunState(VNT::RS_RUNNING);
    }
    view->setDataModel(dataModel);
    uitest::Screen::pump();
    const win::HWND report = view->GetReportCtrl().GetSafeHwnd();
    const double ms = medianMs(
        options.runs, [] {},
        [&] {
            view->refresh();
            win::UpdateWindow(report);
        });
    const int rows = view->GetReportCtrl().GetRows()->GetCount();
    view->setDataModel(nullptr);
    frame->DestroyWindow();
    VNT::DataModel::close(dataModel, true);
    std::printf("stats-pane parts=%d rows=%d refresh_ms=%.3f\n", kParts, rows, ms);
}

}  // namespace studiobench
