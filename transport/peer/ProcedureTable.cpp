/*
 * Keeps remote procedures in a vector whose index is the number that stands for a name, so an
 * entry must not move while it is in use. Add chooses the position and Set takes it from the
 * caller. Remove therefore blanks an entry instead of erasing it, and Add later fills the first
 * such gap.
 */
#include "transport/peer/ProcedureTable.h"

namespace VNT {

std::uint8_t ProcedureTable::Add(const char* name, ProcedureFunction function, MemberProcedureFunction memberFunction,
                                 bool isMember) {
    const std::uint8_t present = Find(name);
    if (present != notFound)
        return present;
    std::size_t position = 0;
    while (position < entries.size() && entries[position].used)
        ++position;
    // Index 255 would read as notFound, so 0 to 254 are the usable positions.
    if (position >= notFound)
        return notFound;
    if (position == entries.size())
        entries.emplace_back();
    Entry& e = entries[position];
    e.used = true;
    e.name = name;
    e.function = function;
    e.memberFunction = memberFunction;
    e.isMember = isMember;
    return std::uint8_t(position);
}

void ProcedureTable::Set(std::uint8_t position, const char* name) {
    if (position == notFound)
        return;
    if (entries.size() <= position)
        entries.resize(std::size_t(position) + 1);
    Entry& e = entries[position];
    // Drops the functions of an earlier entry here; Set leaves both function pointers null.
    e = Entry();
    e.used = true;
    e.name = name;
}

void ProcedureTable::Remove(const char* name) {
    const std::uint8_t position = Find(name);
    if (position != notFound)
        entries[position] = Entry();
}

void ProcedureTable::Clear() { entries.clear(); }

std::uint8_t ProcedureTable::Find(const char* name) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].used && entries[i].name == name)
            return std::uint8_t(i);
    return notFound;
}

const ProcedureTable::Entry* ProcedureTable::At(std::uint8_t position) const {
    if (position >= entries.size() || !entries[position].used)
        return nullptr;
    // The pointer holds only until entries grows or is cleared.
    return &entries[position];
}

}  // namespace VNT
