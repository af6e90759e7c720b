#pragma once

// The object trees a printout shows beside its pictures of work areas and panels: items
// added as the last, expanded child of their parent, with names cut to fit.

#include <string>

namespace qel {

class NPortDevice;
class Object;
class TreeView;
struct TreeNode;

// Adds an item of that text under the parent (nil: at the top).
TreeNode* addObjectTreeItem(TreeView* tree, TreeNode* parent, const std::string& text);

// The object's properties that differ from their defaults, its name left out, each an
// item under the parent (a text list of several lines with one child per line).
void addPropertyItems(TreeView* tree, TreeNode* parent, NPortDevice* device);

// The name a view lists for itself: its own text unless that is its class's name, else
// its model's name unless that is, else none; past 20 characters cut to 17 and "...".
std::string objectTreeName(const Object* view, const Object* model);

// A new tree in the printouts' tree font; once filled, fitObjectTree takes away its
// scroll bars and border and gives it the least extent its items need.
TreeView* newObjectTree();
TreeView* fitObjectTree(TreeView* tree);

}  // namespace qel
