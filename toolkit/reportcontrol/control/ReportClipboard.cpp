// The report's clipboard: the selected records as tab-separated text (for
// other programs) and in the records format (whole records with their
// classes, for reports), Cut, Paste, and the selection helpers they use.
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/collections/TypedCollections.h"
#include "platform/mfc/files/CSharedFile.h"
#include "platform/mfc/ole/COleDataObject.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;

namespace {

// The records format's version; data of any other version is not read.
constexpr int kClipRecordsVersion = 1;
constexpr win::UINT kClipArchiveBuffer = 4096;
// Movable, as the clipboard requires of the memory handed to it.
constexpr win::UINT kClipBlockFlags = win::GMEM_MOVEABLE | win::GMEM_DDESHARE | win::GMEM_ZEROINIT;

// The wait cursor while the clipboard work runs.
class ClipWaitCursor {
public:
    // SetCursor answers the cursor it replaces, which the destructor puts back. Nested instances,
    // as when Cut calls Copy, unwind in the right order this way.
    ClipWaitCursor() : previous(win::SetCursor(win::LoadCursor(nullptr, win::IDC_WAIT))) {}
    ~ClipWaitCursor() { win::SetCursor(previous); }
    ClipWaitCursor(const ClipWaitCursor&) = delete;
    ClipWaitCursor& operator=(const ClipWaitCursor&) = delete;

private:
    win::HCURSOR previous;
};

// A reference-holding collection released when it goes.
struct ClipRecords {
    // The collection starts with one reference, which the destructor gives up, also when a read
    // throws.
    explicit ClipRecords(BOOL plainList = FALSE) : records(new CSTKReportRecords(plainList)) {}
    ~ClipRecords() { records->InternalRelease(); }
    // A copy would release the same reference a second time.
    ClipRecords(const ClipRecords&) = delete;
    ClipRecords& operator=(const ClipRecords&) = delete;
    CSTKReportRecords* records;
};

// Registering a name again answers the number it already has, so asking anew for each use gives
// the same format.
win::UINT clipRecordsFormat() { return win::RegisterClipboardFormat(kSTKReportRecordsFormat); }

// The line's texts between tabs (an empty line gives one empty text).
void clipSplit(const win::CString& line, char separator, win::CStringArray& out) {
    const std::string& text = line.str();
    std::size_t from = 0;
    for (;;) {
        // Neighbouring separators give an empty text, so a blank cell keeps its place: "a", tab,
        // tab, "b" gives "a", "" and "b".
        const std::size_t at = text.find(separator, from);
        out.Add(win::CString(text.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos)
            return;
        from = at + 1;
    }
}

}  // namespace

// What can be done.

BOOL CSTKReportControl::CanCopy() { return m_pSelectedRows->GetCount() > 0; }

// In virtual mode the rows have no records of their own that could be taken out.
BOOL CSTKReportControl::CanCut() { return !IsVirtualMode() && CanCopy(); }

BOOL CSTKReportControl::CanPaste() {
    if (IsVirtualMode())
        return FALSE;
    win::COleDataObject data;
    if (!data.AttachClipboard())
        return FALSE;
    // Only the offered formats are looked at, not the data, so a paste can still come to nothing.
    // Paste itself reads CF_TEXT, which Windows makes from CF_UNICODETEXT on request.
    return data.IsDataAvailable(static_cast<win::CLIPFORMAT>(win::CF_TEXT)) ||
           data.IsDataAvailable(static_cast<win::CLIPFORMAT>(win::CF_UNICODETEXT)) ||
           data.IsDataAvailable(static_cast<win::CLIPFORMAT>(clipRecordsFormat()));
}

// Selection helpers.

void CSTKReportControl::SelectRecords(CSTKReportRecords* records) {
    // The old selection goes even when there are no records to select. Records without a visible
    // row, such as those under a collapsed parent, are passed over, and the last one found takes
    // the focus.
    m_pSelectedRows->Clear();
    if (!records)
        return;
    CSTKReportRow* last = nullptr;
    for (int i = 0; i < records->GetCount(); ++i)
        if (CSTKReportRow* row = m_pVisibleRows->Find(records->GetAt(i))) {
            m_pSelectedRows->Add(row);
            last = row;
        }
    if (last)
        SetFocusedRow(last, TRUE);
}

// Either collection may be null if only the other is wanted. TRUE tells that something was
// selected, not that a record was added: group rows have no record and reach only the rows.
BOOL CSTKReportControl::GetSelectedRecords(CSTKReportRecords* records, CSTKReportRows* rows) {
    if ((!records && !rows) || m_pSelectedRows->GetCount() == 0)
        return FALSE;
    // GetNextSelectedRow moves the position on, and zero ends the walk. The position has therefore
    // advanced already when a null row is skipped.
    std::uintptr_t position = m_pSelectedRows->GetFirstSelectedRowPosition();
    while (position) {
        CSTKReportRow* row = m_pSelectedRows->GetNextSelectedRow(position);
        if (!row)
            continue;
        if (records && row->GetRecord())
            records->Add(row->GetRecord());
        if (rows) {
            // The row collection takes over a reference, so each row gets one more for it.
            row->InternalAddRef();
            rows->Add(row);
        }
    }
    return TRUE;
}

// Text.

win::CString CSTKReportControl::SelectedRowsToText() {
    // Makes one line per selected record, with the visible columns in header order, and ends each
    // line, the last one too, with "\r\n". Rows without a record, such as group rows, write
    // nothing. CreateRecordFromText deals the texts out in the same column order.
    std::string out;
    if (m_pColumns->GetCount() == 0)
        return win::CString();
    std::uintptr_t position = m_pSelectedRows->GetFirstSelectedRowPosition();
    while (position) {
        CSTKReportRow* row = m_pSelectedRows->GetNextSelectedRow(position);
        CSTKReportRecord* record = row ? row->GetRecord() : nullptr;
        if (!record)
            continue;
        win::CStringArray captions;
        for (int i = 0; i < m_pColumns->GetCount(); ++i) {
            CSTKReportColumn* column = m_pColumns->GetAt(i);
            if (!column->IsVisible())
                continue;
            // A missing item writes nothing, not an empty field.
            if (CSTKReportRecordItem* item = record->GetItem(column))
                captions.Add(item->GetCaption(column));
        }
        // The owner may edit the captions in place, or answer nonzero to keep this record out of
        // the text.
        if (NotifyBeforeCopyText(record, &captions))
            continue;
        for (win::INT_PTR i = 0; i < captions.GetSize(); ++i) {
            if (i)
                out += '\t';
            out += captions[i].str();
        }
        out += "\r\n";
    }
    return win::CString(out);
}

// Splits the text at each "\r\n" and makes a record of each line. Empty lines are skipped, a last
// line without a line end still counts, and a line for which CreateRecordFromText answers null
// adds nothing.
BOOL CSTKReportControl::ParseRecordsFromText(const win::CString& text, CSTKReportRecords* records) {
    const std::string& all = text.str();
    std::size_t from = 0;
    while (from < all.size()) {
        std::size_t end = all.find("\r\n", from);
        if (end == std::string::npos)
            end = all.size();
        if (end > from)
            if (CSTKReportRecord* record = CreateRecordFromText(win::CString(all.substr(from, end - from))))
                records->Add(record);
        // Steps over the two characters of the line end. After a last line without one this lies
        // beyond the text, which ends the loop.
        from = end + 2;
    }
    return TRUE;
}

CSTKReportRecord* CSTKReportControl::CreateRecordFromText(const win::CString& line) {
    if (m_pColumns->GetCount() == 0)
        return nullptr;
    win::CStringArray texts;
    clipSplit(line, '\t', texts);
    CSTKReportRecord* supplied = nullptr;
    // The owner may change the texts, supply a record of its own or refuse the line. A refusal
    // leaves supplied null, and the caller then adds nothing.
    if (NotifyBeforePasteText(&texts, &supplied))
        return supplied;
    auto* record = new CSTKReportRecord;
    // One empty variant item per column, so that item k has index k.
    for (int i = 0; i < m_pColumns->GetCount(); ++i) {
        record->AddItem(new CSTKReportRecordItemVariant(win::COleVariant("")));
    }
    // Texts go to the visible columns only, matching what SelectedRowsToText writes. With the
    // columns A, B (hidden) and C, the texts "1" and "2" go to A and C, and B keeps its empty
    // item. Visible columns beyond the last text are set to an empty text, and surplus texts are
    // dropped.
    int position = 0;
    for (int i = 0; i < m_pColumns->GetCount(); ++i) {
        CSTKReportColumn* column = m_pColumns->GetAt(i);
        if (!column->IsVisible())
            continue;
        const win::CString text = position < texts.GetSize() ? texts[position] : win::CString();
        ++position;
        // The cast also answers null for a null item, so a column for which the record has no item
        // is passed over.
        if (auto* variant = dynamic_cast<CSTKReportRecordItemVariant*>(record->GetItem(column)))
            variant->SetValue(win::COleVariant(text.GetString()));
    }
    return record;
}

// The records format.

BOOL CSTKReportControl::SaveRecords(CSTKPropExchange* px, CSTKReportRecords* records) {
    if (!px || !records || px->IsLoading())
        return FALSE;
    // LoadRecords reads the version, the locale and the section in this same order, so a change
    // here needs the same change there.
    int version = kClipRecordsVersion;
    PX_IntNoDefault(px, "Version", version);
    px->ExchangeLocale();
    CSTKPropExchangeSection section(px->GetSection("ReportRecords"));
    records->ExchangeRecords(section.get());
    return TRUE;
}

BOOL CSTKReportControl::SaveSelectedRecords(CSTKPropExchange* px) {
    if (!px || px->IsLoading())
        return FALSE;
    ClipRecords selected(TRUE);
    // An empty selection ends here, so that writeSelectedRecords offers no block instead of one
    // without records.
    if (!GetSelectedRecords(selected.records))
        return FALSE;
    return SaveRecords(px, selected.records);
}

BOOL CSTKReportControl::LoadRecords(CSTKPropExchange* px, CSTKReportRecords* records) {
    if (!records)
        return FALSE;
    // Emptied before the other checks, so that a refused load does not leave earlier records
    // behind.
    records->RemoveAll();
    if (!px || !px->IsLoading())
        return FALSE;
    int version = 0;
    PX_IntNoDefault(px, "Version", version);
    if (version != kClipRecordsVersion)
        return FALSE;
    px->ExchangeLocale();
    // Everything is read before any record is offered to the owner, so that
    // truncated data pastes nothing (the read throws and nothing is kept).
    ClipRecords loaded;
    {
        CSTKPropExchangeSection section(px->GetSection("ReportRecords"));
        loaded.records->ExchangeRecords(section.get());
    }
    for (int i = 0; i < loaded.records->GetCount(); ++i) {
        CSTKReportRecord* record = loaded.records->GetAt(i);
        // The loaded collection gives up its own reference when it goes, so the record needs
        // another one to live on in the target. Each way through the loop below either passes this
        // reference on or releases it.
        record->InternalAddRef();
        CSTKReportRecord* offered = record;
        // A nonzero answer refuses the record. On zero the owner may have put another record in
        // its place, which is added with the reference it came with, or null, which drops the
        // record.
        if (NotifyBeforePasteRecord(&offered)) {
            record->InternalRelease();
            continue;
        }
        if (offered != record) {
            record->InternalRelease();
            if (!offered)
                continue;
        }
        records->Add(offered);
    }
    return TRUE;
}

// Writes the selected records into global memory and hands the block to the caller, who must free
// it or pass it to the clipboard. Null when nothing is selected or the writing fails.
void* CSTKReportControl::writeSelectedRecords() {
    const int rows = m_pSelectedRows->GetCount();
    // Some 1500 bytes per row, taken up to whole steps of 4096. Ten rows give 15000 / 4096 + 1 = 4
    // steps, or 16384 bytes. The product is made in long long so that a large selection does not
    // overflow an int.
    const win::UINT grow = static_cast<win::UINT>((static_cast<long long>(rows) * 1500 / 4096 + 1) * 4096);
    win::CSharedFile file(kClipBlockFlags, grow);
    BOOL written = FALSE;
    try {
        win::CArchive archive(&file, win::CArchive::store, kClipArchiveBuffer);
        CSTKPropExchangeArchive px(archive);
        written = SaveSelectedRecords(&px);
        // Close writes out the buffer. Done inside the try, a failure here still turns the result
        // into FALSE, and the block is complete before it is detached.
        archive.Close();
    } catch (win::CException* e) {
        char message[1024] = {};
        e->GetErrorMessage(message, sizeof message);
        e->Delete();
        written = FALSE;
    } catch (const std::exception&) {
        written = FALSE;
    }
    // Without Detach the file would free the memory in its destructor. After a failure that is
    // just what happens to the partial block.
    return written ? file.Detach() : nullptr;
}

BOOL CSTKReportControl::readRecords(void* block, CSTKReportRecords* records) {
    win::CSharedFile file(kClipBlockFlags);
    // FALSE keeps the file from growing a block that belongs to the clipboard.
    file.SetHandle(block, FALSE);
    BOOL read = FALSE;
    try {
        win::CArchive archive(&file, win::CArchive::load, kClipArchiveBuffer);
        CSTKPropExchangeArchive px(archive);
        read = LoadRecords(&px, records);
        archive.Close();
    } catch (win::CException* e) {
        e->Delete();
        read = FALSE;
    } catch (const std::exception&) {
        read = FALSE;
    }
    // The clipboard owns the block, so the file must let go of it before its destructor would free
    // it. Both handlers fall through to this line, so it is reached after an exception as well.
    file.Detach();
    if (!read)
        records->RemoveAll();
    return read;
}

// Copy, Cut, Paste.

void CSTKReportControl::Copy() {
    ClipWaitCursor wait;
    // Both forms are made before the clipboard is opened. The owner's copy hook therefore runs
    // while the clipboard is closed, and it is held open only for the handover.
    void* recordsBlock = writeSelectedRecords();
    const win::CString text = SelectedRowsToText();
    BOOL placed = FALSE;
    if (win::OpenClipboard(m_hWnd)) {
        win::EmptyClipboard();
        // One byte more for the terminating null, which CF_TEXT needs.
        const std::size_t bytes = static_cast<std::size_t>(text.GetLength()) + 1;
        if (win::HGLOBAL block = win::GlobalAlloc(kClipBlockFlags, bytes)) {
            if (void* at = win::GlobalLock(block)) {
                std::memcpy(at, text.GetString(), bytes);
                win::GlobalUnlock(block);
                placed = win::SetClipboardData(win::CF_TEXT, block) != nullptr;
            }
            // A block the clipboard accepted belongs to the system and must not be freed. One that
            // could not be locked or placed is still ours.
            if (!placed)
                win::GlobalFree(block);
        }
        // Set to null once the clipboard owns the block, so that the release below meets only a
        // block that was not handed over, also when the clipboard did not open.
        if (recordsBlock && win::SetClipboardData(clipRecordsFormat(), recordsBlock))
            recordsBlock = nullptr;
        win::CloseClipboard();
    }
    if (recordsBlock)
        win::GlobalFree(recordsBlock);
    // Cut reads this and removes rows only when the clipboard took the text.
    m_bLastCopyPlaced = placed;
}

void CSTKReportControl::Cut() {
    ClipWaitCursor wait;
    Copy();
    // The records leave only once their copy is on the clipboard: a failed
    // copy must not lose them.
    if (IsVirtualMode() || !m_bLastCopyPlaced)
        return;
    // RemoveRowInPlace takes rows out of the selection, so the loop walks a separate collection
    // that holds a reference to each row.
    CSTKReportRows selected;
    GetSelectedRecords(nullptr, &selected);
    int lowest = -1;
    for (int i = selected.GetCount() - 1; i >= 0; --i) {
        CSTKReportRow* row = selected.GetAt(i);
        // Read before the removal, which sets the row's index to -1.
        lowest = lowest < 0 ? row->GetIndex() : std::min(lowest, row->GetIndex());
        RemoveRowInPlace(row, FALSE);
    }
    selected.Clear();
    m_pSelectedRows->Clear();
    if (lowest >= 0 && m_pVisibleRows->GetCount() > 0) {
        // The row that moved into the lowest gap is selected, or the last row when the cut reached
        // the end. Cutting the indices 3 and 4 of five rows leaves three, so min(3, 2) picks index
        // 2.
        const int index = std::min(lowest, m_pVisibleRows->GetCount() - 1);
        if (CSTKReportRow* row = m_pVisibleRows->GetAt(index)) {
            SetFocusedRow(row, FALSE);
            m_pSelectedRows->Add(row);
        }
    }
    AdjustLayout();
    UpdateScrollBars();
    RequestRedraw();
}

void CSTKReportControl::Paste() {
    if (IsVirtualMode())
        return;
    ClipWaitCursor wait;
    ClipRecords pasted;
    if (win::OpenClipboard(m_hWnd)) {
        const win::UINT format = clipRecordsFormat();
        win::HGLOBAL block = win::IsClipboardFormatAvailable(format) ? win::GetClipboardData(format) : nullptr;
        // The records format is preferred because it keeps whole records. The text is read only
        // when no such block could be had.
        if (block) {
            readRecords(block, pasted.records);
        } else if (win::IsClipboardFormatAvailable(win::CF_TEXT)) {
            if (win::HGLOBAL text = win::GetClipboardData(win::CF_TEXT)) {
                const std::size_t size = win::GlobalSize(text);
                if (const auto* chars = static_cast<const char*>(win::GlobalLock(text))) {
                    // Never past the block, terminated or not.
                    const std::size_t length = static_cast<std::size_t>(std::find(chars, chars + size, '\0') - chars);
                    if (!ParseRecordsFromText(win::CString(std::string(chars, length)), pasted.records))
                        pasted.records->RemoveAll();
                    win::GlobalUnlock(text);
                }
            }
        }
        win::CloseClipboard();
    }
    BeginUpdate();
    for (int i = 0; i < pasted.records->GetCount(); ++i) {
        CSTKReportRecord* record = pasted.records->GetAt(i);
        // The pasted collection releases its records at the end of this method, so the report
        // needs a reference of its own to each.
        record->InternalAddRef();
        m_pRecords->Add(record);
    }
    if (pasted.records->GetCount() > 0) {
        // Populate must come first, because it makes the rows that SelectRecords looks for.
        Populate();
        SelectRecords(pasted.records);
    }
    EndUpdate();
}

// The owner's hooks.

BOOL CSTKReportControl::NotifyBeforeCopyText(CSTKReportRecord* record, win::CStringArray* strings) {
    // The owner gets the address of this method's own parameter, so replacing the record has no
    // effect on the caller. The strings are the caller's and can be changed.
    STK_NM_REPORTCOPY block{};
    block.ppRecord = &record;
    block.pStrings = strings;
    return NotifyOwner(kSTKReportNotifyBeforeCopyText, &block.hdr) != 0;
}

BOOL CSTKReportControl::NotifyBeforePasteText(win::CStringArray* strings, CSTKReportRecord** record) {
    STK_NM_REPORTCOPY block{};
    block.ppRecord = record;
    block.pStrings = strings;
    // A record supplied by the owner counts as handled even when the owner answers zero.
    return NotifyOwner(kSTKReportNotifyBeforePasteText, &block.hdr) != 0 || (record && *record);
}

BOOL CSTKReportControl::NotifyBeforePasteRecord(CSTKReportRecord** record) {
    STK_NM_REPORTCOPY block{};
    block.ppRecord = record;
    return NotifyOwner(kSTKReportNotifyBeforePasteRecord, &block.hdr) != 0;
}

}  // namespace VNT
