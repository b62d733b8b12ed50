/*
 * Builds a std::recursive_mutex inside the caller's raw storage, so initialising must come before
 * any enter and deleting after the last leave.
 */
#include "platform/win/CriticalSection.h"

#include <new>

namespace win {

namespace {
std::recursive_mutex& mutexOf(CRITICAL_SECTION* section) {
    // The storage is declared as bytes; std::launder gives a valid pointer to the mutex built
    // there.
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->storage));
}
}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section) { new (section->storage) std::recursive_mutex(); }

void DeleteCriticalSection(CRITICAL_SECTION* section) { mutexOf(section).~recursive_mutex(); }

void EnterCriticalSection(CRITICAL_SECTION* section) { mutexOf(section).lock(); }

void LeaveCriticalSection(CRITICAL_SECTION* section) { mutexOf(section).unlock(); }

}  // namespace win
