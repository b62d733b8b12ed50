/*
 * Looks up toolkit resources in an optional resource module first and in the toolkit's own module
 * second, so a translated module may hold just part of the resources. SetResourceModule installs
 * the first module and derives the language record from its contents. ModuleScope makes that
 * module visible to other code on the same thread while a load is running.
 */
#include "toolkit/common/resources/ResourceManager.h"

#include "platform/com/Utf16.h"
#include "platform/gdi/images/Icons.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/ImageResources.h"
#include "platform/res/MenuResources.h"
#include "platform/res/Resources.h"
#include "platform/res/Strings.h"
#include "platform/res/layouts/StringBlock.h"
#include "resources/toolkit_resources.h"

#include <array>
#include <vector>

namespace VNT {

using namespace win;

// The object is created on first use and never deleted, so it remains usable while other static
// objects are being destroyed.
CSTKResourceManager& CSTKResourceManager::Instance() {
    static CSTKResourceManager* instance = new CSTKResourceManager;
    return *instance;
}

CSTKResourceManager::CSTKResourceManager()
    : m_pLanguageInfo(&STKLanguageRecordOf(1033)), m_hToolkit(registerToolkitResources()) {}

CSTKResourceManager::~CSTKResourceManager() { Close(); }

// Forgets the module without freeing it. The language record stays that of the closed module until
// UpdateResourcesLangID runs again.
void CSTKResourceManager::Close() { m_hResourceFile = nullptr; }

void CSTKResourceManager::SetResourceModule(HINSTANCE module) {
    m_hResourceFile = module;
    UpdateResourcesLangID();
}

bool CSTKResourceManager::moduleHas(const char* name, const char* type) const {
    return m_hResourceFile && FindResource(m_hResourceFile, name, type) != nullptr;
}

CString CSTKResourceManager::LoadString(UINT id, BOOL* failed) {
    CString text;
    const BOOL found = LoadString(&text, id);
    if (failed)
        *failed = !found;
    return text;
}

// Windows stores strings in blocks of 16, numbered from 1: id 1000 is 62 * 16 + 8, so it is string
// 8 of block 63. Ids above 0xFFFF are refused because resource ids have 16 bits. On failure the
// caller's text is left as it was.
BOOL CSTKResourceManager::LoadString(CString* text, UINT id) {
    if (!text || id > 0xFFFF)
        return FALSE;
    if (m_hResourceFile) {
        const HRSRC block = FindResource(m_hResourceFile, MAKEINTRESOURCE(stringBlockOf(id)), RT_STRING);
        std::array<std::string, 16> strings;
        // An unused slot in a block reads as an empty string, so empty counts as missing and the
        // toolkit's text is used.
        if (block &&
            readStringBlock(static_cast<const BYTE*>(LockResource(LoadResource(m_hResourceFile, block))),
                            SizeofResource(m_hResourceFile, block), &strings) &&
            !strings[stringIndexOf(id)].empty()) {
            *text = strings[stringIndexOf(id)].c_str();
            return TRUE;
        }
    }
    std::string found;
    if (!loadStringText(m_hToolkit, id, &found))
        return FALSE;
    *text = found.c_str();
    return TRUE;
}

namespace {

// The module the framework's search starts in while a module scope lives.
thread_local HINSTANCE t_scopeModule = nullptr;

}  // namespace

// Scopes nest per thread and must end in reverse order. With no resource module set the scope is
// inactive and leaves an outer scope's module in force.
CSTKResourceManager::ModuleScope::ModuleScope(const CSTKResourceManager& manager)
    : m_hPrevious(t_scopeModule), m_bActive(manager.m_hResourceFile != nullptr) {
    if (m_bActive)
        t_scopeModule = manager.m_hResourceFile;
}

CSTKResourceManager::ModuleScope::~ModuleScope() {
    if (m_bActive)
        t_scopeModule = m_hPrevious;
}

HINSTANCE CSTKResourceManager::ModuleScope::Current() { return t_scopeModule; }

BOOL CSTKResourceManager::LoadToolBar(ISTKToolBarResourceTarget* bar, UINT id, BOOL loadIcons) {
    if (!bar)
        return FALSE;
    // Lives until LoadToolBarFrom returns, so nested loads that ask Current still see the resource
    // module, even when the bar itself comes from the toolkit.
    ModuleScope scope(*this);
    HINSTANCE module = ModuleScope::Current();
    if (!module || !moduleHas(MAKEINTRESOURCE(id), RT_TOOLBAR))
        module = m_hToolkit;
    return bar->LoadToolBarFrom(module, id, loadIcons);
}

BOOL CSTKResourceManager::LoadMenu(HMENU* menu, UINT id) {
    if (!menu)
        return FALSE;
    *menu = nullptr;
    if (moduleHas(MAKEINTRESOURCE(id), RT_MENU))
        *menu = ::win::LoadMenu(m_hResourceFile, MAKEINTRESOURCE(id));
    // Also covers a menu that the resource module has but that failed to load.
    if (!*menu)
        *menu = ::win::LoadMenu(m_hToolkit, MAKEINTRESOURCE(id));
    return *menu ? TRUE : FALSE;
}

BOOL CSTKResourceManager::LoadBitmap(CBitmap* bitmap, UINT id) {
    if (!bitmap)
        return FALSE;
    HBITMAP loaded = nullptr;
    if (moduleHas(MAKEINTRESOURCE(id), RT_BITMAP))
        loaded = ::win::LoadBitmap(m_hResourceFile, MAKEINTRESOURCE(id));
    if (!loaded)
        loaded = ::win::LoadBitmap(m_hToolkit, MAKEINTRESOURCE(id));
    if (!loaded)
        return FALSE;
    // The old bitmap is released only once the new one is loaded, so a failed load leaves the
    // caller's object unchanged.
    bitmap->DeleteObject();
    return bitmap->Attach(loaded);
}

HCURSOR CSTKResourceManager::LoadCursor(UINT id) {
    HCURSOR cursor = nullptr;
    if (moduleHas(MAKEINTRESOURCE(id), RT_GROUP_CURSOR))
        cursor = ::win::LoadCursor(m_hResourceFile, MAKEINTRESOURCE(id));
    return cursor ? cursor : ::win::LoadCursor(m_hToolkit, MAKEINTRESOURCE(id));
}

// The size is written only when the dialog is found.
HGLOBAL CSTKResourceManager::FindDialogResource(const char* name, DWORD* size) {
    HINSTANCE module = moduleHas(name, RT_DIALOG) ? m_hResourceFile : resourceModuleFor(m_hToolkit, name, RT_DIALOG);
    const HRSRC found = module ? FindResource(module, name, RT_DIALOG) : nullptr;
    if (!found)
        return nullptr;
    if (size)
        *size = SizeofResource(module, found);
    return LoadResource(module, found);
}

// The pointer refers to the module's own resource data: the caller must not free it, and it is
// valid only while the module stays loaded.
const void* CSTKResourceManager::LoadDialogTemplate(UINT id, DWORD* size) {
    HGLOBAL loaded = FindDialogResource(MAKEINTRESOURCE(id), size);
    return loaded ? LockResource(loaded) : nullptr;
}

BOOL CSTKResourceManager::LoadHTML(CString* text, UINT id) {
    const BYTE* data = nullptr;
    DWORD bytes = 0;
    if (!text)
        return FALSE;
    // The bytes carry their own length and need no terminator, hence the explicit size given to
    // the string below. A page of zero bytes sets an empty text and answers FALSE.
    if (!(m_hResourceFile && findResourceBytes(m_hResourceFile, MAKEINTRESOURCE(id), RT_HTML, &data, &bytes)) &&
        !findResourceBytes(m_hToolkit, MAKEINTRESOURCE(id), RT_HTML, &data, &bytes))
        return FALSE;
    *text = CString(reinterpret_cast<const char*>(data), static_cast<int>(bytes));
    return bytes > 0 ? TRUE : FALSE;
}

HICON CSTKResourceManager::LoadIcon(UINT id, int width, int height) {
    return LoadIcon(MAKEINTRESOURCE(id), width, height);
}

HICON CSTKResourceManager::LoadIcon(const char* name, int width, int height) {
    // If the module's icon cannot be loaded, control falls through to the toolkit's icon.
    if (moduleHas(name, RT_GROUP_ICON))
        if (HANDLE icon = LoadImage(m_hResourceFile, name, IMAGE_ICON, width, height, LR_DEFAULTCOLOR))
            return static_cast<HICON>(icon);
    if (resourceModuleFor(m_hToolkit, name, RT_GROUP_ICON))
        return CreateIconFromResource(m_hToolkit, name, width, height);
    return nullptr;
}

// Works in two steps: the group resource is a directory of images in several sizes, from which the
// best fit for width and height is chosen by id, and that id then names the RT_ICON resource
// holding the image.
HICON CSTKResourceManager::CreateIconFromResource(HINSTANCE module, const char* name, int width, int height) {
    const BYTE* group = nullptr;
    DWORD groupSize = 0;
    if (!findResourceBytes(module, name, RT_GROUP_ICON, &group, &groupSize))
        return nullptr;
    const int iconId = LookupIconIdFromDirectoryEx(group, groupSize, TRUE, width, height, LR_DEFAULTCOLOR);
    const BYTE* icon = nullptr;
    DWORD iconSize = 0;
    if (!iconId ||
        !findResourceBytes(module, MAKEINTRESOURCE(static_cast<unsigned>(iconId)), RT_ICON, &icon, &iconSize))
        return nullptr;
    return CreateIconFromResourceEx(icon, iconSize, TRUE, 0x30000, width, height, LR_DEFAULTCOLOR);
}

namespace {

// Carries the result through the enumeration callbacks; found starts at 1033, which also means
// that no other language has turned up yet.
struct LanguageSearch {
    HINSTANCE module;
    WORD found;
};

// Returns FALSE to stop at the first hit. 1033 is skipped, so a resource present in both 1033 and
// 1031 reports 1031; among several other languages the table order decides.
BOOL findLanguageOfName(HINSTANCE module, const char* type, char* name, LONG_PTR param) {
    auto* search = reinterpret_cast<LanguageSearch*>(param);
    std::size_t count = 0;
    const STKLanguageRecord* records = STKLanguageRecords(&count);
    for (std::size_t i = 0; i < count; ++i) {
        if (records[i].wLanguage != 1033 && FindResourceEx(module, type, name, records[i].wLanguage)) {
            search->found = records[i].wLanguage;
            return FALSE;
        }
    }
    return TRUE;
}

BOOL findLanguageOfType(HINSTANCE module, char* type, LONG_PTR param) {
    EnumResourceNames(module, type, &findLanguageOfName, param);
    // Judges by the result rather than by what EnumResourceNames returns, and goes on to the next
    // type only while nothing has been found.
    return reinterpret_cast<LanguageSearch*>(param)->found == 1033 ? TRUE : FALSE;
}

}  // namespace

void CSTKResourceManager::UpdateResourcesLangID() {
    // Without a module the 0 matches no record, so the 1033 record is chosen.
    WORD language = 0;
    if (m_hResourceFile) {
        LanguageSearch search{m_hResourceFile, 1033};
        EnumResourceTypes(m_hResourceFile, &findLanguageOfType, reinterpret_cast<LONG_PTR>(&search));
        language = search.found;
    }
    m_pLanguageInfo = &STKLanguageRecordOf(language);
}

BOOL CSTKResourceManager::GetMenuString(HMENU menu, UINT item, CString* text, UINT flags) {
    if (!text)
        return FALSE;
    // The first call only measures. The length excludes the terminator, hence the extra byte in
    // the buffer; an item with empty text is answered like a missing one, with FALSE and an empty
    // string.
    const int length = ::win::GetMenuString(menu, item, nullptr, 0, flags);
    if (length <= 0) {
        text->Empty();
        return FALSE;
    }
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    ::win::GetMenuString(menu, item, buffer.data(), length + 1, flags);
    *text = buffer.data();
    return TRUE;
}

int CSTKResourceManager::ShowMessageBox(UINT id, UINT type) { return AfxMessageBox(LoadString(id), type); }

// A null pointer converts like an empty string.
CSTKMultiByteToWide::CSTKMultiByteToWide(const char* text) : m_text(Utf16FromUtf8(text ? text : "")) {}

CSTKWideToMultiByte::CSTKWideToMultiByte(const char16_t* text) {
    if (text) {
        // Counts 16-bit units, not characters: a character outside the basic plane takes two. A
        // null pointer leaves the result empty.
        std::size_t n = 0;
        while (text[n])
            ++n;
        m_text = Utf8FromUtf16(text, n);
    }
}

}  // namespace VNT
