/*
 * Exercises two sides of IOPath with an in-memory path: the shared table of named paths, and the
 * saved text of a path's settings. The table is static state, so the first fixture empties it
 * after each test, which also frees the paths still in it. A path that was replaced or removed
 * goes back to the test, which frees it itself. The settings tests save one path as text and read
 * the text into another, so writer and reader are held against each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/nvlist.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"
#include "textio/tests/memoryiopath.h"

namespace qel {
namespace {

class NamedPaths : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so neither names nor error lines reach the next test.
    void TearDown() override {
        IOPath::clearConfigList();
        errClear();
    }
    // The table takes over the path. The pointer answered serves for comparing, and must be freed
    // by the test once its name is removed or replaced.
    MemoryIOPath* registered(const char* name) {
        MemoryIOPath* path = MemoryIOPath::new_();
        IOPath::atNamePut(name, path);
        return path;
    }
};

TEST_F(NamedPaths, FoundWithoutRegardToCase) {
    EXPECT_EQ(IOPath::atName("scope"), nullptr);
    MemoryIOPath* scope = registered("Scope");
    EXPECT_EQ(IOPath::atName("SCOPE"), scope);
    EXPECT_EQ(IOPath::atName("scope"), scope);
    // The whole name has to agree; a leading part is no match.
    EXPECT_EQ(IOPath::atName("scop"), nullptr);

    // A second path under the same name in other letters takes the pair over.
    MemoryIOPath* replacement = MemoryIOPath::new_();
    IOPath::atNamePut("sCoPe", replacement);
    EXPECT_EQ(IOPath::atName("scope"), replacement);
    // The old pair is reused: the size stays 1 and the name keeps its first spelling, although the
    // last put said "sCoPe".
    ASSERT_EQ(IOPath::configList()->size(), 1);
    EXPECT_STREQ(IOPath::configList()->nameAt(0), "Scope");
    scope->free();  // the list never owned the path it let go

    IOPath::removeName("SCOPE");
    EXPECT_EQ(IOPath::atName("scope"), nullptr);
    replacement->free();
}

TEST_F(NamedPaths, NewNamesAreFree) {
    EXPECT_STREQ(IOPath::nextNewName(), "newDevice");
    MemoryIOPath* first = registered("newDevice");
    registered("NEWDEVICE2");
    // The bare name and number 2 are taken, the latter in capitals, so the search goes on to 3.
    // Number 1 is not tried.
    EXPECT_STREQ(IOPath::nextNewName(), "newDevice3");
    registered("newDevice3");
    IOPath::removeName("newdevice");
    // The search starts again at the bare name, so a name given up is offered before higher
    // numbers.
    EXPECT_STREQ(IOPath::nextNewName(), "newDevice");
    first->free();
}

TEST_F(NamedPaths, WhenEveryNameIsTakenTheFirstIsAnswered) {
    registered("newDevice");
    for (int i = 2; i <= 999; ++i) registered(("newDevice" + std::to_string(i)).c_str());
    // With 2 to 999 used up as well, the answer is a name already in use; it is no proof that the
    // name is free.
    EXPECT_STREQ(IOPath::nextNewName(), "newDevice");
}

TEST_F(NamedPaths, AFreedPathIsNeverFound) {
    MemoryIOPath* dmm = registered("dmm");
    IOPath::atNamePut("voltmeter", dmm);
    registered("scope");
    // Freeing a registered path drops both pairs that point at it, leaving "scope" alone in the
    // list.
    dmm->free();
    EXPECT_EQ(IOPath::atName("dmm"), nullptr);
    EXPECT_EQ(IOPath::atName("voltmeter"), nullptr);
    EXPECT_EQ(IOPath::configList()->size(), 1);

    // Clearing frees a path that has two names once.
    MemoryIOPath* twice = registered("a");
    IOPath::atNamePut("b", twice);
    IOPath::clearConfigList();
    EXPECT_EQ(IOPath::configList()->size(), 0);
}

TEST_F(NamedPaths, SessionsCloseOnEveryPath) {
    MemoryIOPath* a = registered("a");
    MemoryIOPath* b = registered("b");
    IOPath::closeTarqDeviceSessions();
    EXPECT_EQ(a->sessionsClosed, 1);
    EXPECT_EQ(b->sessionsClosed, 1);
}

// The saved block of a path and what reading it back gives.
class SavedPaths : public ::testing::Test {
protected:
    void TearDown() override {
        // One test points the reporter at a local recorder that is gone by now, so it must be put
        // back before anything raises again.
        errorState.errorReporter = Object::classRecord();
        errClear();
    }
    // The text is copied out because the stream holding it is released on return. No buffer gives
    // an empty string.
    std::string saved(IOPath* path) {
        Owned<MemStream> out(MemStream::new_());
        path->saveToLevel(out.get(), 1);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    // Reads the lines of a block body into the path.
    Raised read(IOPath* path, const std::string& body) {
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(("(path " + body + ")").c_str())));
        // Takes the word "path", so that reading starts at the first setting inside the block.
        in->nextKey();
        return raised([&] { path->DepObject::getFrom(in.get()); });
    }
    Owned<MemoryIOPath> path{MemoryIOPath::new_()};
    Owned<MemoryIOPath> twin{MemoryIOPath::new_()};
};

TEST_F(SavedPaths, SettingsRoundTrip) {
    path->type = "GPIB";
    path->multiFieldSyntax(false);
    path->arrayFormat(true);
    path->arraySep(", ");
    path->eolSequence("\r\n");
    path->readTerm('\n');
    const std::string text = saved(path.get());
    // Control characters are saved as quoted escapes and the two flags as words.
    EXPECT_EQ(text,
              " (type GPIB)\n (readTerm \"\\n\")\n (fs \", \")\n (eol \"\\r\\n\")\n (multiField dataOnly)\n"
              " (arrayFormat block)\n");
    // The type line is the device kinds' to read.
    path->type = nullptr;
    twin->readTerm(0);
    ASSERT_EQ(read(twin.get(), saved(path.get())).code, 0);
    EXPECT_EQ(twin->readTerm(), '\n');
    EXPECT_STREQ(twin->arraySep(), ", ");
    EXPECT_STREQ(twin->eolSequence(), "\r\n");
    EXPECT_FALSE(twin->multiFieldSyntax());
    EXPECT_TRUE(twin->arrayFormat());

    // The twin still holds the values of the first trip, so a setting missing from the text would
    // show up as an old value.
    path->multiFieldSyntax(true);
    path->arrayFormat(false);
    path->readTerm(0);
    path->arraySep("\\12 \"x\"");  // escapes are taken off once only
    ASSERT_EQ(read(twin.get(), saved(path.get())).code, 0);
    EXPECT_TRUE(twin->multiFieldSyntax());
    EXPECT_FALSE(twin->arrayFormat());
    EXPECT_EQ(twin->readTerm(), 0);
    EXPECT_STREQ(twin->arraySep(), "\\12 \"x\"");
}

TEST_F(SavedPaths, ChannelsAreNumbers) {
    EXPECT_EQ(read(path.get(), "(channel 7)").code, 0);
    EXPECT_EQ(path->selectCode, 7);
    std::vector<std::string> lines;
    const Raised bad = raised([&] {
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup("(path (channel gpib7))")));
        in->nextKey();
        escGuard([&] { path->DepObject::getFrom(in.get()); },
                 [&](int) {
                     // The lines are copied while the error is being handled; raising it again
                     // lets the outer raised() see its code and message.
                     lines = errorInfoLines();
                     Object::classRecord()->propagateError();
                 });
    });
    EXPECT_EQ(bad.code, 641);
    EXPECT_NE(bad.message.find("channel gpib7"), std::string::npos) << bad.message;
    EXPECT_EQ(lines, std::vector<std::string>{"Channel specifier must be a number"});
    EXPECT_EQ(path->selectCode, 7);
}

TEST_F(SavedPaths, WordsOutsideTheirSetAreRefused) {
    const char* cases[] = {"(multiField sometimes)", "(arrayFormat Block)"};
    // Case counts here: "Block" is refused although "block" is the word that saving writes.
    for (const char* body : cases) EXPECT_EQ(read(path.get(), body).code, 641) << body;
    EXPECT_TRUE(path->multiFieldSyntax());
}

TEST_F(SavedPaths, UnknownKeysAreSkippedWithACaution) {
    CautionRecorder recorder;
    errorState.errorReporter = &recorder;
    // The unknown key is skipped together with its value, so the separator after it is still read.
    EXPECT_EQ(read(path.get(), "(colour red) (fs \";\")").code, 0);
    EXPECT_EQ(recorder.cautions, std::vector<std::string>{"ignoring unknown keyword 'colour'"});
    EXPECT_STREQ(path->arraySep(), ";");
}

TEST_F(SavedPaths, RegistersAndMemoryAreForVXIOnly) {
    struct Case {
        int bus;
        const char* name;
    };
    const Case cases[] = {{1, "Xo-IB"}, {3, "Serial"}, {2, "GPIO"}, {0, "GPIO"}};
    for (const Case& c : cases) {
        path->bus = c.bus;
        const Raised r = raised([&] { path->writeRegisterCountIncrementName(nullptr, 1, false, "ctrl"); });
        EXPECT_EQ(r.code, 821);
        EXPECT_NE(r.message.find(c.name), std::string::npos) << r.message;
    }
    path->bus = 4;
    EXPECT_EQ(path->typeVXIOnly(), 4);
    EXPECT_EQ(raisedCode([&] { path->readMemoryAt("buffer"); }), 991);
}

}  // namespace
}  // namespace qel
