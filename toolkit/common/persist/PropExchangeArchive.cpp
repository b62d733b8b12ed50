/*
 * Moves values straight between memory and a CArchive, in the direction the archive had when the
 * exchange was constructed. A value is found by its position alone, so a loading routine must make
 * the same calls with the same types in the same order as the saving one. Sections are further
 * exchanges over the same archive and share its position, while each holds its own schema number.
 * Stored lengths are checked against the bytes left before an allocation or a list depends on
 * them.
 */
#include "toolkit/common/persist/PropExchangeArchive.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/ole/COleVariant.h"

#include <cstdlib>

namespace VNT {

using namespace win;

CSTKPropExchangeArchive::CSTKPropExchangeArchive(CArchive& archive) : m_ar(archive) {
    m_bLoading = archive.IsLoading();
}

// Loading and saving are mirrored switches: a change of width or field order in one must be made
// in the other, or the values after it are read from the wrong offset. The casts are unchecked, so
// value must point to storage of the type the code names.
BOOL CSTKPropExchangeArchive::ExchangeProp(const char*, int type, void* value, const void*) {
    PrepareExchange();
    if (m_bLoading) {
        switch (type) {
        case STKPropShort: m_ar >> *static_cast<short*>(value); break;
        case STKPropInt:
        case STKPropBool: m_ar >> *static_cast<LONG*>(value); break;
        case STKPropFloat: m_ar >> *static_cast<float*>(value); break;
        case STKPropDouble: m_ar >> *static_cast<double*>(value); break;
        case STKPropCurrency: {
            DWORD low = 0, high = 0;
            m_ar >> low >> high;
            // The low half comes first in the stream: low 2 and high 1 give 0x100000002.
            static_cast<CY*>(value)->int64 = std::int64_t((std::uint64_t(high) << 32) | low);
            break;
        }
        case STKPropDateTime: m_ar >> *static_cast<COleDateTime*>(value); break;
        case STKPropVariant: m_ar >> *static_cast<COleVariant*>(value); break;
        case STKPropByte: m_ar >> *static_cast<BYTE*>(value); break;
        case STKPropString: m_ar >> *static_cast<CString*>(value); break;
        case STKPropRect: {
            auto* r = static_cast<RECT*>(value);
            m_ar >> r->left >> r->top >> r->right >> r->bottom;
            break;
        }
        case STKPropSize: {
            auto* s = static_cast<SIZE*>(value);
            m_ar >> s->cx >> s->cy;
            break;
        }
        default: break;
        }
        return TRUE;
    }
    switch (type) {
    case STKPropShort: m_ar << *static_cast<const short*>(value); break;
    case STKPropInt:
    case STKPropBool: m_ar << *static_cast<const LONG*>(value); break;
    case STKPropFloat: m_ar << *static_cast<const float*>(value); break;
    case STKPropDouble: m_ar << *static_cast<const double*>(value); break;
    case STKPropCurrency: {
        const auto v = std::uint64_t(static_cast<const CY*>(value)->int64);
        m_ar << DWORD(v) << DWORD(v >> 32);
        break;
    }
    case STKPropDateTime: m_ar << *static_cast<const COleDateTime*>(value); break;
    case STKPropVariant: m_ar << *static_cast<const COleVariant*>(value); break;
    case STKPropByte: m_ar << *static_cast<const BYTE*>(value); break;
    case STKPropString: m_ar << *static_cast<const CString*>(value); break;
    case STKPropRect: {
        const auto* r = static_cast<const RECT*>(value);
        m_ar << r->left << r->top << r->right << r->bottom;
        break;
    }
    case STKPropSize: {
        const auto* s = static_cast<const SIZE*>(value);
        m_ar << s->cx << s->cy;
        break;
    }
    default: break;
    }
    return TRUE;
}

BOOL CSTKPropExchangeArchive::ExchangeBlob(const char*, BYTE*& buffer, DWORD& count) {
    if (!m_bLoading) {
        m_ar.WriteCount(count);
        if (count)
            m_ar.Write(buffer, count);
        return TRUE;
    }
    const std::uint64_t stored = m_ar.ReadCount();
    m_ar.RequireBytes(stored);  // never allocate more than the stream holds
    // The count must fit a DWORD before the cast below, which would turn 0x100000005 into 5.
    if (stored > 0xFFFFFFFFu)
        return FALSE;
    const DWORD bytes = DWORD(stored);
    if (!buffer) {
        // An empty blob still gets one byte, because malloc(0) may return null and that would be
        // taken for a failed allocation.
        buffer = static_cast<BYTE*>(std::malloc(bytes ? bytes : 1));
        if (!buffer)
            return FALSE;
        count = bytes;
    } else if (count < bytes) {
        // A supplied buffer is not grown: count is its capacity, and a larger stored blob fails
        // with its bytes still unread.
        return FALSE;
    }
    return m_ar.Read(buffer, bytes) == bytes;
}

// On loading, cls changes only when a class was found, so after FALSE the caller keeps what it
// had. Success also replaces this exchange's schema with the one stored with the class.
BOOL CSTKPropExchangeArchive::ExchangeRuntimeClass(const char*, CRuntimeClass*& cls, CRuntimeClass* defaultClass) {
    if (!m_bLoading) {
        if (!cls)
            return FALSE;
        m_ar.WriteClass(cls);
        return TRUE;
    }
    UINT schema = 0;
    CRuntimeClass* found = nullptr;
    try {
        found = m_ar.ReadClass(defaultClass, &schema);
    } catch (CArchiveException* e) {
        // Only a class mismatch becomes a plain FALSE; other archive errors travel on to the
        // caller. The swallowed exception is deleted here because a framework exception caught by
        // pointer belongs to its handler.
        if (e->m_cause != CArchiveException::badClass)
            throw;
        e->Delete();
        return FALSE;
    }
    if (!found)
        return FALSE;
    cls = found;
    m_nSchema = int(schema);
    return TRUE;
}

BOOL CSTKPropExchangeArchive::ExchangeObjectInstance(CObject*& object, CRuntimeClass* requiredClass) {
    if (!CSTKPropExchange::ExchangeObjectInstance(object, requiredClass))
        return FALSE;
    // Enters the object in the archive's table so that later references resolve to this instance.
    // Both directions must do so, since entries are numbered in order and a skipped one would
    // shift the later indices.
    m_ar.MapObject(object);
    return TRUE;
}

// Hands out the exchange's own archive at its current position, not a separate one, so
// ReleaseArchive has nothing to close or delete.
CArchive* CSTKPropExchangeArchive::GetArchive(const char*) { return &m_ar; }

void CSTKPropExchangeArchive::ReleaseArchive(const char*, CArchive*) {}

CSTKPropExchange* CSTKPropExchangeArchive::GetSection(const char*) {
    auto* section = new CSTKPropExchangeArchive(m_ar);
    section->InitSection(this);
    return section;
}

void CSTKPropExchangeArchive::WriteCount(DWORD count) { m_ar.WriteCount(count); }

DWORD CSTKPropExchangeArchive::ReadCount() {
    const std::uint64_t count = m_ar.ReadCount();
    m_ar.RequireBytes(count);
    return DWORD(count);
}

void CSTKPropExchangeArchive::Write(const char*, const void* data, DWORD count) {
    if (count)
        m_ar.Write(data, count);
}

DWORD CSTKPropExchangeArchive::Read(const char*, void* buffer, DWORD count) { return m_ar.Read(buffer, count); }

void CSTKPropExchangeArchive::ExchangeSchema() {
    if (!m_bLoading) {
        m_ar << kSchemaSignature << LONG(m_nSchema);
        return;
    }
    BYTE next[4] = {};
    // Peeking leaves the position alone, so a stream without the signature, or with fewer than
    // four bytes left, loses no data. The bytes BF AD F0 0F combine to 0x0FF0ADBF, and only then
    // are both words really consumed.
    if (m_ar.Peek(next, 4) == 4 &&
        (DWORD(next[0]) | DWORD(next[1]) << 8 | DWORD(next[2]) << 16 | DWORD(next[3]) << 24) == kSchemaSignature) {
        DWORD signature = 0;
        LONG schema = 0;
        m_ar >> signature >> schema;
        m_nSchema = schema;
        return;
    }
    m_nSchema = kSchemaWithoutSignature;
}

}  // namespace VNT
