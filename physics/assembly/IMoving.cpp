/*
 * Runs a per-part countdown: touch() starts it and enters the part in its manager's set, and
 * tick() drops the part once the count runs out.
 */
#include "physics/assembly/IMoving.h"

namespace VNT {

IMoving::~IMoving() {
    if (manager)
        manager->leave(this);
}

void IMoving::touch() {
    // A touch during a running countdown does not restart it.
    if (countdown != 0)
        return;
    countdown = 30;
    setCanAggregate(false);
    if (manager)
        manager->moving.insert(this);
}

void IMoving::setManager(IMovingManager* m) {
    if (manager)
        manager->leave(this);
    manager = m;
    // An unfinished countdown carries on under the new manager from where it stood.
    if (manager && countdown > 0) {
        setCanAggregate(false);
        manager->moving.insert(this);
    }
}

void IMovingManager::leave(IMoving* m) {
    auto it = moving.find(m);
    if (it == moving.end())
        return;
    // A handler called from tick() can land here, and erasing the element under the cursor would
    // invalidate it.
    if (it == cursor)
        ++cursor;
    moving.erase(it);
}

void IMovingManager::tick() {
    cursor = moving.begin();
    while (cursor != moving.end()) {
        IMoving* m = *cursor;
        if (m->countdown > 1) {
            --m->countdown;
            ++cursor;
        } else {
            m->countdown = 0;
            m->setCanAggregate(true);
            // The handler may have moved the cursor past m already.
            if (cursor != moving.end() && *cursor == m)
                cursor = moving.erase(cursor);
        }
    }
}

}  // namespace VNT
