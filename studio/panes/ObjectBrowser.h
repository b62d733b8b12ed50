// The object browser window: on the left the browsable classes and enums,
// top right the members of the chosen class or the items of the chosen
// enum, bottom right the declaration page of the chosen entry. Two static
// splitters hold the three panes; the lists come from ObjectBrowserModel,
// filtered by the reflection metadata and the "Authoring" switches read
// each time a list is filled. The class list is filled once, when the
// window is first updated; a changed switch shows in the member list the
// next time a class is chosen and in the class list when the browser is
// opened again.
//
// The browser is the view of its own document type (template 138, a
// CNullDoc), opened by Object Browser (32990) as a document window titled
// "Object Browser".
#pragma once

#include "studio/panes/ObjectBrowserModel.h"
#include "studio/panes/WebIsland.h"

#include "platform/mfc/window/CImageList.h"
#include "platform/mfc/window/CView.h"
#include "platform/web/WebView.h"
#include "toolkit/controls/splitter/SplitterWnd.h"
#include "toolkit/controls/tree/TreeCtrl.h"

#include <memory>
#include <string>
#include <vector>

namespace win {
class CMultiDocTemplate;
}

namespace VNT {

// The lower right pane: the declaration page (HTML resource 210) whose
// elements are filled by script once the page has loaded; a choice made
// before that changes nothing on the page.
class CDeclarationView : public win::CView {
    DECLARE_DYNCREATE(CDeclarationView)
public:
    static constexpr int kTemplate = 210;

    CDeclarationView();
    ~CDeclarationView() override;

    void OnInitialUpdate() override;
    // The entry's declaration, owner, summary and warnings; null shows
    // nothing.
    void ShowDescriptor(const ObjectBrowserEntry* entry);

    bool documentComplete() const { return complete_; }
    web::WebView* webView() const { return island_.view(); }

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    void onDocumentComplete(const std::string& url);

    WebIsland island_;
    bool complete_ = false;
};

// A list of reflection entries: one root item per entry, in the model's
// order, with the entry's icon (resource bitmap 196) and font. Each item's
// parameter is its entry, which holds the descriptor it stands for.
class CReflectionTreeView : public CSTTreeView {
    DECLARE_DYNAMIC(CReflectionTreeView)
public:
    static constexpr int kIconBitmap = 196;

    // Replaces the items with the entries'.
    void showEntries(std::vector<ObjectBrowserEntry> entries);
    const std::vector<ObjectBrowserEntry>& entries() const { return entries_; }
    const ObjectBrowserEntry* entryOf(win::HTREEITEM item);
    // One line per item: its text, icon, font, selection, rectangle on the
    // screen and handle, and the tree's window (for the diagnostics).
    std::vector<std::string> describe();

    win::BOOL OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    virtual void onChosen(const ObjectBrowserEntry* entry) = 0;

private:
    void makeImages();

    std::vector<ObjectBrowserEntry> entries_;
    win::CImageList images_;
};

// The member list: the chosen class's members or the chosen enum's items;
// choosing one shows it on the declaration page.
class CMemberTreeView : public CReflectionTreeView {
    DECLARE_DYNCREATE(CMemberTreeView)
public:
    void setDeclarationView(CDeclarationView* view) { declaration_ = view; }
    void showMembers(const Reflection::ClassDescriptor& owner);
    void showEnumItems(const Reflection::EnumDescriptor& descriptor);
    const Reflection::ClassDescriptor* owner() const { return owner_; }

protected:
    void onChosen(const ObjectBrowserEntry* entry) override;

private:
    CDeclarationView* declaration_ = nullptr;
    // The class whose members are listed (inherited ones included: the
    // class descriptors' member lists hold them).
    const Reflection::ClassDescriptor* owner_ = nullptr;
};

// The class list: filled at the initial update; choosing a class lists its
// members, an enum its items, and either shows on the declaration page.
class CClassTreeView : public CReflectionTreeView {
    DECLARE_DYNCREATE(CClassTreeView)
public:
    void setPanes(CMemberTreeView* members, CDeclarationView* declaration) {
        members_ = members;
        declaration_ = declaration;
    }
    void OnInitialUpdate() override;

protected:
    void onChosen(const ObjectBrowserEntry* entry) override;

private:
    CMemberTreeView* members_ = nullptr;
    CDeclarationView* declaration_ = nullptr;
};

class CObjectBrowser : public win::CView {
    DECLARE_DYNCREATE(CObjectBrowser)
public:
    // The declaration page keeps this much room when the window grows or
    // shrinks.
    static constexpr int kDeclarationRoom = 150;

    CClassTreeView* classList() const { return classes_; }
    CMemberTreeView* memberList() const { return members_; }
    CDeclarationView* declarationView() const { return declaration_; }
    CSTSplitterWnd& outerSplitter() { return outer_; }
    CSTSplitterWnd& innerSplitter() { return inner_; }

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    bool createPanes();
    void resize(int cx, int cy);

    CSTSplitterWnd outer_;
    CSTSplitterWnd inner_;
    CClassTreeView* classes_ = nullptr;
    CMemberTreeView* members_ = nullptr;
    CDeclarationView* declaration_ = nullptr;
};

// The switches of the "Authoring" settings item as they are now.
ObjectBrowserSwitches objectBrowserSwitches();

// The object browser's document type (template 138), added to the
// application's document manager on first use.
win::CMultiDocTemplate* objectBrowserTemplate();
// A new object browser window; null when it cannot be made.
CObjectBrowser* openObjectBrowser();
// The newest object browser window open (null when none is).
CObjectBrowser* currentObjectBrowser();

// `vntui tree classes|members`: the lists of the current object browser.
bool describeObjectBrowserList(const std::string& which, std::vector<std::string>* lines, std::string* error);

// Object Browser (32990) opens a new browser.
void registerObjectBrowser();

}  // namespace VNT
