// Record files from outside: the first byte picks the XML record file or the
// archive form, the rest is the data. A damaged file must load nothing
// (the collection keeps its record), never crash, leak or allocate beyond
// what the data could describe; what loads is then sorted, grouped and
// filtered once, as a report shows it.
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/registerToolkitReportControl.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void showAll(VNT::CSTKReportControl& report) {
    report.GetColumns()->GetGroupsOrder()->Add(report.GetColumns()->GetAt(1));
    report.GetColumns()->GetSortOrder()->Add(report.GetColumns()->GetAt(0));
    report.Populate();
    report.SetFilterText("a 1");
    report.Populate();
    for (int i = 0; i < report.GetRows()->GetCount() && i < 64; ++i)
        if (VNT::CSTKReportRecord* record = report.GetRows()->GetAt(i)->GetRecord())
            for (int c = 0; c < record->GetItemCount(); ++c)
                record->GetItem(c)->GetCaption(report.GetColumns()->GetAt(c % 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        VNT::registerToolkitReportControl();
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;
    VNT::CSTKReportControl report;
    for (int i = 0; i < 3; ++i)
        report.AddColumnObject(new VNT::CSTKReportColumn(i, "Column", 100));
    auto* old = new VNT::CSTKReportRecord;
    old->AddItem(new VNT::CSTKReportRecordItemText("old"));
    report.AppendRecord(old);
    win::BOOL loaded = win::FALSE;
    if (data[0] & 1) {
        std::vector<win::BYTE> bytes(data + 1, data + size);
        win::CMemFile file(bytes.data(), static_cast<win::UINT>(bytes.size()));
        win::CArchive ar(&file, win::CArchive::load);
        VNT::CSTKPropExchangeArchive px(ar);
        loaded = VNT::STKLoadRecords(report.GetRecords(), &px);
    } else {
        auto document = std::make_shared<VNT::STKXmlDocumentData>();
        if (!document->document.loadText(std::string(reinterpret_cast<const char*>(data + 1), size - 1)))
            return 0;
        VNT::CSTKPropExchangeXMLNode root(win::TRUE, &document->document.root(), "Records", document);
        if (root.PrepareExchange())
            loaded = VNT::STKLoadRecords(report.GetRecords(), &root);
    }
    // A failed load leaves the old record alone.
    if (!loaded && (report.GetRecords()->GetCount() != 1 || report.GetRecords()->GetAt(0) != old))
        std::abort();
    showAll(report);
    return 0;
}
