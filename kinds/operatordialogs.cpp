#include "kinds/operatordialogs.h"

namespace qel {

OperatorDialogs& operatorDialogs() {
    static OperatorDialogs hooks;
    return hooks;
}

}  // namespace qel
