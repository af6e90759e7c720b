#pragma once

// Collector: gathers the values arriving on its "Data" input and, when its XEQ input
// fires, outputs them as one array and starts afresh. In 1-D mode every value is
// flattened onto one linear array; in n+1 mode each value is one slice of an array of
// one more dimension, whose outer size grows by doubling and is cut at output.

#include <cstdint>

#include "kinds/clearable.h"

namespace qel {

class Container;
class Enum;

class Collector : public Clearable {
    QEL_CLASS(Collector, Clearable)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;

    bool oneDArrayOut() const;
    Collector* oneDArrayOut(bool flag);
    // The shape choice the open view steps: "1 Dim Array" 0, "n+1 Dim Array" 1.
    Enum* oneDArrayEnum() const { return shapeChoice_; }
    // A new shape counts as an edit and is inferred afresh.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void clear() override;
    // 999 without the input tagged "Data".
    NPortDevice* preRun() override;
    // The compiled engines: a value arrived, the XEQ input fired.
    void executeDataPins() override;
    void executeXeqPin() override;
    // The interpretive engine: collects a value that arrived, and outputs only when XEQ
    // fired; otherwise the activation ends without output.
    ControlCode executeWith(InterpThread* thread) override;
    // Only when every run starts from nothing.
    NPortDevice* inferTypes() override;

private:
    void collect(Container* in);
    void appendFlat(Container* in);
    void appendSlice(Container* in);
    // Puts the slice's elements at slice place index of the collection.
    void storeSlice(Container* slice, std::int32_t index);
    // Checks what the collection takes; a failure drops the collection.
    Container* converted(Container* in);
    void output();
    [[noreturn]] void dropAndRaise(int n, const char* text);

    Container* collected_ = nullptr;
    Enum* shapeChoice_ = nullptr;  // owned
    std::int32_t lastSlice_ = 0;
    std::int32_t sliceCapacity_ = 0;
    InputTerm* dataInput_ = nullptr;  // not owned
};

}  // namespace qel
