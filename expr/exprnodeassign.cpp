// Assignments into part of a value: an element or slice of an array, a record's field,
// and paths of the two. The formula's own copy of the variable is changed and then
// becomes the variable's value; the value that arrived stays as it was.

#include <memory>
#include <string>
#include <vector>

#include "expr/exprnode.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "values/container.h"
#include "values/conutils.h"
#include "values/fieldview.h"
#include "values/record.h"

namespace qel {

namespace {

// The steps of a left side past its leading name, their field names owned here. The
// value reached so far gives the sizes that a range to "*" needs; the walk only reads,
// so fields of single records are read in place.
class PartPath {
public:
    PartPath(Container* target, Object* symTab) : symTab_(symTab), reached_(target) {}
    PartPath(const PartPath&) = delete;
    PartPath& operator=(const PartPath&) = delete;
    ~PartPath() {
        for (AccessPathElement& e : steps_)
            if (e.kind == PATH_FIELD) sc_free(e.fieldName);
    }

    void walk(const ExprNode* node) {
        switch (node->op()) {
        case ExprOp::NAMECONST:
            return;
        case ExprOp::ARRAY_SLICE:
            return subscripts(node);
        case ExprOp::RECORD_SLICE: {
            const ExprNode* left = node->childNode();
            const ExprNode* right = left->sibling();
            walk(left);
            field(right->opStr());
            if (right->op() == ExprOp::ARRAY_SLICE) subscripts(right);
            return;
        }
        default:
            node->errorNumberWithStr(600, "Illegal left hand side '");
        }
    }
    std::vector<AccessPathElement>& steps() { return steps_; }

private:
    void subscripts(const ExprNode* slice) {
        AccessPathElement e{};
        e.kind = PATH_SUBSCRIPTS;
        slice->subscriptSpecOf(symTab_, reached_, e.spec);
        steps_.push_back(e);
        if (reached_) reached_ = made_.emplace_back(reached_->copySubArrayTo(&steps_.back().spec, nullptr)).get();
    }
    void field(const char* name) {
        AccessPathElement e{};
        e.kind = PATH_FIELD;
        e.fieldName = sc_strdup(name ? name : "");
        steps_.push_back(e);
        auto* record = dynamic_cast<Record*>(reached_);
        const std::int16_t i = record ? record->schemaFieldNdx(name) : -1;
        if (i < 0) reached_ = nullptr;
        else if (record->isScalar()) reached_ = views_.emplace_back(std::make_unique<FieldView>(*record, i, 0))->value();
        else reached_ = made_.emplace_back(record->getFieldNamed(name)).get();
    }

    Object* symTab_;
    Container* reached_;
    // Parts the walk made, and views into the target or into those parts, which go first.
    std::vector<Owned<Container>> made_;
    std::vector<std::unique_ptr<FieldView>> views_;
    std::vector<AccessPathElement> steps_;
};

}  // namespace

const char* ExprNode::leadingNameOf(const ExprNode* left) {
    while (left && left->op() == ExprOp::RECORD_SLICE) left = left->childNode();
    return left && left->opStr() ? left->opStr() : "";
}

Container* ExprNode::assignToRecordExprNodeRhsEvaldSymTab(Container* target, ExprNode* left, Container* value,
                                                          Object* symTab) {
    PartPath path(target, symTab);
    path.walk(left);
    std::vector<AccessPathElement>& steps = path.steps();
    if (steps.size() == 1 && steps[0].kind == PATH_SUBSCRIPTS) {
        Container* converted = value->asType(target->evaltype());
        if (!converted) left->errorNumberWithStrWithStr(464, "type of left-hand side.", "type of right-hand side of '='");
        target->copyIntoSubArrayFrom(&steps[0].spec, converted);
        return converted;
    }
    Container* converted = nullptr;
    target->copyIntoSubArrayRecordNumSubsFromSourceAlt(steps.data(), static_cast<int>(steps.size()), value, &converted);
    return converted ? converted : value;
}

Container* ExprNode::evalAssignPart(Object* symTab, ExprNode* target, Container* value) {
    const char* name = leadingNameOf(target);
    bool found = false;
    Container* held = sharedVarFromNameFrom(name, symTab, &found);
    if (!found) errorNumberWithStr(603, name);
    if (!held) {
        addErrorInfo("Must initialize entire variable (Array or Record)");
        addErrorInfo("Cannot initialize part of an empty variable");
        errorNumberWithStr(400, name);
    }
    Owned<Container> changed(static_cast<Container*>(held->copy()));
    Container* stored = assignToRecordExprNodeRhsEvaldSymTab(changed.get(), target, value, symTab);
    Owned<Container> answer(static_cast<Container*>(stored->copy()));
    assignNameValue(name, symTab, changed.get(), false);
    return answer.release();
}

}  // namespace qel
