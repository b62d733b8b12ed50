// explorer: the instance tree on a place of 20,000 parts in 200 models, on
// the headless screen. Times the first show (the tree made, the data
// model's services shown and the workspace expanded until its 200 models
// have items), the timer steps while 1,000 parts arrive below an expanded
// model (median and longest step), and the heap per node.
#include "StudioBenchCase.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/WindowConstants.h"
#include "resources/studio_resources.h"
#include "studio/panes/ExplorerSelectionTree.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace studiobench {

namespace {

constexpr int kExplorerModels = 200;
constexpr int kExplorerPartsPerModel = 100;
constexpr int kExplorerAddedParts = 1000;

std::shared_ptr<VNT::Instance> explorerMake(const char* className, VNT::Instance* parent) {
    auto made = VNT::Creatable<VNT::Instance>::create(&VNT::Name::lookup(className));
    made->setName(className);
    made->setParent(parent);
    return made;
}

class ExplorerHost : public win::CWnd {};

// Timer steps until the tree has nothing scheduled; the duration of each.
std::vector<double> explorerSteps(VNT::CSelectionTreeCtrl& tree) {
    std::vector<double> steps;
    for (int i = 0; i < 100000 && tree.hasScheduledWork(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        tree.ProcessStep();
        steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return steps;
}

std::size_t explorerHeapBytes() { return mallinfo2().uordblks; }

}  // namespace

void runExplorerCase(const Options& options) {
    uitest::Screen screen;
    registerStudioResources();
    auto model = VNT::DataModel::create(false);
    std::shared_ptr<VNT::Instance> firstModel;
    {
        VNT::DataModel::Lock lock(model);
        for (int m = 0; m < kExplorerModels; ++m) {
            auto group = explorerMake("Model", model->getWorkspace());
            if (!firstModel)
                firstModel = group;
            for (int p = 0; p < kExplorerPartsPerModel; ++p)
                explorerMake("Part", group.get());
        }
    }
    ExplorerHost host;
    host.CreateEx(0, win::AfxRegisterWndClass(0), "explorer", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 300, 800, nullptr,
                  nullptr);
    std::unique_ptr<VNT::CSelectionTreeCtrl> tree;
    std::size_t heapBefore = 0, heapAfter = 0, nodes = 0;
    const double showMs = medianMs(
        options.runs,
        [&] {
            tree.reset();
            heapBefore = explorerHeapBytes();
        },
        [&] {
            tree = std::make_unique<VNT::CSelectionTreeCtrl>();
            tree->Create(win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 300, 800}, &host, 1);
            tree->SetDataModel(model);
            tree->Rebuild();
            explorerSteps(*tree);
            VNT::CVantorTreeCtrlNode* workspace = tree->findNode(model->getWorkspace());
            tree->Expand(workspace->getItem(), win::TVE_EXPAND);
            explorerSteps(*tree);
            heapAfter = explorerHeapBytes();
            nodes = tree->nodeCount();
        });
    // The parts arrive below an expanded model, as a script adds them.
    tree->Expand(tree->findNode(firstModel.get())->getItem(), win::TVE_EXPAND);
    explorerSteps(*tree);
    {
        VNT::DataModel::Lock lock(model);
        for (int p = 0; p < kExplorerAddedParts; ++p)
            explorerMake("Part", firstModel.get());
    }
    std::vector<double> steps = explorerSteps(*tree);
    std::sort(steps.begin(), steps.end());
    const double median = steps.empty() ? 0 : steps[steps.size() / 2];
    const double longest = steps.empty() ? 0 : steps.back();
    const double perNode = nodes ? static_cast<double>(heapAfter - std::min(heapAfter, heapBefore)) / nodes : 0;
    std::printf("explorer parts=%d models=%d show_ms=%.2f nodes=%zu added=%d steps=%zu step_median_ms=%.3f "
                "step_max_ms=%.3f bytes_per_node=%.0f\n",
                kExplorerModels * kExplorerPartsPerModel, kExplorerModels, showMs, nodes, kExplorerAddedParts,
                steps.size(), median, longest, perNode);
    tree.reset();
    host.DestroyWindow();
    VNT::DataModel::close(model, false);
}

}  // namespace studiobench
