/*
 * Shows the topics of a help reader in a list and opens the chosen one in a viewer, or in a
 * further list of this class when it has several nodes. The helper functions test the reader's
 * class, so the rest handles an index, a file and a node alike. openTopic sets the current node
 * and node index, which viewNode and the paging methods then work from. A list frees its model,
 * and a file made by an index passes from the current node to the sub-list that shows it. Closing
 * therefore runs from the innermost list outwards, with windows let go before the readers behind
 * them.
 */
#include "editor/helplist.h"

#include <algorithm>

#include "editor/helpndvw.h"
#include "editor/listview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/helpfile.h"
#include "runtime/helpindex.h"
#include "runtime/helpnode.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"

namespace qel {

// Buttons and blocks reach these methods by name, so the strings must match those given to
// addButtonMessage, exitReceiverExitMsg and receiverSelector.
QEL_DEFINE_CLASS(HelpList, nullptr, QEL_METHOD("openTopic", &HelpList::openTopic),
                 QEL_METHOD("endHelp", &HelpList::endHelp), QEL_METHOD("done", &HelpList::done),
                 QEL_METHOD("endNode", &HelpList::endNode), QEL_METHOD("nextNode", &HelpList::nextNode),
                 QEL_METHOD("prevNode", &HelpList::prevNode), QEL_METHOD("nextPage", &HelpList::nextPage),
                 QEL_METHOD("prevPage", &HelpList::prevPage));

namespace {

// The three readers answer the same questions; a topic of an index is a help file the
// caller owns, a topic of a help file is one of its nodes.
HelpIndex* asIndex(Object* r) {
    return r && r->isKindOf(HelpIndex::classRecord()) ? static_cast<HelpIndex*>(r) : nullptr;
}
HelpFile* asFile(Object* r) { return r && r->isKindOf(HelpFile::classRecord()) ? static_cast<HelpFile*>(r) : nullptr; }
HelpNode* asNode(Object* r) { return r && r->isKindOf(HelpNode::classRecord()) ? static_cast<HelpNode*>(r) : nullptr; }

// Null or an object of another class counts as having no topics, which lets callers pass an unset
// model.
int topicCount(Object* r) {
    if (HelpIndex* i = asIndex(r)) return i->size();
    if (HelpFile* f = asFile(r)) return f->size();
    return asNode(r) ? 1 : 0;
}

int nodeCount(Object* r) {
    if (HelpIndex* i = asIndex(r)) return i->numberOfNodes();
    if (HelpFile* f = asFile(r)) return f->numberOfNodes();
    return asNode(r) ? 1 : 0;
}

const char* topicNameAt(Object* r, int t) {
    if (HelpIndex* i = asIndex(r)) return i->helpNameAt(t);
    if (HelpFile* f = asFile(r)) return f->helpNameAt(t);
    return asNode(r) ? asNode(r)->name() : nullptr;
}

Object* topicAt(Object* r, int t) {
    if (HelpIndex* i = asIndex(r)) return i->helpNodeAt(t);
    if (HelpFile* f = asFile(r)) return f->helpNodeAt(t);
    if (HelpNode* n = asNode(r)) return n->helpNodeAt(t);
    return nullptr;
}

// Null means there is no name to show, and callers then fall back on another title.
const char* ownName(Object* r) {
    if (HelpNode* n = asNode(r)) return n->hasName() ? n->name() : nullptr;
    if (HelpIndex* i = asIndex(r)) return i->name();
    if (HelpFile* f = asFile(r)) return f->name();
    return nullptr;
}

StrArray* topicNames(Object* r) {
    StrArray* names = StrArray::new_();
    for (int t = 0; t < topicCount(r); ++t) {
        const char* s = topicNameAt(r, t);
        // A topic without a name still gets a line, since line numbers in the list are used as
        // topic numbers.
        names->addStr(s ? s : "");
    }
    return names;
}

void noFocusAfterUse(Button* b) {
    if (b) b->retainFocusAfterEdit(false);
}

// The window is detached but not freed, so it can be filled and attached again later.
void closeWindow(View* v) {
    v->erase();
    v->removeFromSuperView();
}

}  // namespace

Object* HelpList::initialize() {
    super::initialize();
    noFocusAfterUse(addButtonMessage("Open Topic", "openTopic"));
    noFocusAfterUse(addButtonMessage("End Help", "endHelp"));
    // Leaving the dialog takes the same route as the End Help button.
    exitReceiverExitMsg(this, "endHelp");
    topicList_ = ListView::new_();
    topicList_->borderWidth(1);
    topicList_->enableVScrollbar();
    topicList_->numLines(10);
    topicList_->selectedAction(Block::new_()->receiverSelector(this, "openTopic"));
    addField(topicList_);
    title("untitled");
    return this;
}

Object* HelpList::free() {
    if (subList_) subList_ = static_cast<HelpList*>(subList_->free());
    if (topicViewer_) topicViewer_ = static_cast<HelpNdVw*>(topicViewer_->free());
    dropCurrentNode();
    // Read before the base class frees this object. The reader itself goes last, after the windows
    // that show its nodes.
    Object* reader = model();
    Object* gone = super::free();
    if (reader) reader->free();
    return gone;
}

View* HelpList::model(Object* reader) {
    Object* previous = model();
    // The sub-list and viewer let go of their models first, because these may belong to the reader
    // freed at the end.
    if (subList_) {
        closeWindow(subList_);
        subList_->model(nullptr);
    }
    if (topicViewer_) {
        closeWindow(topicViewer_);
        topicViewer_->model(nullptr);
    }
    DlgBox::model(reader);
    dropCurrentNode();
    topicList_->privateModel(reader ? topicNames(reader) : nullptr);
    // Setting the same reader again rebuilds the names and keeps the reader.
    if (previous && previous != reader) previous->free();
    return this;
}

HelpList* HelpList::helpFile(const char* path) {
    // This frees the old reader before the path is opened, so after a failed open the earlier
    // topics are gone. The names are filled in again below because the file was still unread here.
    model(HelpFile::new_());
    static_cast<HelpFile*>(model())->open(path);
    topicList_->privateModel(topicNames(model()));
    topicList_->homeUp();
    return this;
}

HelpList* HelpList::name(const char* text) {
    if (HelpIndex* i = asIndex(model())) i->name(text);
    if (HelpFile* f = asFile(model())) f->name(text);
    if (HelpNode* n = asNode(model())) n->name(text);
    title(text);
    return this;
}

void HelpList::dropCurrentNode() {
    // A node that came from a help file belongs to that file and is just forgotten.
    if (ownsCurrentNode_ && currentNode_) currentNode_->free();
    currentNode_ = nullptr;
    ownsCurrentNode_ = false;
}

// A list that is not attached uses the display itself as the place for its windows.
View* HelpList::where() const { return superView() ? superView() : currentDispDriver; }

HelpList* HelpList::openTopic() {
    const int t = topicList_->highlightedLine();
    // With no line highlighted the current topic stays as it is.
    if (t < 0 || t >= topicCount(model())) return this;
    dropCurrentNode();
    currentNode_ = topicAt(model(), t);
    ownsCurrentNode_ = asIndex(model()) != nullptr;
    nodeIndex_ = 0;
    // A topic of one node goes straight to the viewer; one of 5 nodes gets a sub-list. An open
    // sub-list is taken off the screen but kept for reuse.
    if (nodeCount(currentNode_) <= 1) {
        if (subList_) closeWindow(subList_);
        return viewNode(nodeIndex_);
    }
    openSubList();
    return this;
}

void HelpList::openSubList() {
    // The sub-list takes the topic's file as its own model.
    Object* node = currentNode_;
    // Without this, dropCurrentNode would free a file that the sub-list also frees when it gets
    // another model.
    ownsCurrentNode_ = false;
    const char* title = ownName(node);
    if (subList_) {
        subList_->erase();
        subList_->model(node);
        subList_->title(title ? title : "");
        // A reused sub-list stays where the user left it unless the new topics need more room in
        // either direction.
        const PackedPoint want = subList_->defaultExtent(), has = subList_->outsideExtent();
        if (want.x() > has.x() || want.y() > has.y()) {
            subList_->setDefaultExtent();
            subList_->translateWithin(where());
        }
    } else {
        subList_ = HelpList::new_();
        subList_->parent(this);
        // The standard buttons are replaced so that a sub-list offers Done, which closes this
        // level, in place of End Help.
        subList_->removeAllButtons();
        noFocusAfterUse(subList_->addButtonMessage("Open Topic", "openTopic"));
        noFocusAfterUse(subList_->addButtonMessage("Done", "done"));
        subList_->model(node);
        subList_->title(title ? title : "");
        // The size has to be settled before placing, as placeBeside works from it.
        subList_->setDefaultExtent();
        placeBeside(subList_);
    }
    subList_->attachTo(where());
    subList_->show();
}

void HelpList::placeBeside(View* w) {
    const View* p = where();
    const PackedPoint o = visualOrigin(), e = visualExtent(), size = w->visualExtent();
    const int right = p->outsideRight();
    // The amount by which w would pass the right edge. With the list at 300, 200 wide, w 250 wide
    // and the edge at 700, v is 50: w goes to 450 and the list moves to 250, so they still touch.
    // Vertically w is centred on the list.
    const int v = std::max(0, o.x() + e.x() + size.x() - right);
    w->outsideOrigin({o.x() + e.x() - v, o.y() + e.y() / 2 - size.y() / 2});
    shiftBy(-v, 0);
}

HelpList* HelpList::shiftBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return this;
    const bool shown = !isErased() && superView();
    if (shown) erase();
    // The lists above move by the same amounts, so the cascade keeps its shape.
    if (parent_) parent_->shiftBy(dx, dy);
    moveBy({dx, dy});
    if (superView()) translateWithin(superView());
    if (shown) show();
    return this;
}

