/*
 * Gives the multipliers that carry angles between radians and a numbered unit.
 */
#include "values/trigmode.h"

#include "runtime/namederrors.h"
#include "runtime/object.h"

namespace qel {

double trigFactorFromRadians(int unit, const Object* source) {
    switch (unit) {
    case 1: return 1;
    case 2: return 57.29577951308232;
    // 200/π: a right angle of π/2 radians becomes 100.
    case 3: return 63.66197723675814;
    default: raiseNamed(source, NamedError::illegalUnit);
    }
}

double trigFactorToRadians(int unit) {
    switch (unit) {
    case 2: return 0.017453292519943295;
    case 3: return 0.015707963267948967;
    // Covers radians and, without an error, every other number.
    default: return 1;
    }
}

}  // namespace qel
