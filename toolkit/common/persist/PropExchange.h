// The property exchange: one routine of a component both saves and loads
// its state by calling the exchange once per value (name, type code, value,
// default); the exchange reads into the value or writes it out according to
// its loading flag. Flavours: the XML node exchange (named values in an XML
// document) and the archive exchange (the same calls, positionally, in a
// binary archive). Nested state lives in sections (GetSection), lists in
// enumerations, and format changes are tracked by the schema number each
// section carries.
//
// Type codes are the variant type numbers plus 100 (RECT) and 101 (SIZE):
//   2 short, 3 int, 4 float, 5 double, 6 currency, 7 COleDateTime,
//   8 BSTR, 11 BOOL, 12 COleVariant, 17 BYTE, 30 CString.
// Any other code is unsupported: it compares as different and does not copy.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"

#include <cstdint>

namespace win {
class CArchive;
class COleDateTime;
class COleVariant;
}  // namespace win

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;
using win::BYTE;
using win::CString;
using win::DWORD;
using win::LONG;
using win::RECT;
using win::SIZE;
using win::UINT;

enum STKPropType : int {
    STKPropShort = 2,
    STKPropInt = 3,
    STKPropFloat = 4,
    STKPropDouble = 5,
    STKPropCurrency = 6,
    STKPropDateTime = 7,
    STKPropWideString = 8,
    STKPropBool = 11,
    STKPropVariant = 12,
    STKPropByte = 17,
    STKPropString = 30,
    STKPropRect = 100,
    STKPropSize = 101,
};

// The default schema of every exchange; the archive flavour reads 17 for
// streams written before the schema signature existed.
constexpr int kSTKDefaultSchema = 32;

// The locale of date and variant text in the XML flavour; -1 is the
// locale-free text. Changed only through ExchangeLocale.
extern int STKPropExchangeLocale;

class CSTKPropExchangeEnumerator;

class CSTKPropExchange : public win::CCmdTarget {
public:
    CSTKPropExchange() = default;

    virtual BOOL ExchangeProp(const char* name, int type, void* value, const void* defaultValue) = 0;
    // Bytes as text of letter pairs (the base); a null *buffer while loading
    // gets a malloc'd buffer of the stored size (freed with free).
    virtual BOOL ExchangeBlob(const char* name, BYTE*& buffer, DWORD& count);
    virtual BOOL ExchangeRuntimeClass(const char* name, win::CRuntimeClass*& cls, win::CRuntimeClass* defaultClass);
    virtual BOOL ExchangeObjectInstance(win::CObject*& object, win::CRuntimeClass* requiredClass);
    // An archive over a blob of that name (loading: null when it is absent
    // or empty); hand it back to ReleaseArchive.
    virtual win::CArchive* GetArchive(const char* name);
    virtual void ReleaseArchive(const char* name, win::CArchive* archive);
    // A new child exchange holding one reference; release it with
    // InternalRelease.
    virtual CSTKPropExchange* GetSection(const char* name) = 0;
    virtual void EmptySection();
    virtual void WriteCount(DWORD count);
    virtual DWORD ReadCount();
    virtual void Write(const char* name, const void* data, DWORD count);
    virtual DWORD Read(const char* name, void* buffer, DWORD count);
    virtual BOOL OmitsDefaultValues() const { return TRUE; }
    virtual BOOL PrefersSerialize() const { return FALSE; }
    virtual BOOL PrepareExchange();
    // A new enumerator of items of that name; delete it when done.
    virtual CSTKPropExchangeEnumerator* GetEnumerator(const char* itemName);
    virtual void ExchangeSchema();

    void InitSection(const CSTKPropExchange* parent);
    void ExchangeLocale();

    static int GetTypeSize(int type);
    static BOOL IsSamePropValue(int type, const void* value, const void* defaultValue);
    static BOOL CopyPropValue(int type, void* value, const void* defaultValue);