HelpList* HelpList::viewNode(int n) { return viewNodeAttachedTo(n, where()); }

HelpList* HelpList::viewNodeAttachedTo(int n, View* p) {
    takeFirstNodeIfNone();
    if (!currentNode_) return this;
    Object* node = topicAt(currentNode_, n);
    const int line = topicList_->highlightedLine();
    const char* title = ownName(node);
    // The title comes from the node, else from the highlighted topic, else from the list's model.
    if (!title && line >= 0 && line < topicCount(model())) title = topicNameAt(model(), line);
    if (!title) title = ownName(model());
    // Sized for the node before it is placed, so that it sits beside the list or centred.
    const HelpNode* lines = asNode(node);
    // A node 30 wide still gets 48 columns, while one 72 wide gets 72.
    const int columns = std::max(lines ? lines->maxWidth() : 0, 48);
    if (!topicViewer_) {
        topicViewer_ = HelpNdVw::new_();
        topicViewer_->parent(this);
        topicViewer_->title(title ? title : "");
        topicViewer_->model(node);
        topicViewer_->textSize(columns, 18);
        // A list that is not on the screen gives nothing to sit beside, so the viewer is centred.
        // An existing viewer keeps its place.
        if (isErased() || !superView())
            topicViewer_->centerWithin(p);
        else
            placeBeside(topicViewer_);
    } else {
        closeWindow(topicViewer_);
        topicViewer_->title(title ? title : "");
        topicViewer_->model(node);
        topicViewer_->textSize(columns, 18);
    }
    topicViewer_->translateWithin(p);
    topicViewer_->attachTo(p);
    topicViewer_->moveToFront();
    topicViewer_->show();
    return this;
}

