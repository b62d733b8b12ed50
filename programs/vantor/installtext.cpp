// The install's generated texts, from the program's own sources:
//
//     vantor_installtext man VERSION FILE       the manual page vantor(1)
//     vantor_installtext service PROGRAM FILE   the automation server's D-Bus
//                                               service file for PROGRAM
//
// Each FILE is replaced whole (a temporary beside it, then renamed).

#include "studio/frame/AutomationServiceFile.h"
#include "studio/frame/ManualPage.h"
#include "studio/frame/ProgramUsage.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

bool writeWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

const char kUsage[] =
    "usage: vantor_installtext man VERSION FILE | service PROGRAM FILE\n"
    "Writes the manual page vantor(1), or the automation server's D-Bus service file for PROGRAM, to FILE.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 4) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string kind = argv[1];
    std::string text;
    if (kind == "man")
        text = VNT::manualPage(VNT::programUsage(), argv[2]);
    else if (kind == "service")
        text = VNT::automationServiceText(argv[2]);
    else {
        std::cerr << "vantor_installtext: unknown text " << kind << "\n";
        return 2;
    }
    if (!writeWhole(argv[3], text)) {
        std::cerr << "vantor_installtext: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
