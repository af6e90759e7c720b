#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "values/runsession.h"

namespace qel {
namespace {

// An engine's operation installs the session its run already stands in: the run's error
// must stay where its reporters look once the operation ends.
TEST(RunSessions, OnlyAnotherSessionHasAnErrorSourceOfItsOwn) {
    Owned<StrArray> source(StrArray::new_());
    raisedCode([&] { source->errorNumber(923); });
    {
        const RunSessionScope same(runSession());
        EXPECT_EQ(errorState.errorSource, source.get());
        RunSession own = runSession();
        const RunSessionScope other(own);
        EXPECT_EQ(&runSession(), &own);
        EXPECT_EQ(errorState.errorSource, nullptr);
    }
    EXPECT_EQ(&runSession(), &processSession());
    EXPECT_EQ(errorState.errorSource, source.get());
    errClear();
}

}  // namespace
}  // namespace qel
