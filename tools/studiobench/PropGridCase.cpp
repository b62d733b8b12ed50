// The Properties pane's grid on the headless screen: the time from
// selecting many parts to the grid showing them, and the user-interface
// time a running script costs that changes one property of every shown
// part each step (one update per pass of the loop, however many changes).
#include "StudioBenchCase.h"

#include "core/Creatable.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/ServiceProvider.h"
#include "core/reflection/PropertyDescriptor.h"
#include "editing/Selection.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "studio/panes/PropGrid.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace studiobench {

namespace {

using namespace VNT;

// The fixture for both property grid cases: a model with a number of parts, an owner window and
// the grid inside it. After construction the grid knows the document but nothing is selected, so
// callers decide when the selection starts to cost time.
struct PropGridBench {
    explicit PropGridBench(int parts) : screen(win::SIZE{1024, 768}), model(DataModel::create(false)) {
        owner.CreateEx(0, win::AfxRegisterWndClass(0), "owner", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400, 700,
                       nullptr, nullptr);
        grid.Create(win::RECT{0, 0, 380, 680}, &owner, 5);
        // This lock lasts to the end of the constructor, so the grid's first pass below runs under
        // it as well.
        DataModel::Lock lock(model);
        selection = model->ServiceProvider::create<Selection>();
        for (int i = 0; i < parts; ++i) {
            std::shared_ptr<Instance> part = Creatable<Instance>::create(&Name::lookup("Part"));
            part->setParent(model->getWorkspace());
            all.push_back(part);
        }
        grid.onActiveDocChanged(model, nullptr);
        screen.run();
    }
    // The grid goes before its owner window, and both before the model and the screen, which are
    // destroyed as members after this body.
    ~PropGridBench() {
        grid.DestroyWindow();
        owner.DestroyWindow();
    }
    // Takes the model lock itself and gives it back on return, so the loop pass that the callers
    // run next is outside it.
    void select(bool on) {
        DataModel::Lock lock(model);
        if (on)
            selection->setSelection(all);
        else
            selection->clearSelection();
    }

    // Declared first, so it exists before the windows are made and is destroyed after them.
    uitest::Screen screen;
    std::shared_ptr<DataModel> model;
    win::CWnd owner;
    CDataModelPropGrid grid;
    Selection* selection = nullptr;
    Instances all;
};

double selectMs(int parts, int runs) {
    PropGridBench bench(parts);
    // The first function clears the selection and lets the grid show that, so each timed run
    // starts from an empty selection. The timed one covers both the selection change and the pass
    // that displays it.
    return medianMs(
        runs,
        [&] {
            bench.select(false);
            bench.screen.run();
        },
        [&] {
            bench.select(true);
            bench.screen.run();
        });
}

// Ten seconds of thirty steps a second: each step changes every shown
// part's Transparency (untimed), then the loop's pass shows it (timed).
double scriptUiMsPerSecond(int parts, int* updatesPerStep) {
    PropGridBench bench(parts);
    bench.select(true);
    bench.screen.run();
    // Looked up once for all parts: they share the class "Part", so the first one's descriptor
    // fits the others. There must be at least one part for front() to be valid.
    const Reflection::PropertyDescriptor& transparency =
        **bench.all.front()->getDescriptor().properties.findDescriptor("Transparency");
    const int steps = 300;
    // Read after the selection has been shown, so those updates are not counted. The division by
    // steps below is a whole-number one: 300 updates in 300 steps give 1, but 299 give 0.
    const int before = bench.grid.updateCount();
    double uiMs = 0;
    // The values run 0.1, 0.2 up to 0.9, then 0.0, so two steps in a row never write the same
    // value.
    for (int step = 1; step <= steps; ++step) {
        {
            DataModel::Lock lock(bench.model);
            for (const std::shared_ptr<Instance>& part : bench.all)
                transparency.typed<float>().setValue(part.get(), static_cast<float>(step % 10) / 10.0f);
        }
        const auto start = std::chrono::steady_clock::now();
        bench.screen.run();
        uiMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    *updatesPerStep = (bench.grid.updateCount() - before) / steps;
    // 300 steps at 30 a second stand for ten seconds: 45 ms in total is reported as 4.5 ms per
    // second.
    return uiMs / 10.0;
}

}  // namespace

void runPropGridSelect(const Options& options) {
    const double many = selectMs(2000, options.runs);
    const double one = selectMs(1, options.runs);
    std::printf("propgrid-select parts=2000 ms=%.2f one_part_ms=%.2f\n", many, one);
    std::fflush(stdout);
}

void runPropGridScript(const Options&) {
    int updates = 0, oneUpdates = 0;
    const double many = scriptUiMsPerSecond(500, &updates);
    const double one = scriptUiMsPerSecond(1, &oneUpdates);
    std::printf("propgrid-script parts=500 ui_ms_per_s=%.2f one_part_ui_ms_per_s=%.2f updates_per_step=%d\n", many, one,
                updates);
    std::fflush(stdout);
}

}  // namespace studiobench
