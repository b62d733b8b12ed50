// Hyperlinks of an item's caption: a range of characters drawn in the link
// colour whose drawn rectangle (rewritten at every draw) is what clicks and
// mouse moves test. A collection owns its links (one reference each) and
// exchanges them as numbered "Hyperlink" sections, in order.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/win/WinBase.h"
#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

#include <vector>

namespace VNT {

class CSTKPropExchange;

class CSTKReportHyperlink : public CSTKHeapObjectT<win::CCmdTarget> {
public:
    CSTKReportHyperlink(int start = 0, int length = 0) : m_nHyperTextBegin(start), m_nHyperTextLen(length) {}

    virtual void DoPropExchange(CSTKPropExchange* px);

    // Where the link was last drawn (client coordinates).
    win::RECT m_rcHyperSpot{};
    int m_nHyperTextBegin;
    int m_nHyperTextLen;
};

class CSTKReportHyperlinks : public CSTKHeapObjectT<win::CCmdTarget> {
public:
    CSTKReportHyperlinks() = default;
    ~CSTKReportHyperlinks() override { RemoveAll(); }
    CSTKReportHyperlinks(const CSTKReportHyperlinks&) = delete;
    CSTKReportHyperlinks& operator=(const CSTKReportHyperlinks&) = delete;

    int GetSize() const { return static_cast<int>(m_arrLinks.size()); }
    // Null for an index out of range.
    CSTKReportHyperlink* GetAt(int index) const;
    // Takes over the caller's reference; answers the new index.
    int Add(CSTKReportHyperlink* link);
    // Releases and removes the link; an index out of range does nothing.
    void RemoveAt(int index);
    // Releases every link, the last first.
    void RemoveAll();
    // This collection becomes a copy of the other's links (shared, each
    // with one more reference); null empties it.
    void CopyFrom(const CSTKReportHyperlinks* other);
    virtual void DoPropExchange(CSTKPropExchange* px);

private:
    std::vector<CSTKReportHyperlink*> m_arrLinks;
};

}  // namespace VNT
