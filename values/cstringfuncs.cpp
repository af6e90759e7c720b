#include "values/cstring.h"

namespace qel {

Container* CString::applyArgsCount(FuncCode code, Container** args, int count) {
    return super::applyArgsCount(code, args, count);
}

}  // namespace qel
