/*
 * Keeps one process-wide table of system colours, with a solid brush per colour that is made when
 * first asked for. The two getters and the setter share that table under its mutex. A colour
 * change is written into a brush already handed out, so the handle stays the same and only its
 * colour moves. One listener, if set, is told after a change, once the mutex has been released.
 */
#include "platform/gdi/objects/SysColors.h"

#include "platform/gdi/objects/Brush.h"
#include "platform/gdi/objects/HandleTable.h"

#include <array>
#include <memory>
#include <atomic>
#include <mutex>

namespace win {

namespace {

struct Table {
    std::mutex mutex;
    std::array<COLORREF, sysColorCount> colors{{
        RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
        RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
        RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
        RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(10, 36, 106),
        RGB(212, 208, 200),
    }};
    std::array<HBRUSH, sysColorCount> brushes{};
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

COLORREF GetSysColor(int index) {
    if (index < 0 || index >= sysColorCount)
        return 0;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.colors[std::size_t(index)];
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= sysColorCount)
        return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // A reference into the table, so that the handle made below is kept in the slot and later
    // calls for this index return the same one.
    HBRUSH& h = t.brushes[std::size_t(index)];
    if (!h) {
        auto b = std::make_unique<Brush>(BS_SOLID, t.colors[std::size_t(index)]);
        b->stock = true;
        h = static_cast<HBRUSH>(HandleTable::instance().add(std::move(b)));
    }
    return h;
}

namespace {
std::atomic<void (*)()> colorListener{nullptr};
}  // namespace

void setSysColorListener(void (*listener)()) { colorListener = listener; }

BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    if (count < 0 || (count > 0 && (!indexes || !colors)))
        return FALSE;
    bool changed = false;
    {
        Table& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        for (int i = 0; i < count; ++i) {
            const int index = indexes[i];
            // A bad index skips only its own entry; the others still apply and the call still
            // returns TRUE.
            if (index < 0 || index >= sysColorCount)
                continue;
            // Only the three colour bytes are kept: 0x02112233 is stored as 0x00112233.
            t.colors[std::size_t(index)] = colors[i] & 0x00FFFFFF;
            if (Brush* b = HandleTable::instance().as<Brush>(t.brushes[std::size_t(index)], OBJ_BRUSH))
                b->color = t.colors[std::size_t(index)];
            changed = true;
        }
    }
    // Called outside the block that holds the lock, because a listener that calls GetSysColor
    // would otherwise wait for the mutex its own thread holds.
    if (void (*listener)() = colorListener.load(); changed && listener)
        listener();
    return TRUE;
}

}  // namespace win
