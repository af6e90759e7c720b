#pragma once

// Comparator: compares a test value with a reference under one relation, point by
// point. "Failures" always fires with the failing points as (index, test value)
// coordinates; "Passed" fires when none failed, "Failed" when any did.

#include <cstdint>

#include "model/nportdev.h"

namespace qel {

class Coord;
class Enum;

class Comparator : public NPortDevice {
    QEL_CLASS(Comparator, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }
    bool hasConditionalOutputs() const override { return true; }

    // The relational operator code: == 11, != 10, < 12, > 13, <= 14, >= 15.
    std::int32_t relation() const;
    Comparator* relation(std::int32_t code);
    // The relation as the open view edits it, one string per operator.
    Enum* relOp() const { return relationChoice_; }
    // A new relation counts as an edit.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // The form the menu writes: (attr relation "==").
    void getAttributeFrom(const char* word, Stream* reader) override;

    // A value that is not a Coord must be a scalar or linear array (412) that can
    // become Real (464).
    void verifyInputTerminal(InputTerm* pin) override;
    void execute() override;
    void queryOutputPinsState(std::uint8_t* fired) const override;
    NPortDevice* propagate(InterpThread* thread) override;
    NPortDevice* inferTypes() override;

    // True when every point of test holds the relation to ref; the failing points go to
    // failures as (index, test value).
    static bool compare(const NPortDevice* owner, Container* ref, Container* test, std::int32_t relation,
                        Coord* failures);

private:
    bool fires(const OutputTerm* pin) const;

    Coord* failureList_ = nullptr;
    Enum* relationChoice_ = nullptr;  // owned
    bool failed_ = false;
};

}  // namespace qel
