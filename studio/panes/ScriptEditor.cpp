/*
 * Binds a text editor window to one script and keeps the two in step. openScriptEditorWindow puts
 * the script on a document and sends update hint 1, at which the view attaches through setScript
 * and posts itself a reload. Text goes into the script through commitText when the focus is lost,
 * before a save and when a run starts; it comes back through reloadText when the Source changes.
 * The members updating and committed keep the two directions from overwriting each other. Script
 * text is read and written under the lock of the data model, which the editor holds only weakly.
 */
#include "studio/panes/ScriptEditor.h"

#include "studio/frame/DocumentRunControl.h"
#include "studio/panes/ScriptEditorReset.h"

#include "studio/frame/CVantorDoc.h"
#include "studio/frame/DocTemplates.h"
#include "platform/mfc/window/CDocManager.h"
#include "platform/mfc/window/CDocTemplate.h"
#include "core/ServiceProvider.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/StandardOut.h"
#include "platform/editor/CodeEditWindow.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "script/Script.h"
#include "studio/panes/StudioHooks.h"
#include "world/model/DataModel.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>

namespace VNT {

using win::FALSE;
using win::TRUE;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WPARAM;

namespace {

constexpr win::UINT kFileSave = 57603;
constexpr win::UINT kFileSaveAs = 57604;
constexpr win::UINT kPublishPlace = 32950;
constexpr win::UINT kLineNumbers = 32994;
constexpr win::UINT kBookmarkMargin = 32995;
constexpr win::UINT kFoldMargin = 32996;
constexpr win::UINT kAddMarker = 32997;
constexpr win::UINT kDeleteMarker = 32998;
constexpr win::UINT kNextMarker = 32999;
constexpr win::UINT kPreviousMarker = 33000;
constexpr win::UINT kBeepHand = 0x10;

const char* const kLuaKeywords =
    "and break do else elseif end false for function if in local nil not or repeat return then true until while";

// Raised in OnCreate and lowered in OnDestroy, so it counts windows and not view objects.
int g_scriptEditors = 0;

// Packs red into the lowest byte, then green, then blue: (0, 128, 128) gives 0x808000.
win::COLORREF scriptEditorColor(int r, int g, int b) { return static_cast<win::COLORREF>(r | (g << 8) | (b << 16)); }

// The data model at the root of the instance's tree, or null.
std::shared_ptr<DataModel> scriptEditorModelOf(Instance* instance) {
    // Climbs to the topmost ancestor. A script that has left its game ends at a root that is no
    // DataModel, and the result is null.
    Instance* root = instance;
    while (root && root->getParent())
        root = root->getParent();
    auto* dataModel = dynamic_cast<DataModel*>(root);
    if (!dataModel)
        return nullptr;
    return std::static_pointer_cast<DataModel>(dataModel->shared_from_this());
}

}  // namespace

IMPLEMENT_DYNCREATE(CScriptDoc, CDocument)

BEGIN_MESSAGE_MAP(CScriptDoc, CDocument)
    ON_UPDATE_COMMAND_UI(kPublishPlace, OnUpdateDisable)
END_MESSAGE_MAP()

CScriptDoc::~CScriptDoc() { script.reset(); }

// The publish command is greyed out for a script document; it is also absent from the list in
// OnCmdMsg, so it does not reach the place.
void CScriptDoc::OnUpdateDisable(win::CCmdUI* ui) { ui->Enable(FALSE); }

win::BOOL CScriptDoc::OnCmdMsg(UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) {
    // The document's own handlers and its template come first; only what they leave unhandled is
    // considered for the place.
    if (CDocument::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    static const UINT placeCommands[] = {kFileSave, kFileSaveAs, 32966, 32967, 32968, 33009, 33016};
    if (std::find(std::begin(placeCommands), std::end(placeCommands), id) == std::end(placeCommands) || !script)
        return FALSE;
    // The place is looked up anew for each command, so nothing here has to be kept up to date when
    // a place document closes.
    CVantorDoc* place = placeDocumentOf(scriptEditorModelOf(script.get()));
    if (!place)
        return FALSE;
    // The place is saved with what the editor shows, typed a moment ago.
    // Only a command that runs commits: the toolbar's idle update asks the
    // same route whether a handler exists (handlerInfo set), and a commit
    // there would write the script in the middle of the typing.
    if ((id == kFileSave || id == kFileSaveAs) && code == win::CN_COMMAND && !handlerInfo)
        commitEditors();
    return place->OnCmdMsg(id, code, extra, handlerInfo);
}

// Views of other types are passed over. commitText does nothing for an editor without changes, so
// calling this before every save costs no extra write.
void CScriptDoc::commitEditors() {
    win::POSITION position = GetFirstViewPosition();
    while (position)
        if (auto* editor = dynamic_cast<CScriptEditor*>(GetNextView(position)))
            editor->commitText();
}

// Walks the documents of each template and matches on the identity of the data model. A null model
// is refused first, as it would otherwise match a place document that has no model.
CVantorDoc* placeDocumentOf(const std::shared_ptr<DataModel>& dataModel) {
    win::CWinApp* app = win::AfxGetApp();
    if (!dataModel || !app || !app->m_pDocManager)
        return nullptr;
    win::POSITION t = app->m_pDocManager->GetFirstDocTemplatePosition();
    while (t) {
        win::CDocTemplate* docTemplate = app->m_pDocManager->GetNextDocTemplate(t);
        win::POSITION d = docTemplate->GetFirstDocPosition();
        while (d)
            if (auto* place = dynamic_cast<CVantorDoc*>(docTemplate->GetNextDoc(d)))
                if (place->GetDataModel() == dataModel)
                    return place;
    }
    return nullptr;
}

IMPLEMENT_DYNCREATE(CScriptEditor, CCodeEditView)

BEGIN_MESSAGE_MAP(CScriptEditor, CCodeEditView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(kScriptEditorReload, OnReload)
    ON_COMMAND(kLineNumbers, OnToggleLineNumbers)
    ON_COMMAND(kBookmarkMargin, OnToggleBookmarkMargin)
    ON_COMMAND(kFoldMargin, OnToggleFoldMargin)
    ON_COMMAND(kAddMarker, OnAddMarker)
    ON_COMMAND(kDeleteMarker, OnDeleteMarker)
    ON_COMMAND(kNextMarker, OnNextMarker)
    ON_COMMAND(kPreviousMarker, OnPreviousMarker)
    ON_UPDATE_COMMAND_UI(kLineNumbers, OnUpdateLineNumbers)
    ON_UPDATE_COMMAND_UI(kBookmarkMargin, OnUpdateBookmarkMargin)
    ON_UPDATE_COMMAND_UI(kFoldMargin, OnUpdateFoldMargin)
    ON_UPDATE_COMMAND_UI(kAddMarker, OnUpdateAddMarker)
    ON_UPDATE_COMMAND_UI(kDeleteMarker, OnUpdateDeleteMarker)
    ON_UPDATE_COMMAND_UI(kNextMarker, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(kPreviousMarker, OnUpdateAlways)
END_MESSAGE_MAP()

CScriptEditor::CScriptEditor() = default;

// Removes the listeners before the object goes; the script and the run service would otherwise
// keep pointers to a dead editor.
CScriptEditor::~CScriptEditor() { setScript(nullptr); }

int CScriptEditor::liveCount() { return g_scriptEditors; }

int CScriptEditor::OnCreate(win::LPCREATESTRUCT cs) {
    // The editor's window class is part of the program: registering it is
    // the step that cannot fail here.
    win::RegisterCodeEditClass();
    if (CCodeEditView::OnCreate(cs) == -1)
        return -1;
    // Counted only once the base has succeeded. The counted flag lets OnDestroy lower the total
    // just for a window that raised it.
    ++g_scriptEditors;
    counted = true;
    return 0;
}

void CScriptEditor::OnDestroy() {
    if (counted) {
        --g_scriptEditors;
        counted = false;
    }
    CCodeEditView::OnDestroy();
}

void CScriptEditor::OnInitialUpdate() {
    CCodeEditView::OnInitialUpdate();
    // updateTitle and the close in onEvent both go through this frame, so it is stored before a
    // script is attached.
    frame = GetParentFrame();
    if (!frame)
        throw std::invalid_argument("The script editor has no frame");
    configure();
}

void CScriptEditor::configure() {
    CodeEdit::CCodeEditCtrl& c = control;
    c.SetLexer(win::CE_LEXER_LUA);
    c.SetKeyWords(0, kLuaKeywords);
    const win::COLORREF black = scriptEditorColor(0, 0, 0);
    const win::COLORREF white = scriptEditorColor(255, 255, 255);
    c.StyleSetFore(win::CE_STYLE_DEFAULT, black);
    c.StyleSetBack(win::CE_STYLE_DEFAULT, white);
    c.StyleSetSize(win::CE_STYLE_DEFAULT, 9);
    c.StyleSetFont(win::CE_STYLE_DEFAULT, "Verdana");
    // Copies the default style into all the others. It has to follow the default settings above
    // and precede the individual styles below, which it would wipe out.
    c.StyleClearAll();
    const auto style = [&](int number, win::COLORREF fore) {
        c.StyleSetFore(number, fore);
        c.StyleSetBack(number, white);
    };
    style(0, black);
    for (int comment : {1, 2, 3})
        style(comment, scriptEditorColor(0, 128, 0));
    style(4, scriptEditorColor(0, 128, 128));
    style(5, scriptEditorColor(0, 0, 128));
    c.StyleSetBold(5, TRUE);
    // The seven styles from 13 to 19 share the dark blue of style 5, but not its bold face.
    for (int keywords = 13; keywords <= 19; ++keywords)
        style(keywords, scriptEditorColor(0, 0, 128));
    style(6, scriptEditorColor(128, 0, 128));
    style(11, black);
    style(9, scriptEditorColor(128, 0, 0));
    style(10, scriptEditorColor(128, 128, 0));
    // Margin 2 shows the fold symbols: the mask lets only folder markers appear in it, and making
    // it sensitive lets it take mouse clicks.
    c.SetMarginWidthN(2, 16);
    c.SetMarginSensitiveN(2, TRUE);
    c.SetMarginTypeN(2, win::CE_MARGIN_SYMBOL);
    c.SetMarginMaskN(2, win::CE_MASK_FOLDERS);
    c.SetProperty("fold", "1");
    const auto folder = [&](int marker, int symbol, win::COLORREF back) {
        c.MarkerDefine(marker, symbol);
        c.MarkerSetFore(marker, white);
        c.MarkerSetBack(marker, back);
    };
    folder(win::CE_MARKNUM_FOLDEROPEN, win::CE_MARK_MINUS, scriptEditorColor(0, 0, 255));
    folder(win::CE_MARKNUM_FOLDER, win::CE_MARK_PLUS, black);
    // These markers get an empty symbol, so only the plus and minus boxes are drawn, without
    // connecting lines.
    for (int marker : {win::CE_MARKNUM_FOLDERSUB, win::CE_MARKNUM_FOLDERTAIL, win::CE_MARKNUM_FOLDEREND,
                       win::CE_MARKNUM_FOLDEROPENMID, win::CE_MARKNUM_FOLDERMIDTAIL})
        folder(marker, win::CE_MARK_EMPTY, black);
    // 10 is the line feed character, so entries of a completion list are separated by line breaks.
    c.AutoCSetSeparator(10);
    c.SetMouseDwellTime(1000);
    // Line numbers start out visible, at the same width that OnToggleLineNumbers restores.
    c.SetMarginWidthN(0, 32);
}

void CScriptEditor::OnUpdate(win::CView*, win::LPARAM hint, win::CObject*) {
    // Hint 1 is the one openScriptEditorWindow sends once the document has its script. Other
    // updates leave the attachment alone.
    if (hint != 1)
        return;
    auto* document = dynamic_cast<CScriptDoc*>(GetDocument());
    setScript(document ? document->script : nullptr);
}

// Detaches from the old script completely before attaching to the next, so the editor never
// listens to two at once. Passing null only detaches. The text is not committed here: a caller
// that wants to keep unsaved typing has to call commitText first.
void CScriptEditor::setScript(const std::shared_ptr<Script>& next) {
    committed.reset();
    if (script) {
        // Declared before the lock, so it is destroyed after it: the data model cannot go away
        // while its lock is held. The same order is used for the attachment below.
        std::shared_ptr<DataModel> dataModel = model.lock();
        DataModel::Lock lock(dataModel);
        script->Notifier<Instance, AncestorChanged>::removeListener(this);
        script->Notifier<Instance, PropertyChanged>::removeListener(this);
        // A script outside a game, or in one without a run service, leaves this pointer null.
        if (runService)
            runService->Notifier<RunService, RunState>::removeListener(this);
        script.reset();
        runService = nullptr;
        model.reset();
    }
    if (next) {
        std::shared_ptr<DataModel> dataModel = scriptEditorModelOf(next.get());
        model = dataModel;
        script = next;
        DataModel::Lock lock(dataModel);
        runService = ServiceProvider::find<RunService>(next.get());
        if (runService)
            runService->Notifier<RunService, RunState>::addListener(this);
        next->Notifier<Instance, PropertyChanged>::addListener(this);
        next->Notifier<Instance, AncestorChanged>::addListener(this);
    }
    // Posted, not called: the title and text are refreshed when the window's own thread gets to
    // the message, outside the lock and outside any notification that led here. Without a window
    // there is nothing to refresh.
    if (m_hWnd)
        win::PostMessage(m_hWnd, kScriptEditorReload, 0, 0);
}

win::LRESULT CScriptEditor::OnReload(win::WPARAM, win::LPARAM) {
    updateTitle();
    reloadText();
    return 0;
}

void CScriptEditor::updateTitle() {
    if (!frame)
        return;
    std::string name;
    // With no script the name stays empty, and so does the caption of the frame.
    if (script) {
        DataModel::Lock lock(model.lock());
        name = script->getName();
    }
    frame->SetWindowText(name.c_str());
}

void CScriptEditor::reloadText() {
    if (!m_hWnd)
        return;
    // While this is set commitText returns at once, so text being loaded is never taken for typing
    // and written back. Each way out of this method has to clear it.
    updating = true;
    if (!script) {
        control.SetReadOnly(FALSE);
        control.SetText("");
    } else {
        try {
            std::string text;
            {
                // The lock covers only the copying of the text. It ends with this block, before
                // the control is touched.
                DataModel::Lock lock(model.lock());
                localSource = script->getLinkedSource().isNull();
                if (localSource) {
                    text = script->getSourceText();
                } else {
                    // Linked content that is absent or empty goes to the handler below, which
                    // shows the message in place of the text.
                    const std::shared_ptr<const std::string> linked = script->getSource();
                    if (!linked || linked->empty())
                        throw std::runtime_error("Unable to load the linked source");
                    text = *linked;
                }
            }
            // The editor's own commit comes back as a change of the Source:
            // the same text keeps its caret, selection and undo.
            if (text == control.GetWholeText()) {
                applyReadOnly();
                control.SetSavePoint();
                updating = false;
                return;
            }
            // It may come back after more was typed: what was typed since
            // stays, to be written by the next commit.
            if (localSource && committed && text == *committed) {
                // Example: "ab" was committed and the user has since typed "abc". The change comes
                // back with "ab", which differs from the control but equals committed, so "abc"
                // stays. No save point is set, so the next commit still sees a modification.
                applyReadOnly();
                updating = false;
                return;
            }
            // The text now comes from somewhere else, so the last commit no longer says anything
            // about the typing in the control.
            committed.reset();
            // Read-only is lifted for the replacement; applyReadOnly then sets it again from the
            // run state and the kind of source.
            control.SetReadOnly(FALSE);
            control.SetText(text.c_str());
            applyReadOnly();
        } catch (const std::exception& e) {
            const std::string message = std::string("An error occurred while getting the script\n\n") + e.what();
            control.SetReadOnly(FALSE);
            control.SetText(message.c_str());
        }
    }
    // Undo must not bring back the text of an earlier load, and the save point makes GetModify
    // false, so losing the focus does not write the loaded text back.
    control.EmptyUndoBuffer();
    control.SetSavePoint();
    updating = false;
}

// Either reason is enough by itself: a linked source stays read-only after the game has stopped.
void CScriptEditor::applyReadOnly() { control.SetReadOnly(running || !localSource ? TRUE : FALSE); }

void CScriptEditor::commitText() {
    if (!control.GetModify() || updating)
        return;
    if (script) {
        const std::string text = control.GetWholeText();
        // Noted before setSource, because that call is what raises the change reloadText later
        // compares with it.
        committed = text;
        DataModel::Lock lock(model.lock());
        script->setSource(text);
    }
    // Marks the text as written, so a second loss of focus without typing does not set the Source
    // again.
    control.SetSavePoint();
}

void CScriptEditor::OnControlKillFocus() { commitText(); }

// A move to another parent keeps the editor attached; only a null newParent counts as leaving the
// tree.
void CScriptEditor::onEvent(Instance*, const AncestorChanged& event) {
    if (event.newParent)
        return;
    // The script (or an ancestor) left the tree: detach and close, but
    // for a Reset, which brings a copy back.
    setScript(nullptr);
    if (heldThroughReset)
        return;
    // The close is posted so that the window is not destroyed in the middle of the notification
    // being handled here.
    if (frame && frame->GetSafeHwnd())
        win::PostMessage(frame->GetSafeHwnd(), win::WM_CLOSE, 0, 0);
}

void CScriptEditor::onMarshaledEvent(Instance* source, const PropertyChanged& event) {
    // A marshaled event can arrive after the editor has moved to another script or to none;
    // comparing the source drops such late ones.
    if (!script || source != script.get() || !event.descriptor)
        return;
    const std::string& name = event.descriptor->getName().toString();
    if (name == "Source")
        reloadText();
    else if (name == "Name")
        updateTitle();
}

void CScriptEditor::onMarshaledEvent(RunService*, const RunState& state) {
    // Every state except RS_STOPPED counts as running, so a change from one such state to another
    // neither commits again nor lifts the read-only state.
    const bool nowRunning = state != RS_STOPPED;
    // Edits not yet written reach the script before the text turns
    // read-only, so the reload that follows does not drop them.
    if (nowRunning && !running)
        commitText();
    running = nowRunning;
    applyReadOnly();
}

int CScriptEditor::currentLine() { return control.LineFromPosition(control.GetCurrentPos()); }

// The margin's width is also its on/off state: zero means hidden. A call turns 32 into 0, and the
// next turns 0 into the given width.
void CScriptEditor::toggleMargin(int margin, int width) {
    control.SetMarginWidthN(margin, control.GetMarginWidthN(margin) == 0 ? width : 0);
}

void CScriptEditor::OnToggleLineNumbers() { toggleMargin(0, 32); }
void CScriptEditor::OnToggleBookmarkMargin() { toggleMargin(1, 16); }
void CScriptEditor::OnToggleFoldMargin() { toggleMargin(2, 16); }

// Bookmarks use marker number 0. The calls that take or return a mask see it as bit 0, which is
// the 1 in the searches and update handlers below.
void CScriptEditor::OnAddMarker() { control.MarkerAdd(currentLine(), 0); }

void CScriptEditor::OnDeleteMarker() { control.MarkerDelete(currentLine(), 0); }

void CScriptEditor::OnNextMarker() {
    const int line = control.MarkerNext(currentLine() + 1, 1);
    if (line >= 0)
        control.GotoLine(line);
    else
        win::CodeEditBeep(kBeepHand);
}

void CScriptEditor::OnPreviousMarker() {
    const int line = control.MarkerPrevious(currentLine() - 1, 1);
    if (line >= 0)
        control.GotoLine(line);
    else
        win::CodeEditBeep(kBeepHand);
}

void CScriptEditor::OnUpdateLineNumbers(win::CCmdUI* ui) { ui->SetCheck(control.GetMarginWidthN(0) != 0); }

void CScriptEditor::OnUpdateBookmarkMargin(win::CCmdUI* ui) { ui->SetCheck(control.GetMarginWidthN(1) != 0); }

void CScriptEditor::OnUpdateFoldMargin(win::CCmdUI* ui) { ui->SetCheck(control.GetMarginWidthN(2) != 0); }

// Adding is offered only on a line without a bookmark and deleting only on a line with one, so
// exactly one of the two commands is enabled.
void CScriptEditor::OnUpdateAddMarker(win::CCmdUI* ui) { ui->Enable((control.MarkerGet(currentLine()) & 1) == 0); }

void CScriptEditor::OnUpdateDeleteMarker(win::CCmdUI* ui) { ui->Enable((control.MarkerGet(currentLine()) & 1) != 0); }

void CScriptEditor::OnUpdateAlways(win::CCmdUI* ui) { ui->Enable(TRUE); }

namespace {

// The script's open editor, its window made the active one; null when
// the script has none.
CScriptEditor* activateScriptEditor(const std::shared_ptr<Script>& script) {
    // Documents are matched by the script they hold, which keeps one script to one editor window.
    // A match without an editor view does not end the search.
    win::POSITION d = scriptDocTemplate()->GetFirstDocPosition();
    while (d) {
        auto* document = dynamic_cast<CScriptDoc*>(scriptDocTemplate()->GetNextDoc(d));
        if (!document || document->script != script)
            continue;
        win::POSITION v = document->GetFirstViewPosition();
        while (v)
            if (auto* editor = dynamic_cast<CScriptEditor*>(document->GetNextView(v))) {
                if (win::CFrameWnd* frame = editor->GetParentFrame())
                    frame->ActivateFrame();
                return editor;
            }
    }
    return nullptr;
}

}  // namespace

win::CMultiDocTemplate* scriptDocTemplate() {
    // One template per application object, which owns it once added.
    static win::CMultiDocTemplate* made = nullptr;
    static win::CWinApp* owner = nullptr;
    win::CWinApp* app = win::AfxGetApp();
    // A different application object gets its own template, since the earlier one was added to the
    // previous object's document manager.
    if (!made || owner != app) {
        made = new win::CMultiDocTemplate(kScriptTemplateResource, RUNTIME_CLASS(CScriptDoc),
                                          RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CScriptEditor));
        owner = app;
        if (app)
            app->AddDocTemplate(made);
    }
    return made;
}

CScriptEditor* openScriptEditorWindow(const std::shared_ptr<Script>& script) {
    if (!script)
        return nullptr;
    // Has to come before a document is made, or a second request would open a second editor on the
    // same script.
    if (CScriptEditor* open = activateScriptEditor(script))
        return open;
    // A null path asks for a new, empty document; the script is put on it afterwards.
    win::CDocument* document = scriptDocTemplate()->OpenDocumentFile(nullptr);
    auto* scriptDoc = dynamic_cast<CScriptDoc*>(document);
    if (!scriptDoc) {
        StandardOut::singleton()->print(MessageType::Error, "The script editor could not be opened");
        return nullptr;
    }
    // Set before UpdateAllViews, because OnUpdate takes the script from the document; in the other
    // order the editor would attach to nothing.
    scriptDoc->script = script;
    std::string name;
    // The name is read under the lock when the script is in a game; outside one there is no data
    // model to lock.
    if (auto dataModel = scriptEditorModelOf(script.get())) {
        DataModel::Lock lock(dataModel);
        name = script->getName();
    } else {
        name = script->getName();
    }
    scriptDoc->SetTitle(name.c_str());
    scriptDoc->UpdateAllViews(nullptr, 1);
    win::POSITION position = scriptDoc->GetFirstViewPosition();
    return position ? dynamic_cast<CScriptEditor*>(scriptDoc->GetNextView(position)) : nullptr;
}

// Call it once at startup: until then the hook does not lead to openScriptEditorWindow and editors
// do not follow their scripts through a Reset.
void registerScriptEditor() {
    openScriptEditorHook() = [](const std::shared_ptr<Script>& script) { openScriptEditorWindow(script); };
    DocumentRunControl::setResetObserver(followScriptEditorsThroughReset);
}

}  // namespace VNT
