#pragma once

// Selection Control: a Constant whose value is an Enum the operator picks an entry of.
// Output 1 carries the Enum, output 2 ("Ordinal") the number paired with the current
// entry. The entries can be replaced while a program runs through the control input
// "Enum Values". The initial value is kept as the text of the initial entry.

#include <cstdint>

#include "kinds/constant.h"

namespace qel {

class EnumConst : public Constant {
    QEL_CLASS(EnumConst, Constant)
public:
    Object* initialize() override;
    Object* awake() override;
    bool defValueRequiresScalar() const override { return true; }

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    // The "Enum Values" input's message.
    EnumConst* setEnumList();
    // Replaces the entries from an Enum (its pairs and current entry) or from texts
    // (ordinals 0 to n-1); refuses, changing nothing, what gives no list.
    EnumConst* enumValues(Container* entries);

    void execute() override;
    int executeAsyncStart() override;
    Constant* autoTrigger() override;
    NPortDevice* inferTypes() override;
    Constant* setModifiedIfNotInitialized() override;

    void getComponentFrom(const char* name, Stream* reader) override;
    // The Constant's texts, then every entry.
    void findUsing(FindEngine* finder) override;
    using Constant::findUsing;

private:
    // The ordinal of the current entry on output 2.
    void putOrdinalOut();
};

}  // namespace qel
