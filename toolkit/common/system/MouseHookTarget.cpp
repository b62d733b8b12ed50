#include "toolkit/common/system/MouseHookTarget.h"

#include <atomic>

namespace VNT {

namespace {

std::atomic<win::HWND> g_target{nullptr};

}  // namespace

void STKSetMouseHookTarget(win::HWND target) { g_target.store(target); }

win::HWND STKGetMouseHookTarget() { return g_target.load(); }

win::BOOL STKIsMouseHookTargetSet() { return g_target.load() != nullptr; }

}  // namespace VNT
