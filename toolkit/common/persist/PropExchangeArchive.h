// The binary flavour of the property exchange: the same calls written
// positionally into a framework archive. Names are ignored, nothing is
// omitted and no default is used; values are read in the order they were
// written. Integers are little-endian; dates, variants and strings take the
// archive's own forms; blobs and counts the archive's count form; classes
// the archive's class references. The schema is written as the word
// 0x0FF0ADBF followed by the schema; a stream without that word reads as
// schema 17 and its first bytes stay data.
#pragma once

#include "toolkit/common/persist/PropExchange.h"

namespace VNT {

class CSTKPropExchangeArchive : public CSTKPropExchange {
public:
    static constexpr DWORD kSchemaSignature = 0x0FF0ADBF;
    static constexpr int kSchemaWithoutSignature = 17;

    // The archive outlives the exchange and all its sections.
    explicit CSTKPropExchangeArchive(win::CArchive& archive);

    BOOL ExchangeProp(const char* name, int type, void* value, const void* defaultValue) override;
    BOOL ExchangeBlob(const char* name, BYTE*& buffer, DWORD& count) override;
    BOOL ExchangeRuntimeClass(const char* name, win::CRuntimeClass*& cls, win::CRuntimeClass* defaultClass) override;
    BOOL ExchangeObjectInstance(win::CObject*& object, win::CRuntimeClass* requiredClass) override;
    win::CArchive* GetArchive(const char* name) override;
    void ReleaseArchive(const char* name, win::CArchive* archive) override;
    CSTKPropExchange* GetSection(const char* name) override;
    void WriteCount(DWORD count) override;
    // A count larger than the bytes left fails with an archive exception
    // (end of file): every item of a stored list takes at least one byte.
    DWORD ReadCount() override;
    void Write(const char* name, const void* data, DWORD count) override;
    DWORD Read(const char* name, void* buffer, DWORD count) override;
    BOOL OmitsDefaultValues() const override { return FALSE; }
    BOOL PrefersSerialize() const override { return TRUE; }
    void ExchangeSchema() override;

private:
    win::CArchive& m_ar;
};

}  // namespace VNT