    BOOL IsLoading() const { return m_bLoading; }
    BOOL IsRootSection() const { return !m_bChildSection; }
    BOOL IsPrepared() const { return m_bInitialized; }
    int GetSchema() const { return m_nSchema; }
    void SetSchema(int schema) { m_nSchema = schema; }
    void* GetOptions() const { return m_pOptions; }
    void SetOptions(void* options) { m_pOptions = options; }
    void UseDefaultOnLoad(BOOL use) { m_bUseDefaultOnLoad = use; }
    void UseDefaultOnSave(BOOL omit) { m_bUseDefaultOnSave = omit; }

protected:
    void* m_pOptions = nullptr;
    BOOL m_bLoading = FALSE;
    int m_nSchema = kSTKDefaultSchema;
    BOOL m_bChildSection = FALSE;
    BOOL m_bEmptySection = FALSE;
    BOOL m_bInitialized = FALSE;
    BOOL m_bUseDefaultOnLoad = TRUE;
    BOOL m_bUseDefaultOnSave = TRUE;
};

// Walks the items of a list: numbered sections (item name followed by
// 0, 1, ...) with a "Count" value.
class CSTKPropExchangeEnumerator {
public:
    CSTKPropExchangeEnumerator(CSTKPropExchange* exchange, const char* itemName);
    virtual ~CSTKPropExchangeEnumerator() = default;
    CSTKPropExchangeEnumerator(const CSTKPropExchangeEnumerator&) = delete;
    CSTKPropExchangeEnumerator& operator=(const CSTKPropExchangeEnumerator&) = delete;

    // Exchanges the count; answers a non-zero first position while items
    // remain. With useCountOperations the count goes through
    // ReadCount/WriteCount, else through "Count".
    virtual std::uintptr_t GetPosition(DWORD count = 0, BOOL useCountOperations = TRUE);
    // The next item's section (release it) and the following position, 0
    // after the last.
    virtual CSTKPropExchange* GetNext(std::uintptr_t& position);

    DWORD GetCount() const { return m_nCount; }

protected:
    CSTKPropExchange* m_pContainer;
    CString m_strSectionName;
    DWORD m_nCount = 0;
};

// Releases a section (or any exchange) when the scope ends.
class CSTKPropExchangeSection {
public:
    explicit CSTKPropExchangeSection(CSTKPropExchange* section) : section(section) {}
    ~CSTKPropExchangeSection() {
        if (section)
            section->InternalRelease();
    }
    CSTKPropExchangeSection(const CSTKPropExchangeSection&) = delete;
    CSTKPropExchangeSection& operator=(const CSTKPropExchangeSection&) = delete;
    CSTKPropExchange* operator->() const { return section; }
    CSTKPropExchange* get() const { return section; }

private:
    CSTKPropExchange* section;
};

BOOL PX_Byte(CSTKPropExchange* px, const char* name, BYTE& value, BYTE defaultValue);
BOOL PX_Short(CSTKPropExchange* px, const char* name, short& value, short defaultValue);
BOOL PX_Int(CSTKPropExchange* px, const char* name, int& value, int defaultValue);
BOOL PX_IntNoDefault(CSTKPropExchange* px, const char* name, int& value);
BOOL PX_Bool(CSTKPropExchange* px, const char* name, BOOL& value, BOOL defaultValue);
BOOL PX_BoolNoDefault(CSTKPropExchange* px, const char* name, BOOL& value);
BOOL PX_String(CSTKPropExchange* px, const char* name, CString& value, const char* defaultValue);
BOOL PX_StringNoDefault(CSTKPropExchange* px, const char* name, CString& value);
BOOL PX_Double(CSTKPropExchange* px, const char* name, double& value);
BOOL PX_DateTime(CSTKPropExchange* px, const char* name, win::COleDateTime& value);
BOOL PX_Size(CSTKPropExchange* px, const char* name, SIZE& value, SIZE defaultValue);
BOOL PX_Rect(CSTKPropExchange* px, const char* name, RECT& value, RECT defaultValue);
BOOL PX_Variant(CSTKPropExchange* px, const char* name, win::COleVariant& value, const win::VARIANT& defaultValue);
BOOL PX_RuntimeClass(CSTKPropExchange* px, const char* name, win::CRuntimeClass*& cls,
                     win::CRuntimeClass* defaultClass);
BOOL PX_Blob(CSTKPropExchange* px, const char* name, BYTE*& buffer, DWORD& count);
// Writes or reads the object's Serialize through GetArchive; archive and
// OLE failures answer FALSE.
BOOL PX_Serialize(CSTKPropExchange* px, const char* name, win::CObject* object);
// As a size whose cx is the high and cy the low 32 bits.
BOOL PX_UInt64(CSTKPropExchange* px, const char* name, std::uint64_t& value, std::uint64_t defaultValue);

}  // namespace VNT
