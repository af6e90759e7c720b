#pragma once

// For Range: runs its body with the index From, From + Step, ... up to Thru.

#include "kinds/loopobject.h"

namespace qel {

class Real;

class FromThru : public LoopObject {
    QEL_CLASS(FromThru, LoopObject)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;

    double startValue() override;
    double thruValue() override;
    double stepValue() override;
    // The properties' handlers.
    void startValue(double* value) { *value = startValue(); }
    void thruValue(double* value) { *value = thruValue(); }
    void stepValue(double* value) { *value = stepValue(); }
    FromThru* startValue(const double* value);
    FromThru* thruValue(const double* value);
    FromThru* stepValue(const double* value);

private:
    Real* from_ = nullptr;
    Real* thru_ = nullptr;
    Real* step_ = nullptr;
};

}  // namespace qel
