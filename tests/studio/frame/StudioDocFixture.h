// Studio documents for the command tests: an application object that
// answers message boxes and records them, with the studio's resources, and
// documents made as the framework makes them.
#pragma once

#include "studio/frame/CVantorDoc.h"
#include "core/Creatable.h"
#include "core/Name.h"
#include "core/Security.h"
#include "editing/Selection.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CWinApp.h"
#include "resources/studio_resources.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VNT {

class RecordingApp : public win::CWinApp {
public:
    RecordingApp() : CWinApp("Vantor") { m_hInstance = registerStudioResources(); }
    std::vector<std::string> prompts;
    int DoMessageBox(const char* prompt, win::UINT, win::UINT) override {
        prompts.push_back(prompt);
        return win::IDOK;
    }
};

// What an update handler set on its item.
struct ItemState : win::CCmdUI {
    int enabled = -1;
    int checked = -1;
    std::string text;
    bool textSet = false;
    void Enable(win::BOOL on) override { enabled = on ? 1 : 0; }
    void SetCheck(int check) override { checked = check; }
    void SetText(const char* value) override {
        text = value ? value : "";
        textSet = true;
    }
};

// A document as the framework makes it: created, titled, then new.
inline std::unique_ptr<CVantorDoc> makeDocument(const char* title) {
    auto doc = std::make_unique<CVantorDoc>();
    doc->m_bAutoDelete = win::FALSE;
    doc->SetTitle(title);
    if (!doc->OnNewDocument())
        return nullptr;
    return doc;
}

// Runs the command through the document's routing.
inline void command(CVantorDoc& doc, unsigned id) { doc.OnCmdMsg(id, win::CN_COMMAND, nullptr, nullptr); }

inline ItemState update(CVantorDoc& doc, unsigned id) {
    ItemState state;
    state.m_nID = id;
    doc.OnCmdMsg(id, win::CN_UPDATE_COMMAND_UI, &state, nullptr);
    return state;
}

inline Selection* selectionOf(CVantorDoc& doc) {
    return dynamic_cast<Selection*>(ISelection::create(doc.GetDataModel().get()));
}

// A named part in the document's world (the caller holds the lock).
inline std::shared_ptr<Instance> addPart(CVantorDoc& doc, const char* name) {
    std::shared_ptr<Instance> part = Creatable<Instance>::create(&Name::lookup("Part"));
    part->setName(name);
    part->setParent(doc.GetDataModel()->getWorkspace());
    return part;
}

inline std::size_t countNamed(const Instance& parent, const std::string& name) {
    std::size_t n = 0;
    if (const auto children = parent.getChildren())
        for (const auto& child : *children)
            if (child->getName() == name)
                ++n;
    return n;
}

class StudioDocTest : public testing::Test {
protected:
    RecordingApp app;
    Security::Impersonator identity{1};
};

}  // namespace VNT
