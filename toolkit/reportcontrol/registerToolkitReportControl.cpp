#include "toolkit/reportcontrol/registerToolkitReportControl.h"

#include "platform/mfc/base/RuntimeClassModule.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"

namespace VNT {

void registerToolkitReportControl() {
    static win::RuntimeClassModule module("toolkit_reportcontrol");
    for (win::CRuntimeClass* cls : {
             RUNTIME_CLASS(CSTKReportRecords),
             RUNTIME_CLASS(CSTKReportRecord),
             RUNTIME_CLASS(CSTKReportRecordItem),
             RUNTIME_CLASS(CSTKReportRecordItemText),
             RUNTIME_CLASS(CSTKReportRecordItemNumber),
             RUNTIME_CLASS(CSTKReportRecordItemDateTime),
             RUNTIME_CLASS(CSTKReportRecordItemPreview),
             RUNTIME_CLASS(CSTKReportRecordItemVariant),
         })
        module.add(cls);
}

}  // namespace VNT
