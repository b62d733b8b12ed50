// Type information in code: one table per interface, with every member's
// dispatch id, kind, flags and parameters. The same table answers name
// lookups and checks the arguments of every dispatched call, and the bus
// layer builds its introspection from it.
#pragma once

#include "platform/com/Variant.h"

#include <string>
#include <vector>

namespace win {

using DISPID = LONG;
constexpr DISPID DISPID_UNKNOWN = -1;

// The automation types a parameter or a result may have. Enums travel as
// Long.
enum class ParamType : std::uint8_t { None, Bstr, Long, Bool, Dispatch, Variant, SafeArray };

struct ParamInfo {
    const char* name;
    ParamType type;
    bool optional = false;
};

enum class MemberKind : std::uint8_t { Method, PropertyGet };

// Function flags.
constexpr unsigned FUNCFLAG_FRESTRICTED = 0x1;
constexpr unsigned FUNCFLAG_FHIDDEN = 0x40;

struct MemberInfo {
    DISPID dispid;
    const char* name;
    MemberKind kind;
    std::vector<ParamInfo> params;
    ParamType result = ParamType::None;  // the [out, retval] parameter
    unsigned flags = 0;
    const char* help = nullptr;
};

struct InterfaceInfo {
    const char* name;  // "IApp"
    IID iid;
    std::vector<MemberInfo> members;

    const MemberInfo* byDispid(DISPID id) const;
    // Names compare without regard to case, as automation names do.
    const MemberInfo* byName(const std::string& name) const;
};

// The VARIANT type a parameter of this type carries.
VARTYPE VarTypeOf(ParamType type);

// Checks `count` arguments (in call order) against the member's parameters
// before anything else of a call happens: DISP_E_BADPARAMCOUNT for too many,
// DISP_E_PARAMNOTOPTIONAL for a required one missing (VT_ERROR with
// DISP_E_PARAMNOTFOUND counts as missing), DISP_E_TYPEMISMATCH for a
// VARIANT type other than the parameter's (a VARIANT parameter takes any;
// an omitted optional one is VT_ERROR). *bad receives the position of the
// offending argument, when asked for.
HRESULT CheckArguments(const MemberInfo& member, const VARIANT* args, UINT count, UINT* bad = nullptr);

}  // namespace win
