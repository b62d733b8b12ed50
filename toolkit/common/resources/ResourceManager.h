// The one place the toolkit loads its resources from: strings, menus,
// bitmaps, cursors, icons, dialog templates and HTML. A separate resource
// module (in its own language) is asked first when one is set; nothing in
// this program sets one, so loads go to the framework's search, which
// looks in the toolkit's module and then the application's. Narrow text is
// UTF-8, the narrow code page of this system, whatever the language.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/res/Resources.h"
#include "platform/window/WinTypes.h"
#include "toolkit/common/resources/LanguageRecords.h"

#include <string>

namespace win {
class CBitmap;
}

namespace VNT {

// A bar that fills itself from a tool bar resource (RT_TOOLBAR) found in a
// module (then the application's).
class ISTKToolBarResourceTarget {
public:
    virtual ~ISTKToolBarResourceTarget() = default;
    virtual win::BOOL LoadToolBarFrom(win::HINSTANCE module, win::UINT id, win::BOOL loadIcons) = 0;
};

class CSTKResourceManager {
public:
    static CSTKResourceManager& Instance();
    CSTKResourceManager();
    virtual ~CSTKResourceManager();
    CSTKResourceManager(const CSTKResourceManager&) = delete;
    CSTKResourceManager& operator=(const CSTKResourceManager&) = delete;

    // The string; `failed` (when given) tells whether it was not found.
    virtual win::CString LoadString(win::UINT id, win::BOOL* failed = nullptr);
    virtual win::BOOL LoadString(win::CString* text, win::UINT id);
    virtual win::BOOL LoadMenu(win::HMENU* menu, win::UINT id);
    virtual win::BOOL LoadBitmap(win::CBitmap* bitmap, win::UINT id);
    virtual win::HCURSOR LoadCursor(win::UINT id);
    // The dialog resource, found and loaded from the resource module, else
    // through the framework's search; null when absent.
    virtual win::HGLOBAL FindDialogResource(const char* name, win::DWORD* size = nullptr);
    // The dialog template's bytes (they stay valid for the run); null when
    // absent. `size` receives their number.
    virtual const void* LoadDialogTemplate(win::UINT id, win::DWORD* size = nullptr);
    virtual win::BOOL LoadHTML(win::CString* text, win::UINT id);
    virtual win::HICON LoadIcon(win::UINT id, int width, int height);
    virtual win::HICON LoadIcon(const char* name, int width, int height);
    // The icon of the group resource that best fits the size.
    virtual win::HICON CreateIconFromResource(win::HINSTANCE module, const char* name, int width, int height);
    // Loads the bar's tool bar resource inside a module scope: from the
    // resource module when one is set, else through the framework's search.
    virtual win::BOOL LoadToolBar(ISTKToolBarResourceTarget* bar, win::UINT id, win::BOOL loadIcons = win::TRUE);
    // Forgets the resource module.
    virtual void Close();
    virtual win::WORD GetResourcesLangID() const { return m_pLanguageInfo->wLanguage; }
    // Takes the first language other than 1033 that the resource module's
    // resources are in (1033 when all are English; 0 without a module).
    virtual void UpdateResourcesLangID();

    // Sets the resource module (a registered resource module; null for
    // none) and takes its language.
    void SetResourceModule(win::HINSTANCE module);
    win::HINSTANCE GetResourceModule() const { return m_hResourceFile; }
    const STKLanguageRecord& GetLanguageInfo() const { return *m_pLanguageInfo; }
    // The module the framework's search starts in (the toolkit's).
    win::HINSTANCE GetSearchModule() const { return m_hToolkit; }

    // The text of a menu item (flags as GetMenuString takes them).
    win::BOOL GetMenuString(win::HMENU menu, win::UINT item, win::CString* text, win::UINT flags);
    // Loads the string and shows it in a message box; answers its result.
    int ShowMessageBox(win::UINT id, win::UINT type);

    // While alive, the loads that go through the framework's search start
    // in the resource module (when one is set; otherwise the scope does
    // nothing). Scopes nest; each restores the module before it.
    class ModuleScope {
    public:
        explicit ModuleScope(const CSTKResourceManager& manager);
        ~ModuleScope();
        ModuleScope(const ModuleScope&) = delete;
        ModuleScope& operator=(const ModuleScope&) = delete;
        // The module the framework's search starts in now (null: the
        // default one).
        static win::HINSTANCE Current();

    private:
        win::HINSTANCE m_hPrevious;
        bool m_bActive;
    };

private:
    bool moduleHas(const char* name, const char* type) const;

    win::HINSTANCE m_hResourceFile = nullptr;
    const STKLanguageRecord* m_pLanguageInfo;
    win::HINSTANCE m_hToolkit;
};

// A zero-terminated wide copy of narrow text, owned by the object; and the
// narrow copy of wide text.
class CSTKMultiByteToWide {
public:
    explicit CSTKMultiByteToWide(const char* text);
    operator const char16_t*() const { return m_text.c_str(); }
    const std::u16string& str() const { return m_text; }

private:
    std::u16string m_text;
};

class CSTKWideToMultiByte {
public:
    explicit CSTKWideToMultiByte(const char16_t* text);
    operator const char*() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
};

}  // namespace VNT
