#pragma once

// Regression: fits a line, a logarithmic, exponential or power curve (least squares on
// a straight line after taking logarithms of x, y or both) or a polynomial of a chosen
// order (the normal equations) to (x, y) points; outputs the fitted points, the
// coefficients and the goodness of fit.

#include <cstdint>

#include "model/nportdev.h"

namespace qel {

class Enum;
class Int;

class BiVarRegr : public NPortDevice {
    QEL_CLASS(BiVarRegr, NPortDevice)
public:
    enum Fit : std::int32_t { linear, logarithmic, exponential, power, polynomial };

    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }
    const char* helpLinkName() const override;
    // "(attr fit LIN)" and "(attr order 2)" of the menu's template.
    void getAttributeFrom(const char* word, Stream* reader) override;

    Enum* fitComponent() const { return fit_; }
    Int* orderComponent() const { return order_; }
    std::int32_t fit() const;
    BiVarRegr* fit(std::int32_t value);
    std::int32_t order() const;
    // An order below 1 becomes 1 and raises 404.
    BiVarRegr* order(std::int32_t value);
    bool isPolynomialFit() const { return fit() == polynomial; }
    // An order set below 1 is put back to 1 and refused with 404.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // The fitted equation, "C0 + C1*x" and so on.
    const char* regrEqn() const;

    // The outputs tagged "OutCoords", "Coeffs" and "Goodness" get values to fill.
    NPortDevice* preRun() override;
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    // The coefficients, the goodness and the fitted y of the points.
    struct Result;
    void fitLine(std::int32_t fit, const double* xy, std::int32_t n, Result& r) const;
    void fitPolynomial(std::int32_t m, const double* xy, std::int32_t n, Result& r) const;
    [[noreturn]] void orderTooLow() const;

    Enum* fit_ = nullptr;  // owned
    Int* order_ = nullptr;
};

}  // namespace qel
