// The fields of a report record item that most items leave at their
// defaults, kept apart so an item without them stays small.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/win/WinBase.h"
#include "toolkit/reportcontrol/records/ReportHyperlink.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"

#include <cstdint>

namespace VNT {

struct CSTKReportRecordItem::Details {
    win::RECT rcGlyph{};
    win::CFont* pFontCaption = nullptr;
    win::COLORREF clrText = kNoColor;
    win::COLORREF clrBackground = kNoColor;
    int nIconIndex = -1;
    int nSortPriority = -1;
    int nGroupPriority = -1;
    win::CString strGroupCaption;
    win::CString strCaption;
    std::uintptr_t dwData = 0;
    win::CString strTooltip;
    CSTKReportRecordItemEditOptions* pEditOptions = nullptr;
    CSTKReportHyperlinks* pHyperlinks = nullptr;

    ~Details() {
        if (pEditOptions)
            pEditOptions->InternalRelease();
        if (pHyperlinks)
            pHyperlinks->InternalRelease();
    }
};

}  // namespace VNT
