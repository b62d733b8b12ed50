#include "toolkit/reportcontrol/records/ReportRecords.h"

#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/base/CException.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/StoredClass.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace VNT {

using win::CCmdTarget;

using win::BOOL;
using win::FALSE;
using win::TRUE;

IMPLEMENT_DYNCREATE(CSTKReportRecords, CCmdTarget)

CSTKReportRecords::CSTKReportRecords(BOOL plainList) : m_bArray(plainList) {}

CSTKReportRecords::CSTKReportRecords(CSTKReportRecord* ownerRecord) : m_pOwnerRecord(ownerRecord) {}

CSTKReportRecords::~CSTKReportRecords() {
    RemoveAll();
    if (m_pVirtualRecord)
        m_pVirtualRecord->InternalRelease();
}

int CSTKReportRecords::GetCount() const {
    return m_pVirtualRecord ? m_nVirtualRecordsCount : static_cast<int>(m_arrRecords.size());
}

CSTKReportRecord* CSTKReportRecords::GetAt(int index) const {
    if (m_pVirtualRecord) {
        m_pVirtualRecord->m_nIndex = index;
        return m_pVirtualRecord;
    }
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_arrRecords[static_cast<std::size_t>(index)];
}

CSTKReportRecord* CSTKReportRecords::Add(CSTKReportRecord* record) {
    if (!record)
        return nullptr;
    m_arrRecords.push_back(record);
    if (!m_bArray) {
        record->m_nIndex = static_cast<int>(m_arrRecords.size()) - 1;
        record->m_pRecords = this;
    }
    return record;
}

void CSTKReportRecords::InsertAt(int index, CSTKReportRecord* record) {
    if (index < 0)
        throw std::invalid_argument("CSTKReportRecords::InsertAt: negative index");
    if (!record)
        return;
    index = std::min(index, static_cast<int>(m_arrRecords.size()));
    m_arrRecords.insert(m_arrRecords.begin() + index, record);
    if (!m_bArray) {
        record->m_pRecords = this;
        UpdateIndexes(index);
    }
}

void CSTKReportRecords::RemoveAt(int index) {
    if (index < 0)
        throw std::invalid_argument("CSTKReportRecords::RemoveAt: negative index");
    if (index >= static_cast<int>(m_arrRecords.size()))
        return;
    CSTKReportRecord* record = m_arrRecords[static_cast<std::size_t>(index)];
    m_arrRecords.erase(m_arrRecords.begin() + index);
    if (!m_bArray) {
        // A holder of another reference sees a record that belongs nowhere.
        if (record->m_pRecords == this) {
            record->m_pRecords = nullptr;
            record->m_nIndex = -1;
        }
        record->InternalRelease();
        UpdateIndexes(index);
    }
}

int CSTKReportRecords::Remove(CSTKReportRecord* record) {
    const auto found = std::find(m_arrRecords.begin(), m_arrRecords.end(), record);
    if (found == m_arrRecords.end())
        return -1;
    const int index = static_cast<int>(found - m_arrRecords.begin());
    RemoveAt(index);
    return index;
}

void CSTKReportRecords::RemoveAll() {
    if (!m_bArray)
        for (std::size_t i = m_arrRecords.size(); i-- > 0;) {
            if (m_arrRecords[i]->m_pRecords == this) {
                m_arrRecords[i]->m_pRecords = nullptr;
                m_arrRecords[i]->m_nIndex = -1;
            }
            m_arrRecords[i]->InternalRelease();
        }
    m_arrRecords.clear();
}

void CSTKReportRecords::SetSize(int size) {
    size = std::max(size, 0);
    if (!m_bArray)
        for (std::size_t i = m_arrRecords.size(); i-- > static_cast<std::size_t>(size);)
            if (m_arrRecords[i])
                m_arrRecords[i]->InternalRelease();
    m_arrRecords.resize(static_cast<std::size_t>(size), nullptr);
}

void CSTKReportRecords::SetAt(int index, CSTKReportRecord* record) {
    if (!record || index < 0 || index >= static_cast<int>(m_arrRecords.size()))
        return;
    CSTKReportRecord*& slot = m_arrRecords[static_cast<std::size_t>(index)];
    if (!m_bArray) {
        if (slot)
            slot->InternalRelease();
        record->m_nIndex = index;
        record->m_pRecords = this;
    }
    slot = record;
}

void CSTKReportRecords::UpdateIndexes(int start) {
    if (m_bArray)
        return;
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < m_arrRecords.size(); ++i)
        if (m_arrRecords[i])
            m_arrRecords[i]->m_nIndex = static_cast<int>(i);
}

