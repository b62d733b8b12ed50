/*
 * Builds the browser's window and carries a choice through its panes. Creating the browser makes
 * two nested splitters, then gives the class list its pointers to the member list and the
 * declaration page. A selection in the class list refills the member list and redraws the page;
 * one in the member list redraws the page alone. Tree items point into their list's entry vector,
 * so showEntries removes the items before it replaces the vector. The page takes scripts only
 * after its document has loaded. Open browsers are kept in one shared list, which decides the
 * current one.
 */
#include "studio/panes/ObjectBrowser.h"

#include "studio/frame/AuthoringSettings.h"
#include "studio/frame/AuxiliaryWindows.h"
#include "studio/frame/CMainFrame.h"
#include "core/StandardOut.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/EnumDescriptor.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/ImageResources.h"
#include "platform/res/Resources.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "studio/panes/ReflectionMetadata.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace VNT {

// The splitters and the document template create their views through the runtime class, which
// DYNCREATE supports. CReflectionTreeView has a pure virtual onChosen and cannot be instantiated,
// so it gets DYNAMIC only.
IMPLEMENT_DYNCREATE(CDeclarationView, CView)
IMPLEMENT_DYNAMIC(CReflectionTreeView, CSTTreeView)
IMPLEMENT_DYNCREATE(CMemberTreeView, CReflectionTreeView)
IMPLEMENT_DYNCREATE(CClassTreeView, CReflectionTreeView)
IMPLEMENT_DYNCREATE(CObjectBrowser, CView)

namespace {

constexpr unsigned kObjectBrowserTemplateResource = 138;
constexpr const char kObjectBrowserTitle[] = "Object Browser";

// Serialises the filling of the browser's lists.
std::recursive_mutex& objectBrowserMutex() {
    // Recursive because the callers nest: showMembers, showEnumItems and the class list's
    // OnInitialUpdate lock it and then call showEntries, which locks it again on the same thread.
    static std::recursive_mutex mutex;
    return mutex;
}

std::vector<CObjectBrowser*>& liveBrowsers() {
    // In order of creation: WM_CREATE appends and WM_DESTROY erases, so the last element is the
    // newest window still open.
    static std::vector<CObjectBrowser*> browsers;
    return browsers;
}

const Reflection::Metadata::Reflection* browserMetadata() { return ReflectionMetadata::singleton().get(); }

}  // namespace

ObjectBrowserSwitches objectBrowserSwitches() {
    ObjectBrowserSwitches switches;
    // Without a settings object the struct's defaults stand: deprecated entries hidden,
    // preliminary ones shown.
    if (const AuthoringSettings* authoring = AuthoringSettings::singleton()) {
        switches.showDeprecated = authoring->showDeprecated;
        switches.showPreliminary = authoring->showPreliminary;
    }
    return switches;
}

// The declaration page.

CDeclarationView::CDeclarationView() = default;

CDeclarationView::~CDeclarationView() = default;

win::LRESULT CDeclarationView::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == win::WM_CREATE) {
        // The base class handles creation first, then the web view is made inside m_hWnd.
        // Returning -1 from WM_CREATE makes Windows destroy the window, so a pane without its web
        // view is not created.
        if (CView::WindowProc(message, wParam, lParam) == -1)
            return -1;
        web::WebViewEvents events;
        events.documentComplete = [this](const std::string& url) { onDocumentComplete(url); };
        return island_.create(m_hWnd, std::move(events)) ? 0 : -1;
    }
    // From here ShowDescriptor returns early, so a late selection change runs no script in a page
    // that is going away.
    if (message == win::WM_DESTROY)
        complete_ = false;
    if (island_.handle(message, lParam))
        return 1;
    return CView::WindowProc(message, wParam, lParam);
}

void CDeclarationView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // The page is loaded once; later updates only change its elements.
    web::WebView* view = island_.view();
    if (view && !complete_ && view->uri().empty())
        view->navigate(web::resourcePageUrl(kTemplate));
}

