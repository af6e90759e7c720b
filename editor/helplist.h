#pragma once

// The topic list of a plain-text help reader (a help file or a help index). Opening a
// topic shows its text in a viewer beside the list, or, for a topic that is itself a
// file of several topics, a further list (a sub-list) beside it. The viewer pages
// through the nodes of the topic and on through the topics of the list. A sub-list's
// Done closes it and its viewer; End Help on any list ends the whole cascade.

#include <cstdint>

#include "toolkit/dlgbox.h"

namespace qel {

class HelpNdVw;
class ListView;

class HelpList : public DlgBox {
    QEL_CLASS(HelpList, DlgBox)
public:
    Object* initialize() override;
    Object* free() override;

    // The reader becomes the list's own; the previous one is freed.
    using DlgBox::model;
    View* model(Object* reader) override;
    // A new help file read from the path (703 when it cannot be opened).
    HelpList* helpFile(const char* path);
    // Names the model and titles the dialog.
    HelpList* name(const char* text);

    HelpList* parent() const { return parent_; }
    HelpList* parent(HelpList* p) { return parent_ = p, this; }
    HelpNdVw* topicViewer() const { return topicViewer_; }
    HelpList* topicViewer(HelpNdVw* v) { return topicViewer_ = v, this; }
    ListView* topicList() const { return topicList_; }
    HelpList* subList() const { return subList_; }
    Object* currentNode() const { return currentNode_; }
    int nodeIndex() const { return nodeIndex_; }

    HelpList* openTopic();
    HelpList* viewNode(int n);
    HelpList* viewNodeAttachedTo(int n, View* where);
    HelpList* nextNode();
    HelpList* prevNode();
    bool hasNextNode();
    bool hasPrevNode();
    HelpList* endNode();
    HelpList* endHelp();
    HelpList* done();
    HelpList* nextPage();
    HelpList* prevPage();
    // Moves the list, and before it every list above it, by the amounts.
    HelpList* shiftBy(int dx, int dy);

private:
    View* where() const;
    // Puts w beside this list, moving the list left when w would pass its parent's right edge.
    void placeBeside(View* w);
    void takeFirstNodeIfNone();
    void dropCurrentNode();
    void closeSubList();
    void closeViewer();
    void openSubList();

    HelpList* parent_ = nullptr;
    ListView* topicList_ = nullptr;
    Object* currentNode_ = nullptr;
    HelpList* subList_ = nullptr;
    HelpNdVw* topicViewer_ = nullptr;
    std::int32_t nodeIndex_ = 0;
    // A help file an index made for the current topic, unless a sub-list took it.
    bool ownsCurrentNode_ = false;
};

}  // namespace qel
