// vntprobe mfc classes          the registered run-time classes by module,
//                               each with its chain of bases and its schema
// vntprobe mfc archive-count N  the bytes that an archive stores for count N
// vntprobe mfc date TEXT        the variant date of a date text and its fields

#include "MfcCommands.h"

#include "platform/mfc/MfcClasses.h"
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/base/RuntimeClassModule.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/ole/COleDateTime.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>

using namespace win;

namespace VNT::Probe {

namespace {

// Registration comes first because the walk below sees just what the modules hold. The base chain
// is followed by pointer until it is null, so a root class prints its name with no " : " part.
int classes() {
    RegisterMfcClasses();
    for (const RuntimeClassModule* module : RuntimeClassModule::modules()) {
        std::cout << "module " << module->name() << "\n";
        for (const CRuntimeClass* cls : module->classes()) {
            std::cout << "  " << cls->m_lpszClassName;
            for (const CRuntimeClass* base = cls->m_pBaseClass; base; base = base->m_pBaseClass)
                std::cout << " : " << base->m_lpszClassName;
            // The no-schema value is tested before any masking, as it is a marker and not a number
            // to print. Such a class is called creatable when it has a create function; otherwise
            // the versionable flag is stripped so that the bare schema number shows.
            if (cls->m_wSchema == kNoSchema)
                std::cout << (cls->m_pfnCreateObject ? " (creatable)" : "");
            else
                std::cout << " (schema " << (cls->m_wSchema & ~VERSIONABLE_SCHEMA)
                          << ((cls->m_wSchema & VERSIONABLE_SCHEMA) ? ", versionable" : "") << ")";
            std::cout << "\n";
        }
    }
    return 0;
}

int archiveCount(const std::string& text) {
    std::uint64_t count = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), count);
    // The end pointer must reach the end of the text, so "12x" is refused as well as empty text, a
    // sign or a value over 64 bits.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        std::cerr << "vntprobe mfc archive-count: '" << text << "' is not a count\n";
        return 2;
    }
    CMemFile file;
    {
        // The inner scope ends the archive before the file is measured, since its destructor
        // flushes buffered bytes into the file.
        CArchive ar(&file, CArchive::store);
        ar.WriteCount(count);
    }
    const std::size_t length = static_cast<std::size_t>(file.GetLength());
    // Detaching hands the buffer to this function, which must free it; the length is taken
    // beforehand, while the file still holds the data.
    BYTE* bytes = file.Detach();
    for (std::size_t i = 0; i < length; ++i)
        std::printf("%s%02X", i ? " " : "", bytes[i]);
    std::printf("\n");
    std::free(bytes);
    return 0;
}

// Joins the arguments with single spaces, so an unquoted date and time still parse as one text. A
// text that does not parse returns 1, unlike the 2 of a usage error.
int date(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    COleDateTime parsed;
    if (!parsed.ParseDateTime(text.c_str())) {
        std::cout << "invalid date '" << text << "'\n";
        return 1;
    }
    // A variant date counts days from 30 December 1899 with the time as the fraction: 2.5 is noon
    // on 1 January 1900.
    std::printf("variant date %.9f\n", parsed.m_dt);
    std::printf("year %d month %d day %d hour %d minute %d second %d\n", parsed.GetYear(), parsed.GetMonth(),
                parsed.GetDay(), parsed.GetHour(), parsed.GetMinute(), parsed.GetSecond());
    std::printf("day of week %d (1 = Sunday), day of year %d\n", parsed.GetDayOfWeek(), parsed.GetDayOfYear());
    std::printf("text %s\n", parsed.Format().GetString());
    return 0;
}

}  // namespace

int runMfc(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "classes")
        return classes();
    if (args.size() == 2 && args[0] == "archive-count")
        return archiveCount(args[1]);
    if (args.size() >= 2 && args[0] == "date")
        return date(std::vector<std::string>(args.begin() + 1, args.end()));
    std::cerr << "usage: vntprobe mfc classes | archive-count N | date TEXT\n";
    return 2;
}

}  // namespace VNT::Probe
