/*
 * Implements the run-time class records and the CObject methods that rest on them. Type tests
 * climb the chain of base records, creation goes through the record's function pointer, and names
 * are resolved by RuntimeClassModule. Store and Load carry a class through an archive by name, so
 * a class must be registered before Load can find it.
 */
#include "platform/mfc/base/CObject.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/base/RuntimeClassModule.h"

#include <cstring>
#include <string>

namespace win {

// The null base pointer ends the walk in IsDerivedFrom.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), kNoSchema, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != kNoSchema ? TRUE : FALSE; }

void CObject::Serialize(CArchive&) {}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // Starts at the class itself, so a class counts as derived from itself; records are compared
    // by address, not by name.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* name) { return RuntimeClassModule::find(name); }

CObject* CRuntimeClass::CreateObject(const char* name) {
    const CRuntimeClass* cls = FromName(name);
    return cls ? cls->CreateObject() : nullptr;
}

// Class names in archives are short identifiers; a longer one is damage.
constexpr WORD kMaxStoredNameLength = 64;

void CRuntimeClass::Store(CArchive& ar) const {
    const std::size_t length = std::strlen(m_lpszClassName);
    // Checked before the first write, so a name that is too long leaves no partial record in the
    // archive.
    if (length >= kMaxStoredNameLength)
        AfxThrowArchiveException(CArchiveException::badClass);
    // The cast keeps the low 16 bits, which drops VERSIONABLE_SCHEMA: 0x80000001 is stored as 1.
    ar << static_cast<WORD>(m_wSchema) << static_cast<WORD>(length);
    ar.Write(m_lpszClassName, static_cast<UINT>(length));
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* schema) {
    WORD storedSchema = 0, length = 0;
    ar >> storedSchema >> length;
    // Must precede the read, which fills a buffer of 64 bytes; on this path the name stays unread
    // and *schema unset.
    if (length >= kMaxStoredNameLength)
        return nullptr;
    char name[kMaxStoredNameLength] = {};
    if (ar.Read(name, length) != length)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    if (schema)
        *schema = storedSchema;
    return FromName(std::string(name, length).c_str());
}

}  // namespace win
