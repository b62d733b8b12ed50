/*
 * Finds members in an interface's table and checks a call's arguments against a member's
 * parameters. Both lookups return the first match in table order, as a pointer into the vector
 * that is good only while the vector is unchanged.
 */
#include "platform/com/TypeInfo.h"

#include <strings.h>

namespace win {

const MemberInfo* InterfaceInfo::byDispid(DISPID id) const {
    for (const MemberInfo& member : members)
        if (member.dispid == id)
            return &member;
    return nullptr;
}

const MemberInfo* InterfaceInfo::byName(const std::string& name) const {
    for (const MemberInfo& member : members)
        if (strcasecmp(member.name, name.c_str()) == 0)
            return &member;
    return nullptr;
}

VARTYPE VarTypeOf(ParamType type) {
    switch (type) {
    case ParamType::Bstr: return VT_BSTR;
    case ParamType::Long: return VT_I4;
    case ParamType::Bool: return VT_BOOL;
    case ParamType::Dispatch: return VT_DISPATCH;
    case ParamType::SafeArray: return VT_ARRAY | VT_VARIANT;
    case ParamType::Variant: return VT_VARIANT;
    case ParamType::None: break;
    }
    return VT_EMPTY;
}

namespace {

bool omitted(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

}  // namespace

HRESULT CheckArguments(const MemberInfo& member, const VARIANT* args, UINT count, UINT* bad) {
    if (count > member.params.size()) {
        // Position of the first surplus argument: 2 when 4 are passed for 2 parameters.
        if (bad)
            *bad = static_cast<UINT>(member.params.size());
        return DISP_E_BADPARAMCOUNT;
    }
    for (UINT i = 0; i < member.params.size(); ++i) {
        const ParamInfo& param = member.params[i];
        // Set ahead of the checks so each failure below reports its position; success leaves the
        // last index here.
        if (bad)
            *bad = i;
        // The count is tested first, so args is never read past its end.
        if (i >= count || omitted(args[i])) {
            if (!param.optional)
                return DISP_E_PARAMNOTOPTIONAL;
            continue;
        }
        if (param.type == ParamType::Variant)
            continue;
        // Types must match exactly; nothing is converted, so VT_BOOL fails for a Long.
        if (args[i].vt != VarTypeOf(param.type))
            return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

}  // namespace win
