#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/note.h"
#include "kinds/picture.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/scopeddirs.h"
#include "values/cstring.h"
#include "values/notemodel.h"

namespace qel {
namespace {

std::vector<std::string> linesOf(const Note* note) {
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < note->textModel()->curNumElements(); ++i) lines.emplace_back(note->textModel()->textAt(i));
    return lines;
}

template <class K>
K* notepictureNamed(RootContext* program, const char* name) {
    return dynamic_cast<K*>(deviceNamed(program, name));
}

class NotePictureRun : public KindRunTest {};

// Notes never run and the pictures without a view only take their file name: the
// program runs through in every mode, and showing a picture leaves it unmodified.
TEST_P(NotePictureRun, NotesStayOutOfTheRunAndPicturesTakeTheirInput) {
    RootContext* program = load("notepicture.qel");
    ASSERT_NE(program, nullptr);
    program->clearModified();
    EXPECT_EQ(run(program).back(), "-> stop");
    EXPECT_STREQ(notepictureNamed<Picture>(program, "Shown")->pictureFilename(), "/images/shown.bmp");
    EXPECT_STREQ(notepictureNamed<Picture>(program, "Logo")->pictureFilename(), "/images/logo.bmp");
    EXPECT_EQ(linesOf(notepictureNamed<Note>(program, "Notes")), (std::vector<std::string>{"First line", "", "Third \"quoted\" line"}));
    EXPECT_FALSE(program->isModified());
}

INSTANTIATE_TEST_SUITE_P(Modes, NotePictureRun, ::testing::Values(COMPAT_4X, COMPAT_50, COMPAT_3X), modeName);

class NotePicture : public KindTest {};

// The lines come back from "text2" (a new note's one empty line too), and the pictures
// write their names and input as read.
TEST_F(NotePicture, ProgramsWriteBackUnchanged) {
    RootContext* program = load("notepicture.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(linesOf(notepictureNamed<Note>(program, "Empty")), (std::vector<std::string>{""}));
    EXPECT_EQ(savedDeviceList(program), fileDeviceList("notepicture.qel"));
}

// The older form of a note's lines, "text" in the implementation block: quoted lines
// after the count, or up to format 1.2 raw lines after the count and an indent.
TEST_F(NotePicture, OlderNotesReadTheirLines) {
    struct Case {
        std::int32_t revision;
        const char* text;
        std::vector<std::string> lines;
        int error;
    };
    const Case cases[] = {
        {23000, "(text 2 \"one\" \"two words\")", {"one", "two words"}, 0},
        {12000, "(text 2 4\n    first\n    second line\n)", {"first", "second line"}, 0},
        {12000, "(text 2 4\n  ab\n      indented\n)", {"", "  indented"}, 0},
        {11000, "(text 1 0\nas is\n)", {"as is"}, 0},
        {12000, "(text 1 -1\nx\n)", {""}, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        modelSession().loadRevision = c.revision;
        Owned<Note> note(static_cast<Note*>(Note::new_()));
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(c.text)));
        EXPECT_EQ(raisedCode([&] { note->getImplementationFrom(in.get()); }), c.error);
        errorState.errorSource = nullptr;
        EXPECT_EQ(linesOf(note.get()), c.lines);
    }
}

// The property replaces the lines; a note answers its lines as a list.
TEST_F(NotePicture, TheNotesPropertyReplacesItsLines) {
    Owned<Note> note(static_cast<Note*>(Note::new_()));
    EXPECT_EQ(note->numInputs(), 0);
    EXPECT_EQ(note->numOutputs(), 0);
    EXPECT_EQ(note->maxNumInputs(), 0);
    EXPECT_FALSE(note->isReady());
    StrArray* lines = StrArray::new_();
    lines->addStr("a");
    lines->addStr("b");
    note->noteContents(lines);
    EXPECT_EQ(linesOf(note.get()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(note->noteContents()->size(), 2);
}

// A relative name is a file of the install directory's bitmaps, saved by its short name;
// absolute names, in any system's form, stay as they are.
TEST_F(NotePicture, PictureNamesRelativeToTheBitmapsFolder) {
    const ScopedDirs dirs("/opt/qel", "/home/user", "/work");
    struct Case {
        const char* given;
        const char* stored;
        const char* saved;
    };
    const Case cases[] = {
        {"default.gif", "/opt/qel/bitmaps/default.gif", "default.gif"},
        {"sub/pic.bmp", "/opt/qel/bitmaps/sub/pic.bmp", "sub/pic.bmp"},
        {"/elsewhere/pic.bmp", "/elsewhere/pic.bmp", "/elsewhere/pic.bmp"},
        {"C:pic.bmp", "C:pic.bmp", "C:pic.bmp"},
        {"\\share\\pic.bmp", "\\share\\pic.bmp", "\\share\\pic.bmp"},
        {"/OPT/QEL/BITMAPS/Case.gif", "/OPT/QEL/BITMAPS/Case.gif", "Case.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Owned<Picture> picture(static_cast<Picture*>(Picture::new_()));
        picture->setPictureFilename(c.given);
        EXPECT_STREQ(picture->pictureFilename(), c.stored);
        EXPECT_STREQ(picture->getPictureFilename(), c.saved);
    }
    Owned<Picture> none(static_cast<Picture*>(Picture::new_()));
    EXPECT_EQ(none->getPictureFilename(), nullptr) << "no name, nothing saved";
}

// Adding the "File Name" input forgets the file at once; "Clear" forgets it too.
TEST_F(NotePicture, TheInputAndClearForgetTheFile) {
    Owned<Picture> picture(static_cast<Picture*>(Picture::new_()));
    picture->pictureFilename("/images/a.bmp");
    picture->addDataInputAt(Picture::fileNameInput, 1);
    EXPECT_STREQ(picture->pictureFilename(), "");
    EXPECT_TRUE(picture->inputAt(1)->isBuffered());
    picture->pictureFilename("/images/b.bmp");
    picture->clear();
    EXPECT_STREQ(picture->pictureFilename(), "");
    Owned<StrArray> data(picture->dataInputNames());
    Owned<StrArray> control(picture->controlInputNames());
    EXPECT_STREQ(data->strAt(data->size() - 1), "File Name");
    EXPECT_STREQ(control->strAt(control->size() - 1), "Clear");
}

}  // namespace
}  // namespace qel
