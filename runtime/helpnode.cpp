/*
 * Gives an array of help lines a topic name and lets it answer as a list of one node, itself. The
 * lines are kept by StrArray; only name_ is managed here.
 */
#include "runtime/helpnode.h"

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

QEL_DEFINE_CLASS(HelpNode, "*",
                 QEL_METHOD("name", static_cast<const char* (HelpNode::*)() const>(&HelpNode::name)),
                 QEL_METHOD("name:", static_cast<HelpNode* (HelpNode::*)(const char*)>(&HelpNode::name)),
                 QEL_METHOD("numberOfNodes", &HelpNode::numberOfNodes),
                 QEL_METHOD("helpNodeAt:", &HelpNode::helpNodeAt),
                 QEL_METHOD("defaultViewName", &HelpNode::defaultViewName));

// Null when no name was set: unlike HelpFile there is no fallback to the inherited name, and
// HelpFile::offsetOfTopic tests for it.
const char* HelpNode::name() const { return name_; }

HelpNode* HelpNode::name(const char* text) {
    name_ = sc_strassign(name_, text);
    return this;
}

// The node is its own single entry, so 0 is the one valid offset.
HelpNode* HelpNode::helpNodeAt(int i) {
    if (i != 0) errorNumberWithIntWithIntWithInt(401, i, 0, 0);
    return this;
}

// Built afresh rather than field by field, so that a failed copy never frees the receiver's name.
Object* HelpNode::copy() const {
    Owned<HelpNode> twin(new_());
    twin->name(name_);
    twin->addContentsOf(this);
    return twin.release();
}

Object* HelpNode::free() {
    name_ = static_cast<char*>(sc_free(name_));
    return StrArray::free();
}

}  // namespace qel
