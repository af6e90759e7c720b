// The rows of the object-kind table, expanded from kinds.def in its keyword order, then
// the row that ends every walk. The class columns stay empty until bindClasses.

#include "model/devicetypetable.h"

namespace qel {

#define built(X) #X
#define planned(X) #X
#define noClass nullptr
#define QEL_KIND(keyword, menuName, helpName, model, carrier, icon, panel, detail, optMask, rangeLoop)           \
    {keyword, menuName, helpName, model, carrier, icon, panel, detail, optMask, nullptr, nullptr, nullptr, nullptr, \
     nullptr, nullptr, RangeLoop::rangeLoop},

DeviceTypeEntry deviceTypeTable[IPFiler::numKinds + 1] = {
#include "model/kinds.def"
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

#undef QEL_KIND
#undef noClass
#undef planned
#undef built

}  // namespace qel
