/*
 * Keeps refused addresses in an unsorted list under one lock. The caller supplies the current
 * time, and an expired entry stays until a scan meets it or it is removed, so the size may count
 * some that no longer ban. Adding and removing go by exact text, while the test also honours the
 * wildcard.
 */
#include "transport/peer/BanList.h"

#include <cstring>

namespace VNT {

bool BanList::validText(const char* text) {
    if (!text || text[0] == '\0')
        return false;
    return std::strlen(text) <= maximumTextChars;
}

bool BanList::matches(const std::string& entry, const char* address) {
    std::size_t i = 0;
    while (i < entry.size() && address[i] != '\0' && entry[i] == address[i])
        ++i;
    if (i == entry.size() && address[i] == '\0')
        return true;
    return i < entry.size() && entry[i] == '*' && address[i] != '\0';
}

void BanList::Ban(const char* addressText, std::uint32_t milliseconds, std::uint32_t nowMs) {
    if (!validText(addressText))
        return;
    const std::uint32_t expiry = milliseconds == 0 ? 0 : nowMs + milliseconds;
    std::lock_guard<std::mutex> hold(lock);
    for (Entry& e : entries)
        if (e.text == addressText) {
            e.expiryMs = expiry;
            return;
        }
    entries.push_back(Entry{addressText, expiry});
}

void BanList::Unban(const char* addressText) {
    if (!validText(addressText))
        return;
    std::lock_guard<std::mutex> hold(lock);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].text == addressText) {
            entries[i] = std::move(entries.back());
            entries.pop_back();
            return;
        }
}

void BanList::Clear() {
    std::lock_guard<std::mutex> hold(lock);
    // Taken before the clear for plainness only in order: clear empties the list but keeps its
    // capacity, which a long list would otherwise go on holding.
    const bool large = entries.capacity() > 512;
    entries.clear();
    if (large)
        entries.shrink_to_fit();
}

bool BanList::IsBanned(const char* addressText, std::uint32_t nowMs) {
    if (!validText(addressText))
        return false;
    std::lock_guard<std::mutex> hold(lock);
    std::size_t i = 0;
    while (i < entries.size()) {
        Entry& e = entries[i];
        // Expiry times are compared as wrapping millisecond times.
        if (e.expiryMs != 0 && std::int32_t(nowMs - e.expiryMs) > 0) {
            // The last entry fills the gap, so i stays put and that entry is tested next.
            entries[i] = std::move(entries.back());
            entries.pop_back();
            continue;
        }
        if (matches(e.text, addressText))
            return true;
        ++i;
    }
    return false;
}

std::size_t BanList::Size() const {
    std::lock_guard<std::mutex> hold(lock);
    return entries.size();
}

}  // namespace VNT
