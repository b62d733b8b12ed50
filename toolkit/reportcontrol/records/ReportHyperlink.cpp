/*
 * Keeps an ordered list of reference-counted links and moves it to and from storage. Each entry
 * stands for one reference, taken over in Add or added in CopyFrom, and given back by the remove
 * methods. Loading and storing share one method, which walks the numbered sections and lets each
 * link exchange its own range.
 */
#include "toolkit/reportcontrol/records/ReportHyperlink.h"

#include "toolkit/common/persist/PropExchange.h"

#include <memory>

namespace VNT {

void CSTKReportHyperlink::DoPropExchange(CSTKPropExchange* px) {
    PX_IntNoDefault(px, "HyperTextBegin", m_nHyperTextBegin);
    PX_IntNoDefault(px, "HyperTextLen", m_nHyperTextLen);
}

CSTKReportHyperlink* CSTKReportHyperlinks::GetAt(int index) const {
    return index >= 0 && index < GetSize() ? m_arrLinks[static_cast<std::size_t>(index)] : nullptr;
}

int CSTKReportHyperlinks::Add(CSTKReportHyperlink* link) {
    m_arrLinks.push_back(link);
    return GetSize() - 1;
}

void CSTKReportHyperlinks::RemoveAt(int index) {
    if (index < 0 || index >= GetSize())
        return;
    // The entry leaves the list before its release, so the list never holds a pointer to a link
    // that the release destroyed.
    CSTKReportHyperlink* link = m_arrLinks[static_cast<std::size_t>(index)];
    m_arrLinks.erase(m_arrLinks.begin() + index);
    if (link)
        link->InternalRelease();
}

void CSTKReportHyperlinks::RemoveAll() {
    while (!m_arrLinks.empty()) {
        CSTKReportHyperlink* link = m_arrLinks.back();
        m_arrLinks.pop_back();
        if (link)
            link->InternalRelease();
    }
}

// The links themselves are shared, so a change to one link shows in both collections.
void CSTKReportHyperlinks::CopyFrom(const CSTKReportHyperlinks* other) {
    // Without this test, RemoveAll would empty the source before it is copied.
    if (other == this)
        return;
    RemoveAll();
    if (!other)
        return;
    for (CSTKReportHyperlink* link : other->m_arrLinks) {
        if (link)
            link->InternalAddRef();
        m_arrLinks.push_back(link);
    }
}

void CSTKReportHyperlinks::DoPropExchange(CSTKPropExchange* px) {
    std::unique_ptr<CSTKPropExchangeEnumerator> sections(px->GetEnumerator("Hyperlink"));
    if (!px->IsLoading()) {
        std::uintptr_t position = sections->GetPosition(static_cast<win::DWORD>(GetSize()));
        for (CSTKReportHyperlink* link : m_arrLinks) {
            if (!position)
                break;
            // GetNext moves the position on even when the link is null, so each section keeps the
            // number of its link's index.
            CSTKPropExchangeSection section(sections->GetNext(position));
            if (link && section.get())
                link->DoPropExchange(section.get());
        }
        return;
    }
    // Stored data decides the count: a caption never needs more links than
    // this, so a damaged count cannot make the loop allocate without end.
    constexpr int kMaxLinks = 65536;
    std::uintptr_t position = sections->GetPosition();
    // Links already held stay and count towards the limit: with 65530 held, at most 6 more are
    // read.
    while (position && GetSize() < kMaxLinks) {
        CSTKPropExchangeSection section(sections->GetNext(position));
        if (!section.get())
            break;
        // Held by the collection before it reads, so that damaged data
        // throwing mid-read leaks nothing.
        auto* link = new CSTKReportHyperlink;
        Add(link);
        link->DoPropExchange(section.get());
    }
}

}  // namespace VNT
