/*
 * Keeps the content folder's path in one static string, chosen at compile time.
 */
#include "ProbeContent.h"

namespace VNT::Probe {

const std::string& contentFolder() {
#ifdef VANTOR_CONTENT_FOLDER
    static const std::string folder = VANTOR_CONTENT_FOLDER;
#else
    static const std::string folder = "content";
#endif
    return folder;
}

}  // namespace VNT::Probe
