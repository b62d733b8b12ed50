/*
 * Budgets form a per-thread stack linked through previous, so they must end in reverse order of
 * creation; spend charges the innermost one and no outer budget.
 */
#include "core/CallBudget.h"

namespace VNT {

namespace {

thread_local CallBudget* current = nullptr;

}  // namespace

CallBudget::CallBudget() : previous(current) { current = this; }

CallBudget::~CallBudget() { current = previous; }

void CallBudget::spend(std::size_t bytes) {
    CallBudget* budget = current;
    if (!budget)
        return;
    ++budget->instances;
    budget->bytes += bytes;
    if (budget->instances % kStride == 0)
        budget->check(budget->instances, budget->bytes);
}

}  // namespace VNT
