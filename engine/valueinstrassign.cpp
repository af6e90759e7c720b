// Assignments into part of a variable, and to a call of an automation object.

#include <string>
#include <vector>

#include "engine/valueinstr.h"
#include "expr/namescope.h"
#include "runtime/collection.h"
#include "runtime/namederrors.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcrecord.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/accesspath.h"
#include "values/comobject.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/conutils.h"

namespace qel {

using namespace valueinstr;

namespace {

// Steps of a record assignment path.
constexpr PCodeWord valueinstrassignStepSlice = 1121;
constexpr PCodeWord valueinstrassignStepField = 1123;
// A method step carries a name, then a count and that many parameter registers; a call step has
// the count and registers only.
constexpr PCodeWord valueinstrassignStepMethod = 1021;
constexpr PCodeWord valueinstrassignStepCall = 1037;

// Does not return, so callers may use the target after it without another test. The code tells the
// cases apart: 400 or 445, as chosen by resolveAssignTarget.
[[noreturn]] void emptyTarget(int code, const char* name) {
    source()->addErrorInfo("Must initialize entire variable (Array or Record)");
    source()->addErrorInfo("Cannot initialize part of an empty variable");
    source()->errorNumberWithStr(code, name);
}

// The variable an assignment changes in place: a local register (made private first)
// or the holder's value of a named variable.
struct Target {
    Owned<Container> local;
    // Not owned through this pointer: for a register it points into local, so the Target must live
    // as long as value is used. resolveAssignTarget never returns it null.
    Container* value = nullptr;
};

// The left side at p (3006 and a register, or a name); next receives the word after it.
Target resolveAssignTarget(const PCodeWord* p, RegisterFiles& regs, Object* current, const PCodeWord*& next) {
    Target target;
    if (p[0] == pcodetag::localLeftSide) {
        next = p + 2;
        QDC*& reg = slot(regs, p[1]);
        if (!reg) emptyTarget(400, "");
        // The copy must come before borrow, otherwise the target would wrap the shared container
        // and the change would show in its other holders.
        if (reg->refCount > 1) put(reg, qdcCopy(reg));
        target.local = borrow(reg);
        target.value = target.local.get();
        return target;
    }
    // A name is stored as a word count followed by that many words: with a count of 3 the next
    // part starts at p + 4.
    next = p + 1 + p[0];
    // The string must stay alive to the end of the function, since name points into it for the
    // lookups and the errors.
    const std::string text = wordText(p);
    const char* name = text.c_str();
    NameScope* scope = nameScopeOf(current);
    if (!scope) source()->errorNumberWithStr(603, name);
    if (is50CompatMode()) {
        // This lookup finds the closest item of whatever type, so the checks for being a variable,
        // being writable and having a value are made here one by one.
        NsItem item;
        if (!scope->findClosestItemNamedInto(name, &item)) source()->errorNumberWithStr(603, name);
        if (!isVariableNameSpaceType(item.type))
            source()->errorNumberWithStrWithStrWithStr(440, nameSpaceTypeName(item.type),
                                                       ", expected type Container for lhs of assignment: ", name);
        if (!item.overWritable) source()->errorNumberWithStr(444, name);
        // The value is looked at only when the item is set; an unset item and a value that is not
        // a Container both end in error 445.
        target.value = item.isSet ? dynamic_cast<Container*>(item.value) : nullptr;
        if (!target.value) emptyTarget(445, name);
        return target;
    }
    bool notSetYet = false, found = false;
    target.value = scope->findClosestVariableWithNameNotSetYetFound(name, &notSetYet, &found);
    if (target.value) return target;
    // The order of the tests picks the message: a variable not yet set gives 445, an unknown name
    // 603, and a name found without a value 400.
    if (notSetYet) emptyTarget(445, name);
    if (!found) source()->errorNumberWithStr(603, name);
    emptyTarget(400, name);
}

Container* converted(Container* value, Container* target) {
    // A nil value and a failed conversion are treated alike, so the result is never null.
    Container* c = value ? value->asType(target->evaltype()) : nullptr;
    if (!c) source()->errorNumberWithStrWithStr(464, "type of left-hand side.", "type of right-hand side of '='");
    return c;
}

// Reads the steps ending with 0; vs follows the path so that a range to the end of a
// dimension knows its size. Method and call steps name automation members: there the
// path answers the member's name and its parameter registers.
struct MemberStep {
    bool present = false;
    std::string name;
    std::vector<PCodeWord> parms;
};

void parseAccessPath(const PCodeWord* p, const VS* vs, RegisterFiles& regs, AccessPath& path, MemberStep& member) {
    for (;;) {
        const PCodeWord step = *p++;
        if (step == 0) return;
        if (step == valueinstrassignStepSlice) {
            AccessPathElement& e = path.add(PATH_SUBSCRIPTS);
            const std::int32_t n = *p++;
            // A description that is not an array is passed on as null. After the subscripts the
            // path continues in the element type, so a later range is measured against the right
            // dimension.
            p = readSlices(p, n, vs && qdcIsArrayDesc(vs) ? vs : nullptr, regs, e.spec);
            vs = vs ? vs->element : nullptr;
        } else if (step == valueinstrassignStepField) {
            const std::string field = wordText(p);
            p += 1 + p[0];
            AccessPathElement& e = path.add(PATH_FIELD);
            // The element gets its own copy of the name because field ends with this branch, while
            // the path is used after parsing.
            e.fieldName = sc_strdup(field.c_str());
            // An unknown field raises nothing here; vs becomes null and the remaining steps are
            // read without known sizes.
            const std::int16_t k = vs && vs->kind == QEL_RECORD ? qdcFieldIndex(vs, e.fieldName) : -1;
            vs = k >= 0 ? vs->fields[k].vs : nullptr;
        } else {
            // Member steps are kept apart from the path and add no element to it. A call step sets
            // no name, which the caller passes on as a null name.
            member.present = true;
            if (step == valueinstrassignStepMethod) {
                member.name = wordText(p);
                p += 1 + p[0];
            }
            const std::int32_t n = *p++;
            member.parms.assign(p, p + n);
            p += n;
        }
    }
}

// Borrowed values of parameter registers in a list, freed with it.
class MemberParms {
public:
    MemberParms(RegisterFiles& regs, const std::vector<PCodeWord>& list) : list_(Collection::new_()) {
        for (PCodeWord r : list) {
            // The value stays owned here until the list has it, and only then is it released; the
            // destructor frees it with the list.
            Owned<Container> value = borrow(regs.qdcs[r]);
            list_->add(value.get());
            (void)value.release();
        }
    }
    ~MemberParms() {
        list_->freeContents();
        list_->free();
    }
    // A copy would free the same list twice.
    MemberParms(const MemberParms&) = delete;
    MemberParms& operator=(const MemberParms&) = delete;
    Collection* get() const { return list_; }

private:
    Collection* list_;
};

}  // namespace

void evalAssignArraySlice(const PCodeWord* ip, RegisterFiles& regs, Object* current) {
    const PCodeWord* p = nullptr;
    Target target = resolveAssignTarget(ip + 3, regs, current, p);
    SubArraySpec spec;
    // The word after the left side is the number of slices, and the slices follow it. The target's
    // description supplies the sizes for open ranges.
    readSlices(p + 1, p[0], target.value->vsp(), regs, spec);
    Owned<Container> value = borrow(regs.qdcs[operand<PCodeOp::eval_assign_array_slice, 1>(ip)]);
    // Converting before the copy means that a value of an unsuitable type raises while the target
    // is still unchanged.
    Container* assigned = converted(value.get(), target.value);
    target.value->copyIntoSubArrayFrom(&spec, assigned);
    put(slot(regs, operand<PCodeOp::eval_assign_array_slice, 0>(ip)), qdcCopy(assigned->qdp()));
}

void evalAssignRecordSlice(const PCodeWord* ip, RegisterFiles& regs, Object* current) {
    const PCodeWord* p = nullptr;
    Target target = resolveAssignTarget(ip + 3, regs, current, p);
    AccessPath path;
    MemberStep member;
    parseAccessPath(p, target.value->vsp(), regs, path, member);
    Owned<Container> value = borrow(regs.qdcs[operand<PCodeOp::eval_assign_record_slice, 1>(ip)]);
    if (!value) raiseNamed(source(), NamedError::noValueAssign);
    auto* object = dynamic_cast<ComObject*>(target.value);
    // An automation object takes the property put for a member step or a path of exactly one step.
    // A longer path without a member goes on to the general copy below.
    if (object && (member.present || path.steps().size() == 1)) {
        // A property put: a field, or a member with parameters.
        if (member.present) {
            MemberParms parms(regs, member.parms);
            object->setFieldNamedToParmsNumParms(member.name.empty() ? nullptr : member.name.c_str(), value.get(),
                                                 parms.get(), static_cast<int>(member.parms.size()));
        } else {
            object->setFieldNamedTo(path.steps()[0].fieldName, value.get());
        }
        put(slot(regs, operand<PCodeOp::eval_assign_record_slice, 0>(ip)), qdcCopy(value->qdp()));
        return;
    }
    if (member.present)
        source()->errorNumberWithStrWithStr(313, "'obj(params) = xx' or 'obj.y(p) = xx'",
                                            "for 'obj' being other than an Automation Object");
    Container* assigned = nullptr;
    // The call can answer through assigned the value it really stored, and that becomes the
    // result; if it leaves it null, the right-hand value is used.
    target.value->copyIntoSubArrayRecordNumSubsFromSourceAlt(path.steps().data(), static_cast<int>(path.steps().size()),
                                                             value.get(), &assigned);
    put(slot(regs, operand<PCodeOp::eval_assign_record_slice, 0>(ip)),
        qdcCopy((assigned ? assigned : value.get())->qdp()));
}

void evalAssignFunction(const PCodeWord* ip, RegisterFiles& regs) {
    if (!is50CompatMode())
        source()->errorNumberWithStrWithStr(313, "'obj(params) = xx'", " except in Standard Compatibility Mode");
    QDC* left = regs.qdcs[operand<PCodeOp::eval_assign_function, 0>(ip)];
    Owned<Container> target = borrow(left);
    // A nil left side also ends up with a null object here and gets the same error as a value of a
    // wrong type, reported as "nil".
    auto* object = dynamic_cast<ComObject*>(target.get());
    if (!object) {
        source()->addErrorInfo("'obj(params) = xx' requires a type ActiveX Automation for 'obj'");
        const char* type = left ? qdcTypeName(left->vs) : "nil";
        source()->errorNumberWithStrWithStr(440, type ? type : "nil", ", expected type ActiveX Object");
    }
    Owned<Container> value = borrow(regs.qdcs[operand<PCodeOp::eval_assign_function, 2>(ip)]);
    // The four fixed operands fill ip[1] to ip[4], so the parameter registers begin at ip + 5, as
    // many as the last of those operands says.
    const std::vector<PCodeWord> list(ip + 5, ip + 5 + operand<PCodeOp::eval_assign_function, 3>(ip));
    MemberParms parms(regs, list);
    // The null name stands for the object itself being called. Unlike in evalAssignRecordSlice, a
    // nil value is not refused: it is passed on, and the result register becomes empty.
    object->setFieldNamedToParmsNumParms(nullptr, value.get(), parms.get(), static_cast<int>(list.size()));
    put(slot(regs, operand<PCodeOp::eval_assign_function, 1>(ip)), value ? qdcCopy(value->qdp()) : nullptr);
}

}  // namespace qel
