#include "textio/textioinstall.h"

#include "expr/transactionfactory.h"
#include "textio/iotransbuilder.h"

namespace qel {

void installTextio() {
    // This layer's classes register here, before any hook can make one.
    setTransactionFactory(transactionGrammar());
}

}  // namespace qel
