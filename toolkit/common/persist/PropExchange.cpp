/*
 * Moves named values between program variables and a store, in the direction m_bLoading gives. The
 * PX_ functions wrap a typed variable and its default as untyped pointers for ExchangeProp, while
 * IsSamePropValue and CopyPropValue interpret such pointers by type code. Richer values are
 * reduced to simpler ones: blobs and runtime classes become strings, serialized objects become
 * blobs through a memory archive, and 64-bit integers become a SIZE. Lists are a count plus
 * numbered sections, which the enumerator walks.
 */
#include "toolkit/common/persist/PropExchange.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/ole/COleException.h"
#include "platform/mfc/ole/COleVariant.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace VNT {

using namespace win;

// One value for the whole program, not one per exchange; ExchangeLocale reads and writes it, with
// -1 as the default.
int STKPropExchangeLocale = -1;

// These are fixed numbers rather than sizeof results. Codes not listed, STKPropString among them,
// give 0.
int CSTKPropExchange::GetTypeSize(int type) {
    switch (type) {
    case STKPropByte: return 1;
    case STKPropShort: return 2;
    case STKPropInt:
    case STKPropFloat:
    case STKPropWideString:
    case STKPropBool: return 4;
    case STKPropDouble:
    case STKPropCurrency:
    case STKPropSize: return 8;
    case STKPropDateTime: return 12;
    case STKPropVariant:
    case STKPropRect: return 16;
    default: return 0;
    }
}

