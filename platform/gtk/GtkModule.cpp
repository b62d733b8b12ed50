/*
 * Resolves an entry point of a separately loaded module once per module name and keeps the answer,
 * a null one included, so a failure is reported only the first time.
 */
#include "platform/gtk/GtkModule.h"

#include "platform/win/ProgramModule.h"
#include "platform/window/Input.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace win {

void* gtkModuleEntry(const char* name, const char* entry, const char* what) {
    static std::mutex lock;
    static std::map<std::string, void*> loaded;
    std::string error;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto found = loaded.find(name);
        if (found != loaded.end())
            return found->second;
        void* symbol = programModuleEntry(name, entry, &error);
        loaded[name] = symbol;
        if (symbol)
            return symbol;
    }
    // The lock is released by here: the message box runs a message loop, whose handlers may call
    // this function again.
    const std::string text = std::string(what) + " cannot be shown: " + error;
    std::fprintf(stderr, "vantor: %s\n", text.c_str());
    MessageBox(nullptr, text.c_str(), "Vantor", MB_OK | MB_ICONERROR);
    return nullptr;
}

}  // namespace win
