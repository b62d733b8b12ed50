// Identity of an instance, unique across every process that exchanges
// instances: the scope that names the process which made it, and a serial
// number within that scope.
#pragma once

#include <cstdint>
#include <string>

namespace VNT {

class Name;

class Guid {
public:
    // A new identity of this process: the process scope and the next serial
    // (the first identity of a process has serial 1).
    Guid();
    // An identity received from a peer.
    Guid(const Name* scope, std::int32_t serial) : scope(scope), serial(serial) {}

    // "VNT" and the 32 upper-case hexadecimal digits of a GUID made once per
    // process (35 characters).
    static const Name& processScope();
    // "VNT" and the digits of a new GUID, without braces and dashes.
    static std::string makeScopeText();
    // A new GUID in the 38-character registry form ("{...}"); throws when
    // none can be made.
    static std::string makeGuidText();

    const Name* getScope() const { return scope; }
    std::int32_t getSerial() const { return serial; }

    // Different scopes order by their texts, equal scopes by serial.
    bool operator<(const Guid& other) const;
    bool operator==(const Guid& other) const { return scope == other.scope && serial == other.serial; }
    bool operator!=(const Guid& other) const { return !(*this == other); }

    // -1, 0 or 1: scopes first (a missing or empty scope before every
    // other), then serials.
    static int compare(const Guid& a, const Guid& b);
    // Orders two unordered pairs: their greater members first, then the
    // lesser ones.
    static int comparePairs(const Guid& a, const Guid& b, const Guid& c, const Guid& d);

    // digits <= 0: the serial alone; otherwise the first min(digits, 32)
    // scope characters after "VNT", "_" and the serial.
    std::string toString(int digits) const;

private:
    const Name* scope;
    std::int32_t serial;
};

}  // namespace VNT
