/*
 * Registers both window classes once per process, however many times or threads call it.
 */
#include "web/registerWeb.h"

#include "web/HtmlService.h"

#include <mutex>

namespace VNT {

void registerWeb() {
    static std::once_flag once;
    std::call_once(once, [] {
        DHTMLWindow::registerClass();
        DHTMLWindowService::registerClass();
    });
}

}  // namespace VNT
