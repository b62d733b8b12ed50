// The report's paint manager: fonts, colours and metrics of the report's
// drawing. Only the settings that the data half of the report reads are
// here.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"

namespace VNT {

// CYCLE-SKELETON: fonts, colours, text, glyph and row drawing come with the report window and header
class CSTKReportPaintManager : public win::CCmdTarget {
public:
    CSTKReportPaintManager() = default;

    // Pixels per tree level.
    int m_nTreeIndent = 20;
    // Rows show the preview band of their record; the filter then searches
    // preview texts too.
    win::BOOL m_bPreviewMode = win::FALSE;
    // Every column alignment has its right bit toggled.
    win::BOOL m_bRevertAlignment = win::FALSE;
    // Header and footer texts without an alignment of their own take the
    // column's item alignment.
    win::BOOL m_bUseColumnTextAlignment = win::FALSE;
};

}  // namespace VNT
