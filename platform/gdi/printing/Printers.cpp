/*
 * Lists printers and works out their settings from the process locale and the system's print
 * queues. PrinterNames is the one source of the list: enumeration, the default printer and the
 * known-name check all call it, and its first entry is the default. EnumPrinters runs one fill
 * routine per level twice, first to measure and then to write. DocumentProperties starts from
 * DefaultDevMode, overlays the caller's fields and passes the result through ValidDevMode. No
 * state is kept between calls, so two calls may see different queues.
 */
#include "platform/gdi/printing/Printing.h"

#include "platform/gdi/printing/PrintQueues.h"
#include "platform/win/CRuntime.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace win {

const char* const kPdfPrinterName = "Vantor PDF";

namespace {

// The territory of the locale the paper follows (LC_ALL, LC_PAPER, LANG),
// "" for none.
std::string prnTerritory() {
    // The first variable that is set and not empty decides alone: LC_ALL=C has no underscore and
    // answers "" even when LANG is en_US. From de_DE.UTF-8 the two characters after the underscore
    // give DE.
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v)
            continue;
        std::string s(v);
        const std::size_t u = s.find('_');
        if (u == std::string::npos)
            return "";
        return s.substr(u + 1, 2);
    }
    return "";
}

void prnCopyName(char (&to)[CCHDEVICENAME], const char* from) {
    // Names longer than 31 characters are cut; strncpy adds no terminator when it fills its count,
    // so the last byte is set by hand.
    std::strncpy(to, from, CCHDEVICENAME - 1);
    to[CCHDEVICENAME - 1] = 0;
}

}  // namespace

short LocalePaperSize() {
    const std::string t = prnTerritory();
    // The empty string in the list is what gives Letter to a locale without a territory.
    for (const char* letter : {"", "US", "CA", "MX", "CL", "CO", "VE", "PH", "PR", "CR", "GT", "PA", "SV", "DO", "NI"})
        if (t == letter)
            return DMPAPER_LETTER;
    return DMPAPER_A4;
}

DEVMODE DefaultDevMode(const char* printer) {
    DEVMODE m;
    prnCopyName(m.dmDeviceName, printer ? printer : kPdfPrinterName);
    // DocumentProperties copies just the fields flagged here, so a DEVMODE made by this function
    // can be passed back to it with those settings carried over.
    m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_COLLATE;
    m.dmPaperSize = LocalePaperSize();
    return m;
}

std::vector<std::string> PrinterNames() {
    // The PDF printer goes in first, so the list is never empty and front() is valid in
    // GetDefaultPrinter. A queue with the same name is skipped, which keeps a lookup by name
    // unambiguous.
    std::vector<std::string> names{kPdfPrinterName};
    for (std::string& queue : PrintQueues())
        if (queue != kPdfPrinterName)
            names.push_back(std::move(queue));
    return names;
}

bool ValidDevMode(const DEVMODE& m) {
    // dmFields is not consulted: a field the caller did not flag must still hold a valid value.
    const bool ok =
        m.dmSize == sizeof(DEVMODE) && m.dmDriverExtra == 0 &&
        (m.dmOrientation == DMORIENT_PORTRAIT || m.dmOrientation == DMORIENT_LANDSCAPE) &&
        (m.dmPaperSize == DMPAPER_LETTER || m.dmPaperSize == DMPAPER_LEGAL || m.dmPaperSize == DMPAPER_A4) &&
        m.dmCopies >= 1 && m.dmCopies <= 999 && (m.dmColor == DMCOLOR_MONOCHROME || m.dmColor == DMCOLOR_COLOR) &&
        (m.dmCollate == DMCOLLATE_FALSE || m.dmCollate == DMCOLLATE_TRUE) && m.dmPrintQuality >= 72 &&
        m.dmPrintQuality <= 1200;
    if (!ok)
        SetLastError(EINVAL);
    return ok;
}

namespace {

// Matches case-sensitively and asks for the list afresh on each call. A null name is unknown here,
// although DefaultDevMode takes null as the PDF printer.
bool prnKnown(const char* name) {
    if (!name)
        return false;
    for (const std::string& p : PrinterNames())
        if (p == name)
            return true;
    return false;
}

// Lays records out at the start of a buffer and their strings after them,
// counting the size first so that a short buffer is left untouched.
class PrnPacker {
public:
    // The tail starts just past the record array. With a null buffer nothing is copied and text
    // and devMode answer null, but the tail still moves, so size() ends at the bytes a real pass
    // needs.
    PrnPacker(BYTE* buffer, std::size_t records) : buffer_(buffer), tail_(records) {}
    char* text(const std::string& s) { return static_cast<char*>(bytes(s.c_str(), s.size() + 1, 1)); }
    DEVMODE* devMode(const DEVMODE& m) { return static_cast<DEVMODE*>(bytes(&m, sizeof m, alignof(DEVMODE))); }
    std::size_t size() const { return tail_; }

private:
    void* bytes(const void* data, std::size_t n, std::size_t align) {
        // Rounds the offset up to the alignment: 35 with alignment 4 becomes 36. It is the offset
        // that is aligned, not the address, so the buffer itself must be suitably aligned for the
        // records.
        tail_ = (tail_ + align - 1) / align * align;
        void* at = buffer_ ? buffer_ + tail_ : nullptr;
        if (at)
            std::memcpy(at, data, n);
        tail_ += n;
        return at;
    }
    BYTE* buffer_;
    std::size_t tail_;
};

// Fill must ask the packer for the same items in the same order in both passes, since the size
// checked comes from the first and the second writes without checks. With 8-byte pointers, a
// 4-byte DWORD and the PDF printer alone, level 4 needs 24 bytes of record plus 11 of name, 35 in
// all.
template <class Record, class Fill>
BOOL prnEnumerate(BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned, Fill fill) {
    // Both passes use this one list, so a queue that appears meanwhile cannot outgrow the measured
    // size.
    const std::vector<std::string> names = PrinterNames();
    const std::size_t head = sizeof(Record) * names.size();
    PrnPacker measure(nullptr, head);
    std::vector<Record> scratch(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        fill(scratch[i], names[i], i == 0, measure);
    if (needed)
        *needed = DWORD(measure.size());
    if (returned)
        *returned = 0;
    if (!buffer || size < measure.size()) {
        SetLastError(ERANGE);
        return FALSE;
    }
    PrnPacker pack(buffer, head);
    auto* records = reinterpret_cast<Record*>(buffer);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The buffer is raw bytes, so each record is constructed in place; fields that fill leaves
        // alone, such as the job count, get their defaults.
        new (&records[i]) Record();
        fill(records[i], names[i], i == 0, pack);
    }
    if (returned)
        *returned = DWORD(names.size());
    return TRUE;
}

}  // namespace

