// The verb of a tool button: ticked while a tool of exactly that class is
// the workspace's current command; running it then leaves the view with no
// tool, otherwise it makes a fresh tool of the class current. Named after
// the tool ("Glue" gives "GlueTool"). Always enabled; it checks no
// permissions, records no undo step and leaves the document's flag alone.
#pragma once

#include "editing/verbs/RunStateVerb.h"
#include "world/model/DataModel.h"
#include "world/model/MouseCommand.h"
#include "world/model/Workspace.h"

#include <string>
#include <typeinfo>

namespace VNT {

template <class Tool>
class TToolVerb : public RunStateVerb {
public:
    explicit TToolVerb(DataModel* dataModel) : RunStateVerb(verbName(dataModel), dataModel) {}

    bool isChecked() const override {
        Workspace* workspace = dataModel->getWorkspace();
        MouseCommand* current = workspace ? workspace->getMouseCommand() : nullptr;
        return current && typeid(*current) == typeid(Tool);
    }

    void doIt(IDataState*) override {
        Workspace* workspace = dataModel->getWorkspace();
        if (!workspace)
            return;
        if (isChecked())
            workspace->setNullTool();
        else
            workspace->setMouseCommand(createTool());
    }

    // A new tool for the data model's workspace, owned by the caller.
    virtual Tool* createTool() const { return new Tool(dataModel->getWorkspace()); }

private:
    // The tool's name with "Tool" appended, read from a tool made for the
    // moment (tool constructors only store what they are given).
    static std::string verbName(DataModel* dataModel) {
        const Tool tool(dataModel->getWorkspace());
        return tool.getName() + "Tool";
    }
};

}  // namespace VNT
