#pragma once

// The Instrument Manager's tree, without a window: the configuration at the root, its
// interfaces (one per bus kind, select code and host) below it and the configured
// instruments as leaves, with each item's text, image and the buttons the selection
// enables. The window mirrors it item by item.

#include <memory>
#include <string>
#include <vector>

#include "instio/interfaceslots.h"

namespace qel {

class IODevice;

enum class ManagerNode { root = 1, interface = 2, instrument = 3 };

// The tree's images, in the order of its image list.
enum ManagerImage { imageConfigured = 0, imageLive = 1, imageFound = 2, imageRoot = 3, imageInterface = 4 };

struct ManagerItem {
    ManagerNode kind = ManagerNode::root;
    int slot = -1;                // an interface's slot
    IODevice* device = nullptr;   // an instrument's device (the configuration list owns it)
    std::string name;             // its name when the item was made
    std::string text;
    int image = imageRoot;
    ManagerItem* parent = nullptr;
    std::vector<std::unique_ptr<ManagerItem>> children;
};

// Labels and states of the manager's buttons for one selection.
struct ManagerButtons {
    std::string add, remove, edit, find;
    bool addOn = false, removeOn = false, editOn = false, findOn = false;
    bool directIO = false, panelDriver = false, componentDriver = false, plugPlay = false;
};

class ManagerTree {
public:
    ManagerTree();

    ManagerItem& root() { return *root_; }
    ManagerItem* selected() const { return selected_; }
    void select(ManagerItem* item) { selected_ = item ? item : root_.get(); }
    InterfaceSlots& slots() { return slots_; }

    // Refills the tree from the configuration list; resetStates first clears every
    // instrument's state (live and found marks survive only once the manager has saved).
    // The item focused before (same kind and text, case ignored) is selected again.
    void populate(bool resetStates);
    // Adds a configured device under its interface (made when missing); image imageConfigured
    // takes the one of its state. Plug-and-play entries are never shown: nil.
    ManagerItem* addNewInstrument(IODevice* device, int image = imageConfigured);
    // An interface node in a free slot ("Xo-IB7", "Serial9 at lab2"); nil when none is free.
    ManagerItem* addInterfaceNode(int busKind, int selectCode, bool remote, const std::string& host);
    ManagerItem* interfaceItem(int slot);
    ManagerItem* itemOf(const IODevice* device);
    // Deletes the item and its children; the selection moves to its parent when it was
    // inside it.
    void removeItem(ManagerItem* item);
    // The item's device while the configuration list still holds it; nil once it was
    // removed behind the manager's back (an I/O object or a re-read of the file).
    static IODevice* configured(const ManagerItem& item);
    // New text and the image of its state.
    void renew(ManagerItem& item);

    // "dvm(X1@722)", "dvm(X1@(NOT LIVE)[on lab2])".
    static std::string makeItemText(const IODevice& device);
    static int imageOfState(int state);
    static bool isRemote(const IODevice& device);

    ManagerButtons buttons(bool finderUnavailable) const;
    // The configuration as the documentation shows it, item by item with details.
    std::string document() const;

private:
    ManagerItem* insertSorted(ManagerItem& parent, std::unique_ptr<ManagerItem> item);
    void printItem(std::string& out, const ManagerItem& item, int level) const;

    InterfaceSlots slots_;
    std::unique_ptr<ManagerItem> root_;
    ManagerItem* selected_ = nullptr;
};

}  // namespace qel