void CDeclarationView::onDocumentComplete(const std::string& url) {
    if (url != web::resourcePageUrl(kTemplate))
        return;
    // Set first, because ShowDescriptor does nothing while the flag is false. The null entry then
    // puts the page in its nothing-chosen state, with the owner, summary and warning elements
    // hidden.
    complete_ = true;
    ShowDescriptor(nullptr);
}

void CDeclarationView::ShowDescriptor(const ObjectBrowserEntry* entry) {
    if (!complete_ || !island_.view())
        return;
    island_.view()->evaluate(objectBrowserFillScript(objectBrowserDeclaration(entry, browserMetadata())), nullptr);
}

// The lists.

win::LRESULT CReflectionTreeView::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == win::WM_CREATE) {
        const win::LRESULT created = CSTTreeView::WindowProc(message, wParam, lParam);
        if (created != -1)
            makeImages();
        return created;
    }
    return CSTTreeView::WindowProc(message, wParam, lParam);
}

void CReflectionTreeView::makeImages() {
    if (!images_.Create(16, 16, win::ILC_COLOR24 | win::ILC_MASK, 0, 1))
        return;
    // The bitmap's top-left pixel is its transparent colour.
    if (const win::HBITMAP bitmap =
            win::LoadBitmap(win::applicationResourceModule(), win::MAKEINTRESOURCE(kIconBitmap))) {
        // Magenta stays the transparent colour only when no memory DC can be made to read the
        // pixel.
        win::COLORREF transparent = win::RGB(255, 0, 255);
        if (const win::HDC dc = win::CreateCompatibleDC(nullptr)) {
            const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
            transparent = win::GetPixel(dc, 0, 0);
            win::SelectObject(dc, old);
            win::DeleteDC(dc);
        }
        // Cuts the strip into images 16 pixels wide, and an entry's icon number is the index: icon
        // 3 is the part from x = 48 to 63. The pixels are copied, so the bitmap can be deleted
        // straight after.
        win::ImageList_AddMasked(images_.m_hImageList, bitmap, transparent);
        win::DeleteObject(bitmap);
    }
    // The tree control does not own this image list; images_ has to live as long as the tree uses
    // it.
    GetTreeCtrl().SetImageList(&images_, static_cast<int>(win::TVSIL_NORMAL));
}

// Each item's lParam is the address of an element of entries_, so nothing may add to, remove from
// or reorder that vector while the items exist.
void CReflectionTreeView::showEntries(std::vector<ObjectBrowserEntry> entries) {
    std::lock_guard<std::recursive_mutex> lock(objectBrowserMutex());
    win::CTreeCtrl& tree = GetTreeCtrl();
    // The items go before the entries they point at.
    tree.DeleteAllItems();
    // Until this move entryOf can still resolve the old items, should their deletion send a
    // selection change.
    entries_ = std::move(entries);
    win::LOGFONT treeFont{};
    // WM_GETFONT returns null when the control uses the system font; the stock GUI font is then
    // the base. If the font cannot be read, haveFont is false and the items go in without
    // strikeout or italics.
    win::HGDIOBJ font = reinterpret_cast<win::HGDIOBJ>(win::SendMessage(m_hWnd, win::WM_GETFONT, 0, 0));
    if (!font)
        font = win::GetStockObject(win::DEFAULT_GUI_FONT);
    const bool haveFont = font && win::GetObject(font, sizeof treeFont, &treeFont) == sizeof treeFont;
    for (ObjectBrowserEntry& entry : entries_) {
        win::TVINSERTSTRUCT insert;
        insert.hParent = win::TVI_ROOT;
        insert.hInsertAfter = win::TVI_LAST;
        insert.item.mask = win::TVIF_TEXT | win::TVIF_IMAGE | win::TVIF_SELECTEDIMAGE | win::TVIF_PARAM;
        insert.item.pszText = entry.label.data();
        insert.item.iImage = entry.icon;
        insert.item.iSelectedImage = entry.icon;
        insert.item.lParam = reinterpret_cast<win::LPARAM>(&entry);
        const win::HTREEITEM item = tree.InsertItem(&insert);
        if (!item || !haveFont || !(entry.struckOut || entry.italic))
            continue;
        // Each font starts from the tree's.
        win::LOGFONT itemFont = treeFont;
        itemFont.lfStrikeOut = entry.struckOut ? 1 : 0;
        itemFont.lfItalic = entry.italic ? 1 : 0;
        SetItemLogFont(item, itemFont);
    }
}

