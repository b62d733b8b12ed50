/*
 * Answers text requests about script editors by adding lines to the caller's list.
 * describeEditorTopic matches the request string and passes it to one of two functions: one reads
 * the state of the editor in the active frame, the other searches the open place documents for a
 * script by name and opens an editor on it. Both of those return false with a message in *error
 * when they fail.
 */
#include "studio/panes/ScriptEditorDescribe.h"

#include "platform/editor/CodeEditWindow.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Windows.h"
#include "studio/frame/CVantorDoc.h"
#include "platform/mfc/window/CDocManager.h"
#include "platform/mfc/window/CDocTemplate.h"
#include "platform/mfc/window/CWinApp.h"
#include "script/Script.h"
#include "studio/panes/ScriptEditor.h"
#include "studio/panes/StudioHooks.h"
#include "world/model/DataModel.h"

#include <sstream>

namespace VNT {

bool describeScriptEditor(win::CWnd* mainWindow, std::vector<std::string>* lines, std::string* error) {
    auto* main = dynamic_cast<win::CFrameWnd*>(mainWindow);
    win::CFrameWnd* active = main ? main->GetActiveFrame() : nullptr;
    auto* editor = active ? dynamic_cast<CScriptEditor*>(active->GetActiveView()) : nullptr;
    // The view must also have a window, since what follows is read from live controls. Nothing has
    // been added to *lines yet, so a failure leaves the list as it was.
    if (!editor || !editor->GetSafeHwnd()) {
        *error = "no script editor is active";
        return false;
    }
    CodeEdit::CCodeEditCtrl& control = editor->GetCtrl();
    char caption[256] = {};
    if (editor->GetParentFrame())
        win::GetWindowText(editor->GetParentFrame()->GetSafeHwnd(), caption, sizeof caption);
    lines->push_back(std::string("caption ") + caption);
    lines->push_back(std::string("read-only ") + (control.GetReadOnly() ? "1" : "0"));
    lines->push_back("selection " + std::to_string(control.GetSelectionStart()) + " " +
                     std::to_string(control.GetSelectionEnd()));
    lines->push_back("beeps " + std::to_string(win::codeEditBeepCount()));
    for (int margin = 0; margin < 3; ++margin) {
        // Margins of every type other than line numbers are reported as "symbols".
        const bool numbers =
            control.Call(win::CE_GETMARGINTYPEN, static_cast<win::WPARAM>(margin)) == win::CE_MARGIN_NUMBER;
        lines->push_back("margin " + std::to_string(margin) + (numbers ? " lines " : " symbols ") +
                         std::to_string(control.GetMarginWidthN(margin)));
    }
    lines->push_back("text");
    // getline drops each "\n" and yields nothing after a final one, so "a\nb\n" adds two lines,
    // "a" and "b".
    std::istringstream text(control.GetWholeText());
    std::string line;
    while (std::getline(text, line))
        lines->push_back(line);
    return true;
}

bool openScriptEditorNamed(const std::string& name, std::vector<std::string>* lines, std::string* error) {
    win::CWinApp* app = win::AfxGetApp();
    if (!app || !app->m_pDocManager) {
        *error = "the program has no documents";
        return false;
    }
    win::POSITION t = app->m_pDocManager->GetFirstDocTemplatePosition();
    while (t) {
        win::CDocTemplate* docTemplate = app->m_pDocManager->GetNextDocTemplate(t);
        win::POSITION d = docTemplate->GetFirstDocPosition();
        while (d) {
            // GetNextDoc has already moved d on, so each `continue` below goes to the next
            // document. Documents that are not places, have no game or give no script are passed
            // over.
            auto* place = dynamic_cast<CVantorDoc*>(docTemplate->GetNextDoc(d));
            const std::shared_ptr<DataModel> game = place ? place->GetDataModel() : nullptr;
            if (!game)
                continue;
            std::shared_ptr<Script> script;
            {
                // The lock covers only the lookup. The shared pointer keeps the script alive after
                // the lock is released, and the editor is opened without holding it.
                DataModel::Lock lock(game);
                script = std::dynamic_pointer_cast<Script>(game->findFirstChild(name, true));
            }
            if (!script)
                continue;
            openScriptEditor(script);
            lines->push_back("opened " + name);
            return true;
        }
    }
    *error = "no script called " + name;
    return false;
}

bool describeEditorTopic(win::CWnd* mainWindow, const std::string& topic, std::vector<std::string>* lines,
                         std::string* error) {
    if (topic == "editor")
        return describeScriptEditor(mainWindow, lines, error);
    // The trailing space is part of the prefix: "editor open Main" looks for "Main", while a bare
    // "editor open" is not recognised. An unrecognised topic returns false and leaves *error
    // untouched.
    const std::string open = "editor open ";
    if (topic.rfind(open, 0) == 0)
        return openScriptEditorNamed(topic.substr(open.size()), lines, error);
    return false;
}

}  // namespace VNT
