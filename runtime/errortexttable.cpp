/*
 * Expands errors.def into one array and searches it from the front; the row numbered -1 must come
 * last, since it stops the search and serves unknown numbers.
 */
#include "runtime/errortexttable.h"

namespace qel {

const ErrorText errorTextTable[] = {
#define QEL_ERROR(number, kind, text) {number, ErrorKind::kind, text},
#include "runtime/errors.def"
#undef QEL_ERROR
};

const ErrorText* errorRowFor(int n) {
    for (const ErrorText* row = errorTextTable; row->number != -1; ++row)
        if (row->number == n) return row;
    return nullptr;
}

const ErrorText& unknownErrorRow() { return errorTextTable[sizeof errorTextTable / sizeof errorTextTable[0] - 1]; }

}  // namespace qel
