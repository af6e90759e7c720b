#include "model/iperror.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/context.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/strarray.h"

namespace qel {

// An object whose kind name cannot be read once raises is set: asking for it raises.
class UnnamedKind : public FakeKind {
    QEL_CLASS(UnnamedKind, FakeKind)
public:
    const char* defaultName() const override {
        if (!raises) return FakeKind::defaultName();
        errAddInfo("from the kind name");
        Object::classRecord()->errorNumberWithStr(302, "y");
        return "";
    }
    bool raises = false;
};
QEL_DEFINE_CLASS(UnnamedKind, nullptr);

namespace {

// Keeps the information lines of the errors it is asked to show.
class ShownRecorder : public ClassRecord {
public:
    void reportError() override {
        shown.emplace_back();
        for (int i = 0; errorState.errorInfo && i < errorState.errorInfo->size(); ++i)
            shown.back().emplace_back(errorState.errorInfo->strAt(i));
        message = errorState.errorMessageBuffer;
    }
    bool isInteractive() override { return interactive; }
    std::vector<std::vector<std::string>> shown;
    std::string message;
    bool interactive = true;
};

const std::vector<std::string> caution = {
    "CAUTION:  The program currently loaded into Xo Qel may",
    "have been corrupted!  To save any changes to this program,",
    "use a new file name. Then exit and restart Xo Qel. ",
    "",
    "Xo Qel will not let you overwrite any existing file until",
    "you exit and restart Xo Qel.",
    "",
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Main holds the user function Outer, which holds the user object Inner, which holds
// the object Leaf; the function G stands alone; Top is an object of Main.
class IPErrorTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        program = make<RootContext>();
        outer = placed(UserFunc::new_(), "Outer", nullptr);
        inner = placed(Context::new_(), "Inner", outer);
        leaf = placed(FakeKind::new_(), "Leaf", inner);
        g = placed(UserFunc::new_(), "G", nullptr);
        top = placed(FakeKind::new_(), "Top", program);
        reporter = IPError::reporter(&shows);
    }
    // Named and put into the holder, or among the program's functions without one.
    template <class X>
    X* placed(X* object, const char* name, Context* holder) {
        object->name(name);
        if (holder) {
            holder->addDevice(object);
        } else {
            object->IDNumber(-1);
            program->addLocalUF(object);
        }
        return object;
    }
    // Raises the error with the source given, then reports it as start-up does.
    std::vector<std::string> report(int code, Object* source) {
        escGuard([&] { Object::classRecord()->errorNumberWithStr(code, "x"); },
                 [&](int) {
                     errorState.errorSource = source;
                     reporter->reportError();
                 });
        errorState.errorSource = nullptr;
        return shows.shown.empty() ? std::vector<std::string>{} : shows.shown.back();
    }

    ShownRecorder shows;
    ClassRecord* reporter = nullptr;
    RootContext* program = nullptr;
    UserFunc* outer = nullptr;
    UserFunc* g = nullptr;
    Context* inner = nullptr;
    FakeKind* leaf = nullptr;
    FakeKind* top = nullptr;
};

TEST_F(IPErrorTest, LinesTieTheErrorToTheProgram) {
    const std::string leafType = std::string("Object type: ") + leaf->defaultName();
    const struct {
        const char* what;
        int code;
        Object* source;
        bool interactive;
        std::vector<std::string> lines;
    } cases[] = {
        {"an object in a user object in a function", 621, leaf, true,
         {"Object title: Leaf", leafType, "In UserFunction: Outer"}},
        {"a user function itself", 621, g, true, {"UserFunction:  G"}},
        {"a user object in a function", 621, inner, true,
         {"Object title: Inner", std::string("Object type: ") + inner->defaultName(), "In UserFunction: Outer"}},
        {"an object of the main program", 621, top, true, {"Object title: Top", leafType}},
        {"a serious error", 999, leaf, true, caution + std::vector<std::string>{"Object title: Leaf", leafType,
                                                                                "In UserFunction: Outer"}},
        {"a serious error without a source", 999, nullptr, true, caution},
        {"a serious error on the console", 999, nullptr, false, {}},
        {"an ordinary error without a source", 621, nullptr, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shows.interactive = c.interactive;
        EXPECT_EQ(report(c.code, c.source), c.lines);
        errClear();
    }
}

// The object and every object that called it show the error.
TEST_F(IPErrorTest, TheSourceAndItsCallersAreHighlighted) {
    report(621, leaf);
    EXPECT_TRUE(leaf->haveErrorHighlight());
    EXPECT_TRUE(inner->haveErrorHighlight());
    EXPECT_TRUE(outer->haveErrorHighlight());
    EXPECT_FALSE(g->haveErrorHighlight());
}

// The lines come after those the error already had.
TEST_F(IPErrorTest, TheErrorsOwnLinesStayFirst) {
    escGuard(
        [&] {
            errAddInfo("from the raise");
            Object::classRecord()->errorNumberWithStr(621, "x");
        },
        [&](int) {
            errorState.errorSource = g;
            reporter->reportError();
        });
    errorState.errorSource = nullptr;
    ASSERT_EQ(shows.shown.size(), 1u);
    EXPECT_EQ(shows.shown[0], (std::vector<std::string>{"from the raise", "UserFunction:  G"}));
}

// A raise while the lines are gathered is dropped: the user is told the error that
// failed, with the lines gathered before the raise.
TEST_F(IPErrorTest, ARaiseWhileGatheringKeepsTheReportedError) {
    auto* bad = placed(UnnamedKind::new_(), "Bad", program);
    bad->raises = true;
    std::string message;
    int code = 0;
    Object* source = nullptr;
    escGuard([&] { Object::classRecord()->errorNumberWithStr(621, "x"); },
             [&](int) {
                 message = errorState.errorMessageBuffer;
                 errorState.errorSource = bad;
                 reporter->reportError();
                 code = escGetCode();
                 source = errorState.errorSource;
             });
    errorState.errorSource = nullptr;
    ASSERT_EQ(shows.shown.size(), 1u);
    EXPECT_EQ(shows.shown[0], (std::vector<std::string>{"Object title: Bad"}));
    EXPECT_EQ(shows.message, message);
    EXPECT_EQ(code, 621);
    EXPECT_EQ(source, bad);
    EXPECT_TRUE(bad->haveErrorHighlight());
}

}  // namespace
}  // namespace qel
