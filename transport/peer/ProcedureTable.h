// Remote procedures by 8-bit position: the peer's own table of callable
// functions, and per connection the positions the remote system uses for its
// names. Position 255 means "not found", so at most 255 entries are usable.
#pragma once

#include "transport/peer/ProcedureCall.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VNT {

class ProcedureTable {
public:
    static constexpr std::uint8_t notFound = 255;

    struct Entry {
        bool used = false;
        std::string name;
        ProcedureFunction function = nullptr;
        MemberProcedureFunction memberFunction = nullptr;
        bool isMember = false;
    };

    // A present name keeps its position; a new one takes the first empty
    // position or is appended. notFound when the table is full.
    std::uint8_t Add(const char* name, ProcedureFunction function, MemberProcedureFunction memberFunction,
                     bool isMember);
    // Enters the name at a chosen position (the remote system's numbering).
    void Set(std::uint8_t position, const char* name);
    void Remove(const char* name);
    void Clear();
    std::uint8_t Find(const char* name) const;
    // Null for an empty or unknown position.
    const Entry* At(std::uint8_t position) const;

private:
    std::vector<Entry> entries;
};

}  // namespace VNT
