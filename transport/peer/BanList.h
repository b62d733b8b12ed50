// The addresses a transport peer refuses: dotted address texts of at most
// 15 characters, each with an expiry time in ms (0: never). An entry whose
// text stops at '*' bans every address that goes on from there ("10.0.*"
// bans 10.0.4.2). Guarded by its own lock: the owner and the update thread
// both use it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace VNT {

class BanList {
public:
    static constexpr std::size_t maximumTextChars = 15;

    // Ignored for null, empty or over-long texts; an existing entry gets the
    // new expiry.
    void Ban(const char* addressText, std::uint32_t milliseconds, std::uint32_t nowMs);
    void Unban(const char* addressText);
    void Clear();
    // Removes expired entries on the way.
    bool IsBanned(const char* addressText, std::uint32_t nowMs);
    std::size_t Size() const;

private:
    struct Entry {
        std::string text;
        std::uint32_t expiryMs = 0;
    };
    static bool validText(const char* text);
    static bool matches(const std::string& entry, const char* address);

    mutable std::mutex lock;
    std::vector<Entry> entries;
};

}  // namespace VNT
