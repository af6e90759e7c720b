/*
 * Checks how an object tells its dependents about changes, and how it reads itself from a stream
 * keyword by keyword. Watcher classes append what they receive to one static log, which the
 * fixture clears before each test, so a comparison covers receivers, arguments and order at once.
 * For reading, a scripted stream hands out keywords and keeps a trail of the calls made on it.
 * Objects from make belong to the fixture, which frees them at teardown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/depobject.h"
#include "runtime/errors.h"
#include "runtime/stream.h"
#include "runtime/testsupport/cautionrecorder.h"

namespace qel {

// Records every notification it receives, in one log shared by all watchers.
class DepWatcher : public DepObject {
    QEL_CLASS(DepWatcher, DepObject)
public:
    struct Note {
        Object* receiver;
        Object* sender;
        int aspect;
        int index;
        bool operator==(const Note&) const = default;
    };
    static std::vector<Note> log;

    void updateBecauseChangedAt(Object* sender, Change change, int index) override {
        // Logged before onUpdate runs, so changes the callback makes to the dependents cannot
        // disturb this entry.
        log.push_back({this, sender, aspectOf(change), index});
        if (onUpdate) onUpdate();
    }
    // Folds three words into one note: a lands in aspect and b + c in index, with no sender.
    void noteWithWith(Word a, Word b, Word c) { log.push_back({this, nullptr, static_cast<int>(a), static_cast<int>(b + c)}); }

    std::function<void()> onUpdate;
};

// A dependent outside the DepObject tree with its own notification method.
class PlainWatcher : public Object {
    QEL_CLASS(PlainWatcher, Object)
public:
    // The negated index shows in the log that this method ran and not updateBecauseChangedAt.
    void seen(Object* sender, Change change, int index) { DepWatcher::log.push_back({this, sender, aspectOf(change), -index}); }
};

// Passes what it is told on to its own dependents.
class DepRelay : public DepObject {
    QEL_CLASS(DepRelay, DepObject)
public:
    void updateBecauseChangedAt(Object* sender, Change change, int index) override {
        // Hands on the sender it was given, not itself, so the far end still sees where the change
        // began.
        dependentsUpdateBecauseChangedAt(sender, change, index);
    }
};

// Reads the keyword "name" and leaves every other keyword to DepObject.
class DepNamed : public DepObject {
    QEL_CLASS(DepNamed, DepObject)
public:
    using DepObject::getFrom;
    // Defined further down because its body needs the complete ScriptedReader.
    void getFrom(const char* keyword, Stream* reader) override;
    std::vector<std::string> read;
};

// A reader that answers a fixed list of keywords and logs what it is asked.
class ScriptedReader : public Stream {
    QEL_CLASS(ScriptedReader, Stream)
public:
    const char* nextKey() override {
        trail.push_back("nextKey");
        // A null answer marks the end of the block; that last call is in the trail as well.
        return next < keys.size() ? keys[next++] : nullptr;
    }
    void findClosure() override { trail.push_back("findClosure"); }
    std::vector<const char*> keys;
    std::size_t next = 0;
    std::vector<std::string> trail;
};

void DepNamed::getFrom(const char* keyword, Stream* reader) {
    // The cast is unchecked, so a DepNamed may only read from a ScriptedReader.
    static_cast<ScriptedReader*>(reader)->trail.push_back(std::string("get ") + keyword);
    if (std::string(keyword) == "name")
        read.emplace_back(keyword);
    else
        DepObject::getFrom(keyword, reader);
}

std::vector<DepWatcher::Note> DepWatcher::log;

QEL_DEFINE_CLASS(DepWatcher, nullptr, QEL_METHOD("note:with:with:", &DepWatcher::noteWithWith));
QEL_DEFINE_CLASS(PlainWatcher, nullptr, QEL_METHOD("updateBecause:changed:at:", &PlainWatcher::seen));
QEL_DEFINE_CLASS(DepRelay, nullptr);
QEL_DEFINE_CLASS(DepNamed, nullptr);
QEL_DEFINE_CLASS(ScriptedReader, nullptr);

namespace {

class Dependents : public ::testing::Test {
protected:
    void SetUp() override { DepWatcher::log.clear(); }
    void TearDown() override {
        // Frees in order of creation, so a model made first goes before its dependents. An object
        // in this list must not be freed by the test itself.
        for (Object* obj : owned) obj->free();
        errClear();
    }
    template <class X>
    X* make() {
        X* obj = X::new_();
        owned.push_back(obj);
        return obj;
    }
    std::vector<Object*> owned;
};

using Note = DepWatcher::Note;

TEST_F(Dependents, ChangedWithoutDependentsCreatesNoCollection) {
    auto* model = make<DepObject>();
    model->changed();
    // Removing from an object that has no dependents is harmless and creates no collection either.
    model->removeDependent(model);
    EXPECT_EQ(model->dependents(), nullptr);
}

TEST_F(Dependents, EveryFormOfChangedTellsEachDependentOnceInOrder) {
    auto* model = make<DepObject>();
    auto* first = make<DepWatcher>();
    auto* second = make<DepWatcher>();
    // The second add of first changes nothing, which is why the size stays 2.
    EXPECT_EQ(model->addDependent(first)->addDependent(second)->addDependent(first), model);
    EXPECT_EQ(model->dependents()->size(), 2);

    // A form that omits the aspect or the index must deliver 0 for it. The index 70000 does not
    // fit in 16 bits, so a narrowed index would show.
    const struct {
        std::function<DepObject*()> send;
        int aspect, index;
    } cases[] = {
        {[&] { return model->changed(); }, 0, 0},
        {[&] { return model->changed(Change::value); }, 12, 0},
        {[&] { return model->changedAt(7); }, 0, 7},
        {[&] { return model->changedAt(Change::dataArrived, 70000); }, 3, 70000},
    };
    for (const auto& c : cases) {
        DepWatcher::log.clear();
        EXPECT_EQ(c.send(), model);
        EXPECT_EQ(DepWatcher::log, (std::vector<Note>{{first, model, c.aspect, c.index},
                                                      {second, model, c.aspect, c.index}}));
    }
}

TEST_F(Dependents, RemovedDependentIsNoLongerTold) {
    auto* model = make<DepObject>();
    auto* a = make<DepWatcher>();
    auto* b = make<DepWatcher>();
    model->addDependent(a)->addDependent(b)->removeDependent(a);
    model->changed();
    EXPECT_EQ(DepWatcher::log, (std::vector<Note>{{b, model, 0, 0}}));
}

TEST_F(Dependents, WalkContinuesByPositionWhenDependentsChangeDuringIt) {
    auto* model = make<DepObject>();
    auto* a = make<DepWatcher>();
    auto* b = make<DepWatcher>();
    auto* c = make<DepWatcher>();
    auto* late = make<DepWatcher>();
    model->addDependent(a)->addDependent(b)->addDependent(c);
    // Once this has run the collection holds b, c, late and the walk goes on at position 1. So c
    // comes next and b is missed in this round.
    a->onUpdate = [&] {
        model->removeDependent(a);
        model->addDependent(late);
    };
    model->changed();
    // a's removal moves b into the position already walked; late is reached at the end.
    EXPECT_EQ(DepWatcher::log, (std::vector<Note>{{a, model, 0, 0}, {c, model, 0, 0}, {late, model, 0, 0}}));
}

TEST_F(Dependents, RelayPassesTheFirstSenderOn) {
    auto* model = make<DepObject>();
    auto* relay = make<DepRelay>();
    auto* view = make<DepWatcher>();
    model->addDependent(relay);
    relay->addDependent(view);
    model->changedAt(Change::outputAdded, 9);
    EXPECT_EQ(DepWatcher::log, (std::vector<Note>{{view, model, 5, 9}}));
}

TEST_F(Dependents, EachRunOfOneClassIsToldThroughThatClassesMethod) {
    auto* model = make<DepObject>();
    auto* w1 = make<DepWatcher>();
    auto* w2 = make<DepWatcher>();
    auto* p1 = make<PlainWatcher>();
    auto* p2 = make<PlainWatcher>();
    auto* w3 = make<DepWatcher>();
    // The order makes three runs: two DepWatchers, two PlainWatchers, one DepWatcher. A method
    // looked up for one run must not be used for the next, and w3 shows that switching back works
    // too.
    model->addDependent(w1)->addDependent(w2)->addDependent(p1)->addDependent(p2)->addDependent(w3);
    model->changedAt(Change::inputAdded, 2);
    EXPECT_EQ(DepWatcher::log, (std::vector<Note>{{w1, model, 4, 2},
                                                  {w2, model, 4, 2},
                                                  {p1, model, 4, -2},
                                                  {p2, model, 4, -2},
                                                  {w3, model, 4, 2}}));
}

TEST_F(Dependents, EachDependentPerformTakesIdOrNameAndFillsMissingArguments) {
    auto* model = make<DepObject>();
    auto* a = make<DepWatcher>();
    auto* b = make<DepWatcher>();
    model->addDependent(a)->addDependent(b);
    const SelectorId id = model->selectorFor("note:with:with:");
    ASSERT_NE(id, 0u);

    // Missing arguments count as 0, so this logs aspect 6 and index 0. The next call gives 1 and 2
    // + 3 = 5, the last 0 and -1 + 100000 = 99999.
    model->eachDependentPerformWith("note:with:with:", 6);
    model->eachDependentPerformWithWithWith(id, 1, 2, 3);
    model->eachDependentPerformWithWithIntWithInt(id, 0, -1, 100000);
    EXPECT_EQ(DepWatcher::log, (std::vector<Note>{{a, nullptr, 6, 0},
                                                  {b, nullptr, 6, 0},
                                                  {a, nullptr, 1, 5},
                                                  {b, nullptr, 1, 5},
                                                  {a, nullptr, 0, 99999},
                                                  {b, nullptr, 0, 99999}}));
}

TEST_F(Dependents, CopyHasNoDependentsAndCopyFromDropsThem) {
    auto* model = make<DepObject>();
    auto* other = make<DepObject>();
    auto* watcher = make<DepWatcher>();
    model->addDependent(watcher);
    other->addDependent(watcher);

    auto* twin = static_cast<DepObject*>(model->copy());
    // The copy did not come from make, so it is handed to the fixture here to be freed.
    owned.push_back(twin);
    EXPECT_EQ(twin->dependents(), nullptr);
    EXPECT_EQ(model->dependents()->size(), 1);

    // The model loses its own watcher and does not take over the one from other, so the changed
    // call below reaches nobody.
    EXPECT_EQ(model->copyFrom(other), model);
    EXPECT_EQ(model->dependents(), nullptr);
    EXPECT_EQ(other->dependents()->size(), 1);
    model->changed();
    EXPECT_TRUE(DepWatcher::log.empty());
}

TEST_F(Dependents, FreeLeavesTheDependentsAlive) {
    // Created without make because the test frees it; teardown would otherwise free it a second
    // time.
    auto* model = DepObject::new_();
    auto* watcher = make<DepWatcher>();
    model->addDependent(watcher);
    EXPECT_EQ(model->free(), nullptr);
    watcher->changed();
    EXPECT_TRUE(DepWatcher::log.empty());
}

// Sends cautions to a recorder for the length of a test. The reporter is a global pointer into
// this fixture, so teardown resets it before the objects are freed and before the recorder is
// gone.
class KeywordProtocol : public Dependents {
protected:
    void SetUp() override {
        Dependents::SetUp();
        errorState.errorReporter = &recorder;
    }
    void TearDown() override {
        errorState.errorReporter = Object::classRecord();
        Dependents::TearDown();
    }
    CautionRecorder recorder;
};

TEST_F(KeywordProtocol, GetFromHandsEachKeywordOnAndClosesEachBlock) {
    auto* obj = make<DepNamed>();
    auto* reader = make<ScriptedReader>();
    reader->keys = {"name", "colour", "name"};
    EXPECT_EQ(obj->getFrom(reader), obj);
    // Each keyword costs three steps: nextKey, getFrom, findClosure. The final nextKey answers
    // null and ends the loop with no closure, and the unknown 'colour' still has its block closed.
    EXPECT_EQ(reader->trail, (std::vector<std::string>{"nextKey", "get name", "findClosure", "nextKey",
                                                       "get colour", "findClosure", "nextKey", "get name",
                                                       "findClosure", "nextKey"}));
    EXPECT_EQ(obj->read.size(), 2u);
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"ignoring unknown keyword 'colour'"}));
}

TEST_F(KeywordProtocol, EmptyBlockAndNilReaderReadNothing) {
    auto* obj = make<DepNamed>();
    auto* reader = make<ScriptedReader>();
    EXPECT_EQ(obj->getFrom(reader), obj);
    EXPECT_EQ(obj->getFrom(static_cast<Stream*>(nullptr)), obj);
    // The one entry comes from the empty block; the call with a null reader returns the object and
    // reads nothing.
    EXPECT_EQ(reader->trail, (std::vector<std::string>{"nextKey"}));
    EXPECT_TRUE(recorder.cautions.empty());
}

}  // namespace
}  // namespace qel