// Returns null for a null item or a pointer outside the current vector. With three entries, the
// addresses of elements 0 to 2 pass and data() + 3 is rejected.
const ObjectBrowserEntry* CReflectionTreeView::entryOf(win::HTREEITEM item) {
    if (!item || entries_.empty())
        return nullptr;
    const auto* entry = reinterpret_cast<const ObjectBrowserEntry*>(GetTreeCtrl().GetItemData(item));
    // Only an entry this list holds now.
    if (entry < entries_.data() || entry >= entries_.data() + entries_.size())
        return nullptr;
    return entry;
}

win::BOOL CReflectionTreeView::OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                             win::LRESULT* result) {
    // The control sends its notifications to its parent, and MFC reflects them back here. A
    // cleared selection has a null item, which reaches onChosen as a null entry. The message still
    // goes on to the base class, which supplies the return value.
    if (message == win::WM_NOTIFY) {
        const auto* header = reinterpret_cast<const win::NMHDR*>(lParam);
        if (header && header->code == win::TVN_SELCHANGED) {
            const auto* change = reinterpret_cast<const win::NMTREEVIEW*>(lParam);
            onChosen(entryOf(change->itemNew.hItem));
        }
    }
    return CSTTreeView::OnChildNotify(message, wParam, lParam, result);
}

std::vector<std::string> CReflectionTreeView::describe() {
    std::vector<std::string> lines;
    win::CTreeCtrl& tree = GetTreeCtrl();
    const win::HTREEITEM selected = tree.GetSelectedItem();
    for (win::HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
        const ObjectBrowserEntry* entry = entryOf(item);
        win::RECT r{}, client{};
        win::GetClientRect(m_hWnd, &client);
        // Shown: inside the tree's client area, not scrolled away.
        const bool shown =
            tree.GetItemRect(item, &r, win::TRUE) != win::FALSE && r.top >= 0 && r.bottom <= client.bottom;
        win::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        win::ClientToScreen(m_hWnd, &corners[0]);
        win::ClientToScreen(m_hWnd, &corners[1]);
        // The label is joined on as a std::string, so its length does not count against this
        // buffer. An item without an entry reports image=-1 and no font changes.
        char tail[260];
        std::snprintf(
            tail, sizeof tail,
            "\" image=%d struck=%d italic=%d selected=%d visible=%d rect=%ld,%ld,%ld,%ld item=%#llx window=%#llx",
            entry ? entry->icon : -1, entry && entry->struckOut ? 1 : 0, entry && entry->italic ? 1 : 0,
            item == selected ? 1 : 0, shown ? 1 : 0, static_cast<long>(corners[0].x), static_cast<long>(corners[0].y),
            static_cast<long>(corners[1].x), static_cast<long>(corners[1].y),
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(item)),
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(m_hWnd)));
        lines.push_back("item \"" + std::string(tree.GetItemText(item)) + tail);
    }
    return lines;
}

void CMemberTreeView::showMembers(const Reflection::ClassDescriptor& owner) {
    std::lock_guard<std::recursive_mutex> lock(objectBrowserMutex());
    // Kept in step with the list: showEnumItems sets it to null, since enum items belong to no
    // class.
    owner_ = &owner;
    showEntries(objectBrowserMembers(owner, browserMetadata(), objectBrowserSwitches()));
}