void CSTKReportRecords::Move(int position, const std::vector<CSTKReportRecord*>& records) {
    position = std::max(0, std::min(position, static_cast<int>(m_arrRecords.size())));
    std::vector<CSTKReportRecord*> moving;
    for (CSTKReportRecord* record : records) {
        const auto found = std::find(m_arrRecords.begin(), m_arrRecords.end(), record);
        if (!record || found == m_arrRecords.end() || std::find(moving.begin(), moving.end(), record) != moving.end())
            continue;
        const int at = static_cast<int>(found - m_arrRecords.begin());
        m_arrRecords.erase(found);
        if (at < position)
            --position;
        moving.push_back(record);
    }
    m_arrRecords.insert(m_arrRecords.begin() + position, moving.begin(), moving.end());
    UpdateIndexes(0);
}

void CSTKReportRecords::SetVirtualMode(CSTKReportRecord* record, int count) {
    if (m_pVirtualRecord)
        m_pVirtualRecord->InternalRelease();
    m_pVirtualRecord = record;
    m_nVirtualRecordsCount = record ? std::max(count, 0) : 0;
    if (record)
        record->m_pRecords = this;
}

int CSTKReportRecords::Compare(const char* a, const char* b) const {
    return m_bCaseSensitive ? std::strcmp(a ? a : "", b ? b : "") : win::CString(a).CompareNoCase(b);
}

void CSTKReportRecords::DoPropExchange(CSTKPropExchange* px) {
    px->ExchangeSchema();
    ExchangeRecords(px);
}

namespace {

// How deep the records being exchanged on this thread are nested.
thread_local int exchangeDepth = 0;

struct DepthScope {
    DepthScope() {
        if (++exchangeDepth > CSTKReportRecords::kMaxStoredDepth) {
            --exchangeDepth;
            win::AfxThrowArchiveException(win::CArchiveException::badIndex);
        }
    }
    ~DepthScope() { --exchangeDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

}  // namespace

void CSTKReportRecords::ExchangeRecords(CSTKPropExchange* px) {
    DepthScope depth;
    std::unique_ptr<CSTKPropExchangeEnumerator> records(px->GetEnumerator("Record"));
    if (px->IsLoading()) {
        RemoveAll();
        std::uintptr_t position = records->GetPosition();
        while (position) {
            CSTKPropExchangeSection section(records->GetNext(position));
            auto* record = STKCreateStoredObject<CSTKReportRecord>(section.get());
            Add(record);
            record->DoPropExchange(section.get());
        }
        return;
    }
    const int count = GetCount();
    std::uintptr_t position = records->GetPosition(static_cast<win::DWORD>(count));
    for (int i = 0; i < count && position; ++i) {
        CSTKPropExchangeSection section(records->GetNext(position));
        CSTKReportRecord* record = GetAt(i);
        STKStoreObjectClass(section.get(), record);
        record->DoPropExchange(section.get());
    }
}

BOOL STKLoadRecords(CSTKReportRecords* records, CSTKPropExchange* px) {
    if (!records || !px || !px->IsLoading())
        return FALSE;
    auto* scratch = new CSTKReportRecords;
    scratch->SetCaseSensitive(records->IsCaseSensitive());
    BOOL ok = TRUE;
    try {
        scratch->DoPropExchange(px);
    } catch (win::CException* e) {
        e->Delete();
        ok = FALSE;
    } catch (const std::exception&) {
        ok = FALSE;
    }
    if (ok) {
        records->RemoveAll();
        records->Reserve(scratch->GetCount());
        // The scratch collection lists the records without owning them from
        // here on; the target takes over their references.
        for (int i = 0; i < scratch->GetCount(); ++i) {
            CSTKReportRecord* record = scratch->GetAt(i);
            record->InternalAddRef();
            records->Add(record);
        }
    }
    scratch->InternalRelease();
    return ok;
}

BOOL STKLoadRecordsFile(CSTKReportRecords* records, const char* fileName) {
    CSTKPropExchangeXMLNode root(TRUE, nullptr, "Records");
    if (!fileName || !root.LoadFromFile(fileName) || !root.PrepareExchange())
        return FALSE;
    return STKLoadRecords(records, &root);
}

BOOL STKSaveRecordsFile(CSTKReportRecords* records, const char* fileName) {
    if (!records || !fileName)
        return FALSE;
    CSTKPropExchangeXMLNode root(FALSE, nullptr, "Records");
    if (!root.PrepareExchange())
        return FALSE;
    try {
        records->DoPropExchange(&root);
    } catch (win::CException* e) {
        e->Delete();
        return FALSE;
    }
    return root.SaveToFile(fileName, TRUE) >= 0;
}

}  // namespace VNT
