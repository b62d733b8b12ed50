/*
 * Makes, orders and prints instance identities. The first one made here also fixes the process
 * scope, a name built from a fresh GUID; later ones reuse it and take the next value of an atomic
 * counter, so threads never draw the same serial.
 */
#include "core/Guid.h"

#include "core/Name.h"
#include "platform/win/Guid.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace VNT {

namespace {

std::atomic<std::int32_t> serialCounter{0};

}  // namespace

Guid::Guid() : scope(&processScope()), serial(++serialCounter) {}

const Name& Guid::processScope() {
    static const Name& scope = Name::declare(makeScopeText().c_str());
    return scope;
}

std::string Guid::makeGuidText() {
    win::GUID guid;
    if (!win::CoCreateGuid(guid))
        throw std::runtime_error("Unable to create a GUID");
    return win::StringFromGUID(guid);
}

std::string Guid::makeScopeText() {
    std::string text = "VNT" + makeGuidText();
    // The text is 41 characters: "VNT", braces at 3 and 40, dashes at 12, 17, 22 and 27. Erasing
    // from the back keeps the smaller positions valid and leaves 35.
    for (int position : {40, 27, 22, 17, 12, 3})
        text.erase(static_cast<std::size_t>(position), 1);
    return text;
}

bool Guid::operator<(const Guid& other) const {
    if (scope != other.scope) {
        int c = Name::compare(scope, other.scope);
        if (c != 0)
            return c < 0;
    }
    return serial < other.serial;
}

int Guid::compare(const Guid& a, const Guid& b) {
    int c = Name::compare(a.scope, b.scope);
    if (c != 0)
        return c;
    return a.serial < b.serial ? -1 : a.serial > b.serial ? 1 : 0;
}

int Guid::comparePairs(const Guid& a, const Guid& b, const Guid& c, const Guid& d) {
    // Sorting each pair first makes the order of its members irrelevant: serials (1, 5) against
    // (5, 2) compare 5 with 5, then 1 with 2, giving -1.
    const bool abFirst = compare(a, b) > 0;
    const Guid& greater1 = abFirst ? a : b;
    const Guid& lesser1 = abFirst ? b : a;
    const bool cdFirst = compare(c, d) > 0;
    const Guid& greater2 = cdFirst ? c : d;
    const Guid& lesser2 = cdFirst ? d : c;
    int r = compare(greater1, greater2);
    return r != 0 ? r : compare(lesser1, lesser2);
}

std::string Guid::toString(int digits) const {
    if (digits <= 0)
        return std::to_string(serial);
    std::string prefix;
    if (scope && scope->toString().size() > 3)
        prefix = scope->toString().substr(3, static_cast<std::size_t>(std::min(digits, 32)));
    return prefix + "_" + std::to_string(serial);
}

}  // namespace VNT
