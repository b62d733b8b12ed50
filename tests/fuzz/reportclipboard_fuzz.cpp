// Records pasted or dropped into a report from outside: the bytes are the
// records clipboard format. Foreign, truncated or hostile data must paste
// nothing or well-formed records, never crash, leak or allocate without
// bound; the report then populates with whatever was read.
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/files/CMemFile.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/registerToolkitReportControl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        VNT::registerToolkitReportControl();
        return true;
    }();
    (void)registered;
    VNT::CSTKReportControl report;
    for (int i = 0; i < 3; ++i)
        report.AddColumnObject(new VNT::CSTKReportColumn(i, "Column", 100));
    auto* records = new VNT::CSTKReportRecords;
    std::vector<win::BYTE> bytes(data, data + size);
    win::CMemFile file(bytes.data(), static_cast<win::UINT>(bytes.size()));
    bool read = false;
    try {
        win::CArchive archive(&file, win::CArchive::load);
        VNT::CSTKPropExchangeArchive px(archive);
        read = report.LoadRecords(&px, records) != 0;
    } catch (win::CException* e) {
        e->Delete();
    } catch (const std::exception&) {
    }
    if (read) {
        for (int i = 0; i < records->GetCount(); ++i) {
            VNT::CSTKReportRecord* record = records->GetAt(i);
            if (!record)
                std::abort();
            record->InternalAddRef();
            report.AppendRecord(record);
        }
        report.Populate();
    }
    records->InternalRelease();
    return 0;
}