void HelpList::takeFirstNodeIfNone() {
    // Lets the viewer be opened or paged before a topic was picked; the first topic then stands
    // in, owned by the same rule as in openTopic.
    if (currentNode_ || topicCount(model()) == 0) return;
    currentNode_ = topicAt(model(), 0);
    ownsCurrentNode_ = asIndex(model()) != nullptr;
}

HelpList* HelpList::nextNode() {
    takeFirstNodeIfNone();
    // In a topic of 3 nodes, index 1 moves to 2; from 2 the next topic of the list is opened. With
    // no line highlighted, line is -1 and topic 0 is opened.
    if (nodeIndex_ < nodeCount(currentNode_) - 1) return viewNode(++nodeIndex_);
    const int line = topicList_->highlightedLine();
    if (line + 1 < topicCount(model())) {
        topicList_->highlightAndShow(line + 1);
        openTopic();
    }
    return this;
}

HelpList* HelpList::prevNode() {
    if (nodeIndex_ > 0) return viewNode(--nodeIndex_);
    const int line = topicList_->highlightedLine();
    if (line > 0) {
        topicList_->highlightAndShow(line - 1);
        // openTopic resets the node index, so going back enters the previous topic at its first
        // node, not its last.
        openTopic();
    }
    return this;
}

bool HelpList::hasNextNode() {
    // Asking may fetch the first topic, because its node count is needed for the answer.
    takeFirstNodeIfNone();
    const int line = topicList_->highlightedLine();
    return nodeIndex_ < nodeCount(currentNode_) - 1 || (line >= 0 && line < topicCount(model()) - 1);
}

bool HelpList::hasPrevNode() { return nodeIndex_ >= 1 || topicList_->highlightedLine() > 0; }

void HelpList::closeSubList() {
    if (!subList_) return;
    // The sub-list closes its own lists and viewer first. Clearing its model at the end frees the
    // file it took over.
    subList_->endNode();
    closeWindow(subList_);
    subList_->model(nullptr);
}

void HelpList::closeViewer() {
    if (!topicViewer_) return;
    topicViewer_->endNode();
    closeWindow(topicViewer_);
    topicViewer_->model(nullptr);
}

HelpList* HelpList::endNode() {
    closeSubList();
    closeViewer();
    // Comes last, since the viewer may still show a node of the file freed here.
    dropCurrentNode();
    return this;
}

HelpList* HelpList::done() {
    // The parent does the closing, because it holds this list and its topic. On the top list this
    // does nothing.
    if (parent_) parent_->endNode();
    return this;
}

HelpList* HelpList::endHelp() {
    // The request climbs to the top list, whose endNode then closes everything below it.
    if (parent_) return parent_->endHelp();
    endNode();
    closeWindow(this);
    if (currentDispDriver) currentDispDriver->setFocus(nullptr);
    return this;
}

HelpList* HelpList::nextPage() {
    // Paging from a sub-list moves through the parent's nodes and topics, not its own; a list
    // without a parent ignores it.
    if (parent_) parent_->nextNode();
    return this;
}

HelpList* HelpList::prevPage() {
    if (parent_) parent_->prevNode();
    return this;
}

}  // namespace qel