void CMemberTreeView::showEnumItems(const Reflection::EnumDescriptor& descriptor) {
    std::lock_guard<std::recursive_mutex> lock(objectBrowserMutex());
    owner_ = nullptr;
    showEntries(objectBrowserEnumItems(descriptor));
}

void CMemberTreeView::onChosen(const ObjectBrowserEntry* entry) {
    if (declaration_)
        declaration_->ShowDescriptor(entry);
}

void CClassTreeView::OnInitialUpdate() {
    CReflectionTreeView::OnInitialUpdate();
    // Filled once: a reopened browser shows changed switches.
    if (!entries().empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(objectBrowserMutex());
    showEntries(objectBrowserClasses(browserMetadata(), objectBrowserSwitches()));
}

// The entry's kind tells which descriptor type the untyped pointer holds, and the casts rely on
// it. The member list is refilled before the page is drawn: clearing its tree may send a selection
// change that blanks the page, and the last call then shows the chosen class or enum. A null entry
// leaves the member list as it is and only clears the page.
void CClassTreeView::onChosen(const ObjectBrowserEntry* entry) {
    if (entry && members_) {
        if (entry->kind == ObjectBrowserEntry::Class)
            members_->showMembers(*static_cast<const Reflection::ClassDescriptor*>(entry->descriptor));
        else if (entry->kind == ObjectBrowserEntry::Enum)
            members_->showEnumItems(*static_cast<const Reflection::EnumDescriptor*>(entry->descriptor));
    }
    if (declaration_)
        declaration_->ShowDescriptor(entry);
}

// The browser.

win::LRESULT CObjectBrowser::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_CREATE:
        // The browser joins the live list only once its three panes exist, so currentObjectBrowser
        // does not return a half-built one.
        if (CView::WindowProc(message, wParam, lParam) == -1 || !createPanes())
            return -1;
        liveBrowsers().push_back(this);
        return 0;
    case win::WM_SIZE:
        // A minimised window reports a size of zero, which would squeeze the member row to its
        // 50-pixel floor; skipping the message keeps the row's height.
        if (wParam != win::SIZE_MINIMIZED)
            resize(win::LOWORD(lParam), win::HIWORD(lParam));
        return 0;
    case win::WM_ERASEBKGND: return 1;
    // Windows sends WM_DESTROY to a parent before its children, so the panes still exist and can
    // be disconnected here. For a browser that failed in WM_CREATE and did not join the live list,
    // the erase changes nothing.
    case win::WM_DESTROY: {
        // The panes go with their windows: no list reaches another after this.
        if (classes_)
            classes_->setPanes(nullptr, nullptr);
        if (members_)
            members_->setDeclarationView(nullptr);
        classes_ = nullptr;
        members_ = nullptr;
        declaration_ = nullptr;
        auto& live = liveBrowsers();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        break;
    }
    default: break;
    }
    return CView::WindowProc(message, wParam, lParam);
}

// Works from the outside in, since each splitter is the parent of what it holds. A failure at any
// step makes WM_CREATE return -1. The panes get their pointers to one another last, so a selection
// change during creation reaches no other pane.
bool CObjectBrowser::createPanes() {
    if (!outer_.CreateStatic(this, 1, 2, win::WS_CHILD | win::WS_VISIBLE, win::AFX_IDW_PANE_FIRST))
        return false;
    outer_.SetSplitterStyle(CSTSplitterWnd::kFlatBorder);
    if (!outer_.CreateView(0, 0, RUNTIME_CLASS(CClassTreeView), win::SIZE{200, 600}, nullptr))
        return false;
    // The inner splitter takes the child id of the outer one's row 0, column 1, which is how the
    // outer splitter finds it as that pane.
    if (!inner_.CreateStatic(&outer_, 2, 1, win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER,
                             static_cast<win::UINT>(outer_.IdFromRowCol(0, 1))))
        return false;
    if (!inner_.CreateView(0, 0, RUNTIME_CLASS(CMemberTreeView), win::SIZE{300, 200}, nullptr) ||
        !inner_.CreateView(1, 0, RUNTIME_CLASS(CDeclarationView), win::SIZE{100, 190}, nullptr))
        return false;
    classes_ = dynamic_cast<CClassTreeView*>(outer_.GetPane(0, 0));
    members_ = dynamic_cast<CMemberTreeView*>(inner_.GetPane(0, 0));
    declaration_ = dynamic_cast<CDeclarationView*>(inner_.GetPane(1, 0));
    if (!classes_ || !members_ || !declaration_)
        return false;
    classes_->setPanes(members_, declaration_);
    members_->setDeclarationView(declaration_);
    return true;
}

