#pragma once

// Base of every object that others watch or that is saved as keyword-block text:
// dependents with change notification, and the keyword save/read protocol.

#include <cstdint>

#include "runtime/change.h"
#include "runtime/object.h"

namespace qel {

class Collection;
class Stream;

class DepObject : public Object {
    QEL_CLASS(DepObject, Object)
public:
    // Dependents: references only, never owned.
    DepObject* addDependent(Object* dependent);
    DepObject* removeDependent(Object* dependent);
    Collection* dependents() const { return dependents_; }

    DepObject* changed();
    DepObject* changed(Change change);
    DepObject* changedAt(int index);
    DepObject* changedAt(Change change, int index);
    virtual void updateBecauseChangedAt(Object* sender, Change change, int index);
    void dependentsUpdateBecauseChangedAt(Object* sender, Change change, int index);

    // Selector given by id or by name; missing arguments are 0.
    void eachDependentPerform(Selector sel);
    void eachDependentPerformWith(Selector sel, Word a1);
    void eachDependentPerformWithWith(Selector sel, Word a1, Word a2);
    void eachDependentPerformWithWithWith(Selector sel, Word a1, Word a2, Word a3);
    void eachDependentPerformWithWithIntWithInt(Selector sel, Word a1, std::int16_t a2, std::int32_t a3);

    // Keyword protocol.
    virtual void saveToLevel(Stream* writer, int level);
    DepObject* getFrom(Stream* reader);
    virtual void getFrom(const char* keyword, Stream* reader);

    Object* copy() const override;
    Object* copyFrom(const Object* other) override;
    Object* free() override;

private:
    Collection* dependents_ = nullptr;
};

}  // namespace qel
