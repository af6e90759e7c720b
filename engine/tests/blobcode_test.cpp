#include <gtest/gtest.h>

#include <string>

#include "engine/codelister.h"
#include "engine/contextcompile.h"
#include "engine/pcode.h"
#include "engine/tests/graphtesting.h"
#include "runtime/owned.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {

namespace {

class BlobCodeTest : public GraphTest {
protected:
    static std::string compiledListing(const std::vector<NPortDevice*>& objects, bool debugging) {
        engineSession().debuggingEnabledForCompiler = debugging;
        Owned<PCode> code(compileContext(nullptr, objects, false));
        return listCode(code->words(), code->refs());
    }
};

}  // namespace

TEST_F(BlobCodeTest, WhileTracingTheGuardPhasesWriteTheirTreesInPipelineOrder) {
    TempFolder tmp;
    ScopedEnv tmpdir{"TMPDIR", tmp.path().c_str()};
    GraphKind* test = maker("If", 0, 2, 0, true);
    GraphKind* then = maker("Then", 1, 0);
    then->connectInputTo(1, test, 1);
    errorState.debugLevel = 1;
    compiledListing({test, then}, false);
    errorState.debugLevel = 0;
    engineSession().traces.closeAll();
    const std::string guards = fileText(tmp.file("guard.debug"));
    const std::size_t before = guards.find("\nBefore creating Guarded Blobs:\n>>> ContextBlob");
    const std::size_t cache = guards.find("\n\n*** guard cache ***\n parent blob: If\n");
    const std::size_t after = guards.find("\nAfter creating and coalescing Guarded Blobs:\n>>> ContextBlob");
    ASSERT_NE(before, std::string::npos) << guards;
    ASSERT_NE(cache, std::string::npos) << guards;
    ASSERT_NE(after, std::string::npos) << guards;
    EXPECT_LT(before, cache);
    EXPECT_LT(cache, after);
    EXPECT_NE(guards.find(">>> GuardedBlob", after), std::string::npos) << "the wrapped tree is traced";
    EXPECT_NE(fileText(tmp.file("blobs.debug")).find("\nAfter coalescing Guarded Blobs:\n"), std::string::npos);
}

}  // namespace qel
