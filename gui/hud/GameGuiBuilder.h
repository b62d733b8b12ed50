// Builds the game's standard HUD under a data model's GUI root: statistics
// panels, chat, the score board, the health bar, the main menu, the camera
// buttons and the arrow controls. The panel names are part of the
// interface: the statistics command finds "StatsHud1" and "StatsHud2".
#pragma once

#include <string>

namespace VNT {

class Adorn;
class DataModel;
class Instance;
class Workspace;
struct SafeChatNode;

namespace GameGuiBuilder {

// The nine top-level panels, in the order they join the GUI root (earlier
// ones get input first, later ones are drawn on top). The adorn loads the
// button images; without one the images stay empty.
void build(Adorn* adorn, DataModel* dataModel, Workspace* workspace);

// The safe-chat menu below parent: one entry per child of node, whose code
// is path, a blank and the child's index; entries nest like the tree.
void buildSafeChatMenu(const SafeChatNode& node, Instance* parent, const std::string& path);

}  // namespace GameGuiBuilder
}  // namespace VNT
