// vantor_versionblock OUT VERSION: writes the version block of the program
// (file and product version VERSION, "a.b.c.d", English with the Windows
// Latin-1 code page) to OUT, which the build puts into the program's
// ".vantor_version" section.

#include "version/VersionBlock.h"
#include "platform/win/HelpAndVersion.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

using namespace VNT;

namespace {

const char kUsage[] = "usage: vantor_versionblock OUT VERSION\n"
                      "Writes the program's version block (VERSION: a.b.c.d) to OUT; the build puts it into vantor.\n";

}  // namespace

int main(int argc, char** argv) {
    // A negative result means that neither was asked for and the run goes on; otherwise it is the
    // exit status.
    const int answered = win::answerHelpOrVersion(argc, argv, "vantor_versionblock", kUsage, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    // The count is tested first, so argv[1] exists when its first character is read. A leading '-'
    // is taken for an unknown switch, not for a file name.
    if (argc != 3 || argv[1][0] == '-') {
        std::cerr << kUsage;
        return 2;
    }
    const std::string version = argv[2];
    unsigned parts[4] = {0, 0, 0, 0};
    char extra = 0;
    const int n = std::sscanf(version.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &extra);
    // The block holds each part in 16 bits: without this check the cast below would turn 65536
    // into 0.
    if (n != 4 || parts[0] > 0xffff || parts[1] > 0xffff || parts[2] > 0xffff || parts[3] > 0xffff) {
        std::cerr << "vantor_versionblock: the version must be four numbers a.b.c.d below 65536\n";
        return 2;
    }
    VersionBlock block;
    for (int i = 0; i < 4; ++i)
        block.fileVersion[i] = block.productVersion[i] = static_cast<std::uint16_t>(parts[i]);
    // 0x04e4 is 1252, the code page's number. The list of translations and the string table carry
    // the same pair, so that a reader can get from one to the other.
    const VersionBlock::Translation english{0x0409, 0x04e4};
    block.translations.push_back(english);
    VersionBlock::StringTable table;
    table.translation = english;
    table.strings = {{"CompanyName", "VANTOR Corporation"},
                     {"FileDescription", "Vantor studio"},
                     {"FileVersion", version},
                     {"ProductName", "Vantor"},
                     {"ProductVersion", version}};
    block.tables.push_back(table);
    const std::string bytes = block.encode();
    // Written beside the target, then renamed over it.
    const std::string out = argv[1];
    // In the target's own folder, because a rename does not work across file systems.
    const std::string temporary = out + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::cerr << "vantor_versionblock: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), out.c_str()) != 0) {
        std::cerr << "vantor_versionblock: cannot replace " << out << "\n";
        return 1;
    }
    return 0;
}
