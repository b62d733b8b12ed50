// A collection of records: the control's records, its header and footer
// records, or a record's children. An owning collection holds one reference
// to each record and keeps the records' index and owner; a plain list
// (constructed with TRUE) only lists records. In virtual mode one record
// answers every index up to the virtual count.
//
// Record files: STKLoadRecords reads a whole collection from an exchange
// into a scratch collection first and takes it over only when every record
// loaded, so that a damaged file changes nothing.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

#include <vector>

namespace VNT {

class CSTKPropExchange;
class CSTKReportRecord;

class CSTKReportRecords : public CSTKHeapObjectT<win::CCmdTarget> {
    DECLARE_DYNCREATE(CSTKReportRecords)
public:
    // Records nest at most this deep in a stored file.
    static constexpr int kMaxStoredDepth = 64;

    explicit CSTKReportRecords(win::BOOL plainList = win::FALSE);
    explicit CSTKReportRecords(CSTKReportRecord* ownerRecord);
    ~CSTKReportRecords() override;

    virtual void DoPropExchange(CSTKPropExchange* px);
    // Case-sensitive or not by the collection's flag.
    virtual int Compare(const char* a, const char* b) const;
    virtual void SetSize(int size);
    virtual void SetAt(int index, CSTKReportRecord* record);
    virtual void UpdateIndexes(int start = 0);
    virtual void ExchangeRecords(CSTKPropExchange* px);

    int GetCount() const;
    // Virtual mode: the virtual record carrying index i, for every i.
    CSTKReportRecord* GetAt(int index) const;
    // Appends and takes over the caller's reference.
    CSTKReportRecord* Add(CSTKReportRecord* record);
    void InsertAt(int index, CSTKReportRecord* record);
    void RemoveAt(int index);
    // The record's former index, -1 when it is not here.
    int Remove(CSTKReportRecord* record);
    void RemoveAll();
    // The names the studio's views use for Add and RemoveAll.
    CSTKReportRecord* Append(CSTKReportRecord* record) { return Add(record); }
    void Clear() { RemoveAll(); }
    // Moves the listed records that belong here to the position, in list order.
    void Move(int position, const std::vector<CSTKReportRecord*>& records);
    void Reserve(int count) { m_arrRecords.reserve(count > 0 ? static_cast<std::size_t>(count) : 0); }

    // Takes over the caller's reference to the record.
    void SetVirtualMode(CSTKReportRecord* record, int count);
    win::BOOL IsVirtualMode() const { return m_pVirtualRecord != nullptr; }

    win::BOOL IsCaseSensitive() const { return m_bCaseSensitive; }
    void SetCaseSensitive(win::BOOL caseSensitive) { m_bCaseSensitive = caseSensitive; }
    CSTKReportRecord* GetOwnerRecord() const { return m_pOwnerRecord; }

private:
    std::vector<CSTKReportRecord*> m_arrRecords;
    CSTKReportRecord* m_pVirtualRecord = nullptr;
    int m_nVirtualRecordsCount = 0;
    win::BOOL m_bArray = win::FALSE;
    win::BOOL m_bCaseSensitive = win::TRUE;
    CSTKReportRecord* m_pOwnerRecord = nullptr;
};

// Reads a stored collection ("Schema", then the records) into `records`.
// FALSE, with `records` unchanged, when the data is damaged: a count beyond
// the data, a class that is not a record or item class, children nested
// deeper than kMaxStoredDepth.
win::BOOL STKLoadRecords(CSTKReportRecords* records, CSTKPropExchange* px);
// The same from an XML file written by STKSaveRecordsFile (root "Records").
win::BOOL STKLoadRecordsFile(CSTKReportRecords* records, const char* fileName);
// Writes the collection atomically; FALSE when it cannot be written.
win::BOOL STKSaveRecordsFile(CSTKReportRecords* records, const char* fileName);

}  // namespace VNT
