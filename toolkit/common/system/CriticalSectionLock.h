// Holds a critical section for the lifetime of a scope: the image
// manager's shared strips and the cache of theme images are guarded so.
#pragma once

#include "platform/win/CriticalSection.h"

namespace VNT {

class STKCriticalSectionLock {
public:
    explicit STKCriticalSectionLock(win::CRITICAL_SECTION* section) : m_pSection(section) {
        win::EnterCriticalSection(m_pSection);
    }
    ~STKCriticalSectionLock() { win::LeaveCriticalSection(m_pSection); }
    STKCriticalSectionLock(const STKCriticalSectionLock&) = delete;
    STKCriticalSectionLock& operator=(const STKCriticalSectionLock&) = delete;

private:
    win::CRITICAL_SECTION* m_pSection;
};

}  // namespace VNT