// Fits the outer splitter to the client area and passes the change in height to the member list.
// The handle checks cover a WM_SIZE that arrives before the splitters exist.
void CObjectBrowser::resize(int cx, int cy) {
    if (!outer_.GetSafeHwnd())
        return;
    win::RECT old{};
    win::GetClientRect(outer_.GetSafeHwnd(), &old);
    // Taken before MoveWindow, because afterwards the splitter already has its new height and the
    // difference would be lost.
    const int oldHeight = old.bottom - old.top;
    outer_.MoveWindow(0, 0, cx, cy);
    if (!inner_.GetSafeHwnd())
        return;
    int current = 0, minimum = 0;
    inner_.GetRowInfo(0, current, minimum);
    inner_.SetRowInfo(0, objectBrowserMemberRowHeight(current, oldHeight, cy), 0);
    inner_.RecalcLayout();
}

// The document type and the command.

win::CMultiDocTemplate* objectBrowserTemplate() {
    using win::CMDIChildWnd;
    // One template per application object, which owns it once added.
    static win::CMultiDocTemplate* made = nullptr;
    static win::CWinApp* owner = nullptr;
    win::CWinApp* app = win::AfxGetApp();
    // A different application object gets a template of its own, as the earlier one belongs to the
    // earlier application. Without an application object the template is made but not added
    // anywhere.
    if (!made || owner != app) {
        made = new win::CMultiDocTemplate(kObjectBrowserTemplateResource, RUNTIME_CLASS(CNullDoc),
                                          RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CObjectBrowser));
        owner = app;
        if (app)
            app->AddDocTemplate(made);
    }
    return made;
}

CObjectBrowser* openObjectBrowser() {
    // A null path makes a new, empty document with its own window, so each call opens another
    // browser.
    win::CDocument* document = objectBrowserTemplate()->OpenDocumentFile(nullptr);
    if (!document) {
        StandardOut::singleton()->print(MessageType::Error, "The object browser could not be opened");
        return nullptr;
    }
    // Every browser window has the same title.
    document->SetTitle(kObjectBrowserTitle);
    win::POSITION position = document->GetFirstViewPosition();
    return position ? dynamic_cast<CObjectBrowser*>(document->GetNextView(position)) : nullptr;
}

// Newest means last created, not last activated: with A, B and C opened in that order, closing C
// makes B current.
CObjectBrowser* currentObjectBrowser() {
    const auto& live = liveBrowsers();
    return live.empty() ? nullptr : live.back();
}

// Writes *error only on failure and *lines only on success. An unknown list name leaves the
// pointer null and ends in the second error.
bool describeObjectBrowserList(const std::string& which, std::vector<std::string>* lines, std::string* error) {
    CObjectBrowser* browser = currentObjectBrowser();
    if (!browser) {
        *error = "no object browser is open";
        return false;
    }
    CReflectionTreeView* list = nullptr;
    if (which == "classes")
        list = browser->classList();
    else if (which == "members")
        list = browser->memberList();
    if (!list) {
        *error = "the object browser's lists are \"classes\" and \"members\"";
        return false;
    }
    *lines = list->describe();
    return true;
}

void registerObjectBrowser() {
    CMainFrame::objectBrowserHook() = [](CMainFrame&) { openObjectBrowser(); };
}

}  // namespace VNT
