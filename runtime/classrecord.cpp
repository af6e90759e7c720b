/*
 * Builds the linked pair of records, class and metaclass, behind a C++ class, and creates
 * instances from it. The constructor fills in both records before it announces the class to the
 * message runtime. An instance gets its record as isa_ before initialize runs.
 */
#include "runtime/classrecord.h"

#include <cstdio>

#include "runtime/msgruntime.h"

namespace qel {

ClassRecord::ClassRecord(ClassRecord& metaclass, const char* name, ClassRecord* superclass, const char* ownIvarTypes,
                         std::size_t instanceSize, ClassOps ops, std::initializer_list<Method> methods)
    : superclass_(superclass),
      name_(name),
      ivarTypes_((superclass ? superclass->ivarTypes_ : std::string()) + (ownIvarTypes ? ownIvarTypes : "")),
      instanceSize_(instanceSize),
      flags_(IsClass),
      ops_(ops) {
    std::snprintf(metaclass.metaName_, sizeof metaclass.metaName_, "_%s", name);
    metaclass.name_ = metaclass.metaName_;
    metaclass.flags_ = IsMetaclass;
    metaclass.instanceClass_ = this;
    metaclass.instanceSize_ = sizeof(ClassRecord);
    // With Y below X, Y's metaclass has X's metaclass as superclass and the root metaclass as
    // isa_.
    if (superclass) {
        metaclass.isa_ = superclass->metaclass()->isa_;  // the root metaclass
        metaclass.superclass_ = superclass->metaclass();
    } else {
        // The root metaclass is its own isa_ and inherits from the root class, so a walk up from a
        // metaclass ends at that class.
        metaclass.isa_ = &metaclass;
        metaclass.superclass_ = this;
    }
    isa_ = &metaclass;
    for (const Method& m : methods)
        (m.classSide ? metaclass.methods_ : methods_).push_back(MethodEntry{m.name, 0, m.imp});
    msgClassRecordMade(this);
}

bool ClassRecord::inheritsFrom(const ClassRecord* cls) const {
    for (const ClassRecord* c = this; c; c = c->superclass_)
        if (c == cls) return true;
    return false;
}

Object* ClassRecord::new_() {
    // Owned holds the instance in case initialize throws.
    Owned<Object> obj(newNoInit());
    obj->initialize();
    return obj.release();
}

Object* ClassRecord::newNoInit() {
    Object* obj = ops_.create();
    obj->isa_ = this;
    return obj;
}

std::vector<ModuleDescriptor*>& registeredModules() {
    // Never destroyed: the descriptors live as long as the process, also where no
    // class record refers to them yet (the runtime not started in a loaded library).
    static auto* modules = new std::vector<ModuleDescriptor*>;
    return *modules;
}

}  // namespace qel