namespace {

// Bytes compared and copied for the codes of plain values.
std::size_t plainBytes(int type) {
    // Only types whose bytes are the whole value belong here. Strings and variants can hold
    // pointers, and comparing or copying those bytewise would compare addresses or share
    // ownership, so they return 0 and get their own cases in the callers.
    switch (type) {
    case STKPropByte: return 1;
    case STKPropShort: return 2;
    case STKPropInt:
    case STKPropFloat:
    case STKPropBool: return 4;
    case STKPropDouble:
    case STKPropCurrency: return 8;
    case STKPropSize: return sizeof(SIZE);
    case STKPropRect: return sizeof(RECT);
    default: return 0;
    }
}

// A null pointer counts as length 0, which lets a null BSTR equal an empty default.
std::size_t wideLength(const OLECHAR* text) {
    std::size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

}  // namespace

// The two pointers differ in kind for strings: value points to the BSTR or CString variable, while
// defaultValue is the character pointer itself. Two null pointers count as the same, one null as
// different.
BOOL CSTKPropExchange::IsSamePropValue(int type, const void* value, const void* defaultValue) {
    if (value == defaultValue)
        return TRUE;
    if (!value || !defaultValue)
        return FALSE;
    // As a result 0.0 and -0.0 differ, while two NaNs with identical bits are the same.
    if (const std::size_t n = plainBytes(type))
        return std::memcmp(value, defaultValue, n) == 0;  // floats compare by their bits
    switch (type) {
    case STKPropDateTime: {
        const auto& a = *static_cast<const COleDateTime*>(value);
        const auto& b = *static_cast<const COleDateTime*>(defaultValue);
        if (a.GetStatus() != b.GetStatus())
            return FALSE;
        if (a.GetStatus() == COleDateTime::null)
            return TRUE;
        // Two null dates are equal, but two separate dates with any status other than null or
        // valid never are.
        return a.GetStatus() == COleDateTime::valid && DATE(a) == DATE(b);
    }
    case STKPropWideString: {
        const OLECHAR* a = *static_cast<const BSTR*>(value);
        const auto* b = static_cast<const OLECHAR*>(defaultValue);
        const std::size_t n = wideLength(a);
        // When the BSTR is null the lengths can match only at 0, and b stands in for it so that
        // memcmp gets no null pointer from that side.
        return n == wideLength(b) && std::memcmp(a ? a : b, b, n * sizeof(OLECHAR)) == 0;
    }
    case STKPropVariant: return *static_cast<const COleVariant*>(value) == *static_cast<const VARIANT*>(defaultValue);
    case STKPropString: return static_cast<const CString*>(value)->str() == static_cast<const char*>(defaultValue);
    default: return FALSE;
    }
}

// Takes the same pointer kinds as IsSamePropValue. A missing default returns FALSE and leaves the
// value untouched.
BOOL CSTKPropExchange::CopyPropValue(int type, void* value, const void* defaultValue) {
    if (!defaultValue || !value)
        return FALSE;
    if (const std::size_t n = plainBytes(type)) {
        std::memmove(value, defaultValue, n);
        return TRUE;
    }
    switch (type) {
    case STKPropDateTime:
        *static_cast<COleDateTime*>(value) = *static_cast<const COleDateTime*>(defaultValue);
        return TRUE;
    case STKPropWideString: {
        BSTR& target = *static_cast<BSTR*>(value);
        // The target must hold null or a BSTR it owns, since the old string is freed here.
        SysFreeString(target);
        target = SysAllocString(static_cast<const OLECHAR*>(defaultValue));
        return TRUE;
    }
    // Assigning a variant can throw, for instance when memory runs out; the caller sees that as
    // FALSE.
    case STKPropVariant: try { *static_cast<COleVariant*>(value) = *static_cast<const VARIANT*>(defaultValue);
        } catch (CException* e) {
            e->Delete();
            return FALSE;
        }
        return TRUE;
    case STKPropString: *static_cast<CString*>(value) = static_cast<const char*>(defaultValue); return TRUE;
    default: return FALSE;
    }
}

// Copies the parent's state as it is now. A schema number loaded or an EmptySection call made on
// the parent later does not reach this section.
void CSTKPropExchange::InitSection(const CSTKPropExchange* parent) {
    m_bChildSection = TRUE;
    m_nSchema = parent->m_nSchema;
    m_pOptions = parent->m_pOptions;
    m_bEmptySection = parent->m_bEmptySection;
    m_bUseDefaultOnLoad = parent->m_bUseDefaultOnLoad;
    m_bUseDefaultOnSave = parent->m_bUseDefaultOnSave;
}

BOOL CSTKPropExchange::PrepareExchange() {
    m_bInitialized = TRUE;
    return TRUE;
}

void CSTKPropExchange::ExchangeLocale() { PX_Int(this, "Locale", STKPropExchangeLocale, -1); }

void CSTKPropExchange::ExchangeSchema() { PX_Int(this, "Schema", m_nSchema, kSTKDefaultSchema); }

void CSTKPropExchange::EmptySection() { m_bEmptySection = TRUE; }

// Stores each byte as two letters from A to P, low half first: 0x3C becomes "MD", read back as 12
// + 16 * 3 = 60. When loading with a null buffer, one is allocated with malloc, count is set and
// the caller must free it. A buffer passed in is filled in place, with count as its capacity.
BOOL CSTKPropExchange::ExchangeBlob(const char* name, BYTE*& buffer, DWORD& count) {
    if (!m_bLoading) {
        std::string text;
        text.reserve(std::size_t(count) * 2);
        for (DWORD i = 0; i < count; ++i) {
            text += char('A' + (buffer[i] & 0x0F));
            text += char('A' + (buffer[i] >> 4));
        }
        CString value(text);
        return PX_String(this, name, value, "");
    }
    CString text;
    if (!PX_StringNoDefault(this, name, text))
        return FALSE;
    const std::size_t length = std::size_t(text.GetLength());
    // Empty text is a valid empty blob: buffer and count stay as they were, so a null buffer can
    // come back with TRUE.
    if (length == 0)
        return TRUE;
    // Each byte takes two letters, so an odd length can't be a whole blob.
    if (length % 2)
        return FALSE;
    const DWORD bytes = DWORD(length / 2);
    if (!buffer) {
        buffer = static_cast<BYTE*>(std::malloc(bytes));
        if (!buffer)
            return FALSE;
        count = bytes;
    } else if (count < bytes) {
        return FALSE;
    }
    const std::string& s = text.str();
    for (DWORD i = 0; i < bytes; ++i)
        buffer[i] = BYTE((s[2 * i] - 'A') + 16 * (s[2 * i + 1] - 'A'));
    return TRUE;
}

// Meant for a saving exchange, where ExchangeBlob only reads the bytes; that is what makes casting
// away const acceptable.
void CSTKPropExchange::Write(const char* name, const void* data, DWORD count) {
    BYTE* bytes = static_cast<BYTE*>(const_cast<void*>(data));
    ExchangeBlob(name, bytes, count);
}

DWORD CSTKPropExchange::Read(const char* name, void* buffer, DWORD count) {
    BYTE* bytes = static_cast<BYTE*>(buffer);
    // Without this test a null buffer would make ExchangeBlob allocate one that nobody here frees.
    if (!bytes)
        return 0;
    return ExchangeBlob(name, bytes, count) ? count : 0;
}

void CSTKPropExchange::WriteCount(DWORD count) {
    int value = int(count);
    PX_Int(this, "Count", value, 0);
}

DWORD CSTKPropExchange::ReadCount() {
    int value = 0;
    PX_Int(this, "Count", value, 0);
    return DWORD(value);
}

// Hands out an archive over a memory file, which the caller must give back to ReleaseArchive.
// Loading decodes the stored blob into the file first, and a missing, malformed or empty blob
// gives null. Saving starts with an empty file that grows in steps of 1024 bytes.
CArchive* CSTKPropExchange::GetArchive(const char* name) {
    if (m_bLoading) {
        BYTE* buffer = nullptr;
        DWORD count = 0;
        if (!ExchangeBlob(name, buffer, count) || !buffer || count == 0) {
            std::free(buffer);
            return nullptr;
        }
        auto* file = new CMemFile(buffer, count);
        return new CArchive(file, CArchive::load, 4096);
    }
    auto* file = new CMemFile(1024);
    return new CArchive(file, CArchive::store, 4096);
}

// When saving, this is the step that stores the data, so an archive that is never released saves
// nothing. An archive over another kind of file is left alone, with nothing closed or deleted.
void CSTKPropExchange::ReleaseArchive(const char* name, CArchive* archive) {
    if (!archive)
        return;
    CFile* file = archive->GetFile();
    if (!file || !file->IsKindOf(RUNTIME_CLASS(CMemFile)))
        return;
    auto* memFile = static_cast<CMemFile*>(file);
    BYTE* buffer = nullptr;
    if (m_bLoading) {
        // Detach takes the buffer from the file so that it can be freed below with the same
        // allocator that made it.
        buffer = memFile->Detach();
    } else {
        // Flush moves the archive's buffered bytes into the file, so the position then tells how
        // many were written. It must be read before Detach, which takes the memory away.
        archive->Flush();
        DWORD count = DWORD(memFile->GetPosition());
        buffer = memFile->Detach();
        ExchangeBlob(name, buffer, count);
    }
    // Abort cuts the archive off from the file without writing again, so the file can be closed
    // and deleted before the archive is.
    archive->Abort();
    memFile->Close();
    std::free(buffer);
    delete memFile;
    delete archive;
}

// A class is stored by name. When loading, a missing name yields the default and TRUE, even if
// that default is null; a name no registered class has returns FALSE and leaves cls unchanged.
BOOL CSTKPropExchange::ExchangeRuntimeClass(const char* name, CRuntimeClass*& cls, CRuntimeClass* defaultClass) {
    if (m_bLoading) {
        CString className;
        if (!PX_StringNoDefault(this, name, className)) {
            cls = defaultClass;
            return TRUE;
        }
        CRuntimeClass* found = CRuntimeClass::FromName(className);
        if (!found)
            return FALSE;
        cls = found;
        return TRUE;
    }
    if (!cls)
        return FALSE;
    CString className(cls->m_lpszClassName);
    return PX_String(this, name, className, defaultClass ? defaultClass->m_lpszClassName : "");
}

// Exchanges only the object's class, not its contents. Loading creates a new object that the
// caller owns and overwrites the pointer without deleting an earlier object.
BOOL CSTKPropExchange::ExchangeObjectInstance(CObject*& object, CRuntimeClass* requiredClass) {
    if (m_bLoading) {
        CRuntimeClass* cls = nullptr;
        // The null test is needed because a missing name with no required class still returns
        // TRUE.
        if (!ExchangeRuntimeClass("Class", cls, requiredClass) || !cls)
            return FALSE;
        CObject* made = cls->CreateObject();
        // The stored name may belong to an unrelated class, so an object not derived from the
        // required one is discarded and the result is FALSE.
        if (made && requiredClass && !made->IsKindOf(requiredClass)) {
            delete made;
            made = nullptr;
        }
        object = made;
        return object != nullptr;
    }
    if (!object)
        return FALSE;
    CRuntimeClass* cls = object->GetRuntimeClass();
    ExchangeRuntimeClass("Class", cls, requiredClass);
    return TRUE;
}

// The caller owns the enumerator, which keeps using this exchange and so must not outlive it.
CSTKPropExchangeEnumerator* CSTKPropExchange::GetEnumerator(const char* itemName) {
    return new CSTKPropExchangeEnumerator(this, itemName);
}

CSTKPropExchangeEnumerator::CSTKPropExchangeEnumerator(CSTKPropExchange* exchange, const char* itemName)
    : m_pContainer(exchange), m_strSectionName(itemName) {}

// Settles the count and returns the first position, or 0 for an empty list. Positions start at 1
// so that 0 can mean the end. When loading, the stored count takes the place of the one passed in.
std::uintptr_t CSTKPropExchangeEnumerator::GetPosition(DWORD count, BOOL useCountOperations) {
    m_nCount = count;
    if (!m_pContainer)
        return 0;
    if (!useCountOperations) {
        int value = int(m_nCount);
        PX_Int(m_pContainer, "Count", value, 0);
        m_nCount = DWORD(value);
    } else if (m_pContainer->IsLoading()) {
        m_nCount = m_pContainer->ReadCount();
    } else {
        m_pContainer->WriteCount(m_nCount);
    }
    return m_nCount != 0 ? 1 : 0;
}

// Needs a non-zero position and a container. With a count of 3 and the name "Item", positions 1, 2
// and 3 open Item0, Item1 and Item2; after the third, position becomes 4, exceeds the count and is
// set to 0.
CSTKPropExchange* CSTKPropExchangeEnumerator::GetNext(std::uintptr_t& position) {
    CString name;
    name.Format("%s%i", m_strSectionName.GetString(), int(position - 1));
    CSTKPropExchange* section = m_pContainer->GetSection(name);
    ++position;
    if (position > m_nCount)
        position = 0;
    return section;
}

// Like the other PX_ functions, returns FALSE when there is no exchange.
BOOL PX_Byte(CSTKPropExchange* px, const char* name, BYTE& value, BYTE defaultValue) {
    return px ? px->ExchangeProp(name, STKPropByte, &value, &defaultValue) : FALSE;
}

BOOL PX_Short(CSTKPropExchange* px, const char* name, short& value, short defaultValue) {
    return px ? px->ExchangeProp(name, STKPropShort, &value, &defaultValue) : FALSE;
}

BOOL PX_Int(CSTKPropExchange* px, const char* name, int& value, int defaultValue) {
    return px ? px->ExchangeProp(name, STKPropInt, &value, &defaultValue) : FALSE;
}

// A null default pointer tells ExchangeProp that there is no default, unlike a default of 0.
BOOL PX_IntNoDefault(CSTKPropExchange* px, const char* name, int& value) {
    return px ? px->ExchangeProp(name, STKPropInt, &value, nullptr) : FALSE;
}

BOOL PX_Bool(CSTKPropExchange* px, const char* name, BOOL& value, BOOL defaultValue) {
    return px ? px->ExchangeProp(name, STKPropBool, &value, &defaultValue) : FALSE;
}

BOOL PX_BoolNoDefault(CSTKPropExchange* px, const char* name, BOOL& value) {
    return px ? px->ExchangeProp(name, STKPropBool, &value, nullptr) : FALSE;
}

// The default goes in as the character pointer itself, not its address, as IsSamePropValue and
// CopyPropValue expect for strings.
BOOL PX_String(CSTKPropExchange* px, const char* name, CString& value, const char* defaultValue) {
    return px ? px->ExchangeProp(name, STKPropString, &value, defaultValue) : FALSE;
}

BOOL PX_StringNoDefault(CSTKPropExchange* px, const char* name, CString& value) {
    return px ? px->ExchangeProp(name, STKPropString, &value, nullptr) : FALSE;
}

BOOL PX_Double(CSTKPropExchange* px, const char* name, double& value) {
    return px ? px->ExchangeProp(name, STKPropDouble, &value, nullptr) : FALSE;
}

BOOL PX_DateTime(CSTKPropExchange* px, const char* name, COleDateTime& value) {
    return px ? px->ExchangeProp(name, STKPropDateTime, &value, nullptr) : FALSE;
}

BOOL PX_Size(CSTKPropExchange* px, const char* name, SIZE& value, SIZE defaultValue) {
    return px ? px->ExchangeProp(name, STKPropSize, &value, &defaultValue) : FALSE;
}

BOOL PX_Rect(CSTKPropExchange* px, const char* name, RECT& value, RECT defaultValue) {
    return px ? px->ExchangeProp(name, STKPropRect, &value, &defaultValue) : FALSE;
}

BOOL PX_Variant(CSTKPropExchange* px, const char* name, COleVariant& value, const VARIANT& defaultValue) {
    if (!px)
        return FALSE;
    COleVariant copy(defaultValue);
    // The cast matters because the pointer travels as void* and is read back as a VARIANT*.
    const BOOL result = px->ExchangeProp(name, STKPropVariant, &value, static_cast<const VARIANT*>(&copy));
    copy.Clear();
    return result;
}

BOOL PX_RuntimeClass(CSTKPropExchange* px, const char* name, CRuntimeClass*& cls, CRuntimeClass* defaultClass) {
    return px ? px->ExchangeRuntimeClass(name, cls, defaultClass) : FALSE;
}

BOOL PX_Blob(CSTKPropExchange* px, const char* name, BYTE*& buffer, DWORD& count) {
    return px ? px->ExchangeBlob(name, buffer, count) : FALSE;
}

// When loading, an object that had stored no bytes gets no archive, so the result is FALSE and
// Serialize is not called.
BOOL PX_Serialize(CSTKPropExchange* px, const char* name, CObject* object) {
    if (!px || !object)
        return FALSE;
    CArchive* archive = px->GetArchive(name);
    if (!archive)
        return FALSE;
    BOOL ok = TRUE;
    try {
        object->Serialize(*archive);
    } catch (CException* e) {
        // Archive and OLE failures are the expected ones; any other failure
        // of a stored object (memory, file) fails this value too instead of
        // escaping with the archive still open.
        e->Delete();
        ok = FALSE;
    }
    // Reached after success and failure alike, because this frees the archive, its file and the
    // buffer.
    px->ReleaseArchive(name, archive);
    return ok;
}

// Splits the number into a SIZE, high half in cx and low half in cy: 0x100000002 becomes 1 and 2.
// The variable is written only after a successful load.
BOOL PX_UInt64(CSTKPropExchange* px, const char* name, std::uint64_t& value, std::uint64_t defaultValue) {
    if (!px)
        return FALSE;
    SIZE size{LONG(DWORD(value >> 32)), LONG(DWORD(value))};
    const SIZE defaultSize{LONG(DWORD(defaultValue >> 32)), LONG(DWORD(defaultValue))};
    const BOOL result = px->ExchangeProp(name, STKPropSize, &size, &defaultSize);
    if (result && px->IsLoading())
        value = (std::uint64_t(DWORD(size.cx)) << 32) + DWORD(size.cy);
    return result;
}

}  // namespace VNT