BOOL EnumPrinters(DWORD flags, const char*, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
    (void)flags;
    constexpr DWORD local = PRINTER_ATTRIBUTE_LOCAL;
    switch (level) {
    case 1:
        return prnEnumerate<PRINTER_INFO_1>(buffer, size, needed, returned,
                                            [](PRINTER_INFO_1& r, const std::string& n, bool, PrnPacker& p) {
                                                r.Flags = PRINTER_ENUM_ICON8;
                                                const bool pdf = n == kPdfPrinterName;
                                                r.pDescription = p.text(n + (pdf ? ",PDF," : ",queue,"));
                                                r.pName = p.text(n);
                                                r.pComment = p.text(pdf ? "Writes PDF files" : "A print queue");
                                            });
    case 2:
        return prnEnumerate<PRINTER_INFO_2>(buffer, size, needed, returned,
                                            [](PRINTER_INFO_2& r, const std::string& n, bool first, PrnPacker& p) {
                                                // An empty text still takes one byte and gives a
                                                // pointer to a terminator, so these fields are not
                                                // null for the reader.
                                                r.pServerName = p.text("");
                                                r.pPrinterName = p.text(n);
                                                r.pShareName = p.text("");
                                                const bool pdf = n == kPdfPrinterName;
                                                r.pPortName = p.text(pdf ? "FILE:" : n);
                                                r.pDriverName = p.text("PDF");
                                                r.pComment = p.text(pdf ? "Writes PDF files" : "A print queue");
                                                r.pLocation = p.text("");
                                                r.pDevMode = p.devMode(DefaultDevMode(n.c_str()));
                                                r.pSepFile = p.text("");
                                                r.pPrintProcessor = p.text("");
                                                r.pDatatype = p.text("PDF");
                                                r.pParameters = p.text("");
                                                // Only the first record gets the default flag: 0x44
                                                // there, 0x40 on the others.
                                                r.Attributes = local | (first ? PRINTER_ATTRIBUTE_DEFAULT : 0);
                                            });
    case 4:
        return prnEnumerate<PRINTER_INFO_4>(buffer, size, needed, returned,
                                            [](PRINTER_INFO_4& r, const std::string& n, bool, PrnPacker& p) {
                                                r.pPrinterName = p.text(n);
                                                r.pServerName = nullptr;
                                                r.Attributes = local;
                                            });
    default: SetLastError(EINVAL); return FALSE;
    }
}

BOOL GetDefaultPrinter(char* buffer, DWORD* size) {
    if (!size) {
        SetLastError(EINVAL);
        return FALSE;
    }
    const std::string name = PrinterNames().front();
    // Counts the terminator: a ten-character name wants 11. The size is written back on success as
    // well as when the buffer is short.
    const DWORD want = DWORD(name.size() + 1);
    if (!buffer || *size < want) {
        *size = want;
        SetLastError(ERANGE);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), want);
    *size = want;
    return TRUE;
}

LONG DocumentProperties(void*, void*, const char* deviceName, DEVMODE* out, const DEVMODE* in, DWORD mode) {
    // Answered before the name is checked, so a caller can learn the size without naming a
    // printer.
    if (mode == 0)
        return LONG(sizeof(DEVMODE));
    if (!prnKnown(deviceName)) {
        SetLastError(EINVAL);
        return -1;
    }
    // Works on a local copy: `out` is written only after validation, so a refusal leaves it
    // untouched, and `in` and `out` may be the same DEVMODE.
    DEVMODE m = DefaultDevMode(deviceName);
    if ((mode & DM_IN_BUFFER) && in) {
        if (in->dmSize != sizeof(DEVMODE)) {
            SetLastError(EINVAL);
            return -1;
        }
        if (in->dmFields & DM_ORIENTATION)
            m.dmOrientation = in->dmOrientation;
        if (in->dmFields & DM_PAPERSIZE)
            m.dmPaperSize = in->dmPaperSize;
        if (in->dmFields & DM_COPIES)
            m.dmCopies = in->dmCopies;
        // One value sets both resolutions, so they stay equal.
        if (in->dmFields & DM_PRINTQUALITY)
            m.dmPrintQuality = m.dmYResolution = in->dmPrintQuality;
        if (in->dmFields & DM_COLOR)
            m.dmColor = in->dmColor;
        if (in->dmFields & DM_COLLATE)
            m.dmCollate = in->dmCollate;
        // ValidDevMode has already set the last error.
        if (!ValidDevMode(m))
            return -1;
    }
    if ((mode & DM_OUT_BUFFER) && out)
        *out = m;
    return 1;
}

}  // namespace win
