// Saved report view settings from outside: the first byte picks the archive
// or the XML form, the rest is the store. A damaged store loads what it can;
// it must never crash, leak, loop or leave numbers the report cannot use,
// and the report then lays out, populates and paints its rows as usual.
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/registerToolkitReportControl.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Builds a fresh report of three columns and four records for each input, loads the settings over
// it, then checks the numbers the load left before laying out. No state but the one-time class
// registration passes from one input to the next. Nothing here catches exceptions, so one that
// escapes a load ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        VNT::registerToolkitReportControl();
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;
    VNT::CSTKReportControl report;
    static const char* const names[] = {"Name", "Kind", "Date"};
    for (int i = 0; i < 3; ++i) {
        auto* column = new VNT::CSTKReportColumn(i, names[i], 100);
        column->SetInternalName(names[i]);
        report.AddColumnObject(column);
    }
    // Each column gets four different texts, out of order: the first reads 0, 2, 4, 1 down the
    // records, so a loaded sort order has rows to move.
    for (int r = 0; r < 4; ++r) {
        auto* record = new VNT::CSTKReportRecord;
        for (int i = 0; i < 3; ++i)
            record->AddItem(new VNT::CSTKReportRecordItemText(std::to_string((r * 7 + i) % 5).c_str()));
        report.AppendRecord(record);
    }
    // An odd first byte takes the archive form. An input of one byte leaves an empty store, which
    // must load too.
    if (data[0] & 1) {
        std::vector<win::BYTE> bytes(data + 1, data + size);
        win::CMemFile file(bytes.data(), static_cast<win::UINT>(bytes.size()));
        win::CArchive ar(&file, win::CArchive::load);
        report.SerializeState(ar);
    } else {
        auto document = std::make_shared<VNT::STKXmlDocumentData>();
        // Text that is not XML ends the run here, before any check.
        if (!document->document.loadText(std::string(reinterpret_cast<const char*>(data + 1), size - 1)))
            return 0;
        VNT::CSTKPropExchangeXMLNode root(win::TRUE, &document->document.root(), "Settings", document);
        // If the exchange cannot be prepared, the report stays as built and must still pass the
        // checks below.
        if (root.PrepareExchange())
            report.DoPropExchange(&root);
    }
    VNT::CSTKReportColumns* columns = report.GetColumns();
    // Settings may rearrange the three columns but not add or drop one, and neither order may list
    // more entries than there are columns.
    if (columns->GetCount() != 3 || columns->GetSortOrder()->GetCount() > 3 ||
        columns->GetGroupsOrder()->GetCount() > 3 || report.GetFreezeColumnsCount() < 0 || report.m_nHScrollStep < 1)
        std::abort();
    long long sum = 0;
    for (int i = 0; i < columns->GetCount(); ++i) {
        const int width = columns->GetAt(i)->GetWidth();
        if (width < 0 || columns->GetAt(i)->GetStaticWidth() > VNT::CSTKReportColumn::kMaxWidth)
            std::abort();
        sum += width;
    }
    (void)sum;
    // Runs after the checks, so the layout works from the loaded widths.
    report.GetReportHeader()->AdjustColumnsWidth(400, 0);
    report.Populate();
    return 0;
}
