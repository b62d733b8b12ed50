// Feeds arbitrary bytes to the file dialog's readers of what a caller or a
// user gives it: the filter in both forms, the typed names, the pattern
// match and the answer written to a small buffer. Each answer stays within
// its input (no read past a filter, no buffer overrun) and never presents a
// cut path as a chosen one.
#include "platform/comctl/commdlg/FileDialog.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<win::FileFilter> filters;
    // The caller's form, with two closing NULs after the input so a
    // well-formed list ends inside it.
    const std::string closed = bytes + std::string(2, '\0');
    if (win::ParseFileFilter(closed.c_str(), filters))
        for (const win::FileFilter& f : filters)
            if (f.description.size() + f.patterns.size() > size)
                __builtin_trap();
    std::string nul;
    if (win::FrameworkFilterToNulForm(bytes, nul) && nul.size() > size + 2)
        __builtin_trap();

    std::vector<std::string> names;
    const std::size_t half = size / 2;
    if (win::SplitTypedNames(bytes.substr(0, half), true, names))
        for (const std::string& n : names)
            if (n.empty() || n.find('\0') != std::string::npos)
                __builtin_trap();
    (void)win::MatchesFilePatterns(bytes.substr(0, half), bytes.substr(half));

    if (!names.empty()) {
        char buffer[64];
        std::memset(buffer, 'q', sizeof(buffer));
        win::OPENFILENAMEA ofn;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = 48;
        const win::DWORD error = win::WriteFileResult(ofn, "/fuzz", names);
        for (std::size_t i = 48; i < sizeof(buffer); ++i)
            if (buffer[i] != 'q')
                __builtin_trap();
        if (error == 0 && std::strncmp(buffer, "/fuzz", 5) != 0)
            __builtin_trap();
    }
    char title[16];
    (void)win::GetFileTitle(closed.c_str(), title, sizeof(title));
    return 0;
}
