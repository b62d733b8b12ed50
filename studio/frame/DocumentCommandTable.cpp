/*
 * Turns a fixed table of menu command ids into a lookup from id to interned verb name. Only names
 * are bound here; no verb is looked up or checked for existence.
 */
#include "studio/frame/DocumentCommandTable.h"

#include "core/Name.h"

namespace VNT {

namespace {

struct Binding {
    unsigned id;
    const char* verb;
};

// The strings are passed on unchanged as names, so the spaces in "Insert Object" and "Insert
// Service" belong to them. The ids are distinct; a repeated id would leave just its last row in
// effect.
const Binding kBindings[] = {
    {57632, "Delete"},
    {57642, "SelectAll"},
    {32773, "Duplicate"},
    {32785, "AllCanSelect"},
    {32784, "CanNotSelect"},
    {32984, "JoinCommand"},
    {32980, "ForceAssertion"},
    // Engine Stats shows the statistics panels (the "Stats" verb, as
    // Shift+F1 in the game).
    {32981, "Stats"},
    {32825, "Group"},
    {32826, "UnGroup"},
    {32865, "WeldSelection"},
    {32933, "SnapSelection"},
    {32835, "SelectionRotate"},
    {32836, "SelectionTilt"},
    {32855, "SelectionUpBrick"},
    {32857, "SelectionUpPlate"},
    {32856, "SelectionDown"},
    {32938, "ModelSetFrontTool"},
    {32939, "ModelSetPrimaryPartTool"},
    {57635, "Cut"},
    {57634, "Copy"},
    {57637, "Paste"},
    {33015, "PasteInto"},
    {32866, "InsertDecal"},
    {33006, "InsertTexture"},
    {32895, "Insert Object"},
    {33031, "Insert Service"},
    {32781, "ClearStarterpack"},
    {32782, "ClearBackpack"},
    {32832, "FillTool"},
    {32833, "DropperTool"},
    {32867, "ArrowTool"},
    {32869, "ResizeTool"},
    {32871, "AxisMoveTool"},
    {32883, "LockTool"},
    {32884, "AnchorTool"},
    {32887, "GlueTool"},
    {32888, "FlatTool"},
    {32889, "WeldTool"},
    {32935, "StudsTool"},
    {32936, "InletTool"},
    {32891, "RightMotorTool"},
    {32892, "HingeTool"},
};

}  // namespace

CommandBindings bindDocumentCommands() {
    CommandBindings bindings;
    // The map stores addresses, not copies, and so relies on a declared name staying where it is.
    for (const Binding& b : kBindings)
        bindings[b.id] = &Name::declare(b.verb);
    return bindings;
}

}  // namespace VNT
