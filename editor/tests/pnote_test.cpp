#include "editor/pnote.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "editor/notefield.h"
#include "editor/tests/frametesting.h"
#include "editor/tests/menulabels.h"
#include "kinds/note.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/button.h"
#include "toolkit/dlgbox.h"
#include "toolkit/inputevent.h"
#include "toolkit/dispdriver.h"
#include "toolkit/view3d.h"
#include "values/notemodel.h"

namespace qel {
namespace {

// The open view of a note on the widget fixture's driver.
class PNoteTest : public CautionFrameTest {
protected:
    void TearDown() override {
        errorState.errorSource = nullptr;
        for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->free();
        made.clear();
        CautionFrameTest::TearDown();
    }
    Note* note(std::initializer_list<const char*> lines) {
        auto* m = static_cast<Note*>(Note::new_());
        StrArray* list = StrArray::new_();
        for (const char* line : lines) list->addStr(line);
        m->noteContents(list);
        m->clearModified();
        made.push_back(m);
        return m;
    }
    PNote* viewOf(Note* m) {
        auto* v = static_cast<PNote*>(PNote::new_());
        made.push_back(v);
        v->outsideOrigin({10, 10});
        v->outsideExtent({300, 200});
        v->attachTo(driver);
        v->model(m);
        return v;
    }
    static std::vector<std::string> lines(const Note* m) {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < m->textModel()->curNumElements(); ++i) out.emplace_back(m->textModel()->textAt(i));
        return out;
    }
    // Runs the command, whose question gets the button of that label.
    void answering(const char* label, const std::function<void()>& command) {
        pump.steps.push_back([this, label] {
            if (auto* box = dynamic_cast<DlgBox*>(DispDriver::topModalView()))
                click(box->buttonNamed(label)->outsideOrigin() + PackedPoint(5, 5));
        });
        command();
        pump.steps.clear();
    }
    TempFolder folder;
};

// The field shows the model's text value, follows a replaced one, and typing marks the
// program modified.
TEST_F(PNoteTest, TheFieldShowsTheNoteAndTypingModifiesTheProgram) {
    Note* m = note({"alpha", "beta"});
    PNote* v = viewOf(m);
    EXPECT_EQ(v->noteField()->model(), m->textModel());
    EXPECT_EQ(v->noteField()->strAt(1), "beta");
    driver->setFocus(v->noteField());
    type("x");
    while (pendingEventCount() > 0) dispatchNext();
    driver->setFocus(nullptr);
    EXPECT_EQ(lines(m), (std::vector<std::string>{"xalpha", "beta"}));
    EXPECT_TRUE(m->isModified());
    m->textModel(NoteModel::new_());
    EXPECT_EQ(v->noteField()->model(), m->textModel());
    EXPECT_EQ(v->textModel(), m->textModel());
}

// The object menu offers its two items only while the note may be edited.
TEST_F(PNoteTest, TheMenuItemsNeedEditingAndAnOwnNote) {
    struct Case {
        bool editing, imported, shown;
    };
    for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        SCOPED_TRACE(std::to_string(c.editing) + " " + std::to_string(c.imported));
        Note* m = note({"a"});
        Owned<RootContext> owner(static_cast<RootContext*>(RootContext::new_()));
        m->context(owner.get());
        owner->isImported(c.imported);
        PNote* v = viewOf(m);
        if (!c.editing) v->toggleEditEnabled();
        Owned<MenuView> menu(v->defaultMenu());
        EXPECT_EQ(menutesting::labels(menu.get()), "&Insert File...|Clear &All");
        EXPECT_EQ(menutesting::itemLabelled(menu.get(), "&Insert File...")->isVisible(), c.shown);
        EXPECT_EQ(menutesting::itemLabelled(menu.get(), "Clear &All")->isVisible(), c.shown);
        m->context(nullptr);
    }
}

// Clearing asks first: No keeps the text, Yes leaves one empty line; either way the
// program counts as modified.
TEST_F(PNoteTest, ClearAllAsksFirst) {
    struct Case {
        const char* answer;
        std::vector<std::string> left;
    };
    for (const Case& c : {Case{"No", {"one", "two"}}, Case{"Yes", {""}}}) {
        SCOPED_TRACE(c.answer);
        Note* m = note({"one", "two"});
        PNote* v = viewOf(m);
        answering(c.answer, [&] { v->clearAllText(); });
        EXPECT_EQ(lines(m), c.left);
        EXPECT_TRUE(m->isModified());
    }
}

// A file goes in at the start of the current line: its first line becomes a line of its
// own, and its last line, without a line break, is joined to the front of that line.
TEST_F(PNoteTest, AFileIsInsertedAtTheStartOfTheCurrentLine) {
    const std::string path = folder.path() + "/two.txt";
    std::ofstream(path, std::ios::binary) << "inserted\nhead of ";
    Note* m = note({"first", "second", "third"});
    PNote* v = viewOf(m);
    driver->setFocus(v->noteField());
    v->noteField()->nextLine(false);
    ASSERT_EQ(v->noteField()->currentElement(), 1);
    v->noteField()->insertTextFrom(path.c_str());
    v->noteField()->accept();
    EXPECT_EQ(lines(m), (std::vector<std::string>{"first", "inserted", "head of second", "third"}));
    const Raised missing = raised([&] { v->noteField()->insertTextFrom((folder.path() + "/none.txt").c_str()); });
    EXPECT_EQ(missing.code, 700);
    EXPECT_EQ(lines(m).size(), 4u) << "nothing changes for a missing file";
}

// The editing setting is saved as "editing"; a word other than the two changes nothing.
TEST_F(PNoteTest, TheEditingSettingIsWrittenAndRead) {
    PNote* v = viewOf(note({"a"}));
    struct Case {
        const char* word;
        bool editing;
    };
    for (const Case& c : {Case{"disabled", false}, Case{"other", false}, Case{"enabled", true}}) {
        SCOPED_TRACE(c.word);
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(("(editing " + std::string(c.word) + ")\n").c_str())));
        v->getFrom(in.get());
        EXPECT_EQ(v->editEnabled(), c.editing);
        Owned<MemStream> out(MemStream::new_());
        v->saveToLevel(out.get(), 1);
        const std::string saved = out->readBuffer() ? out->readBuffer() : "";
        EXPECT_NE(saved.find(c.editing ? "(editing enabled)" : "(editing disabled)"), std::string::npos) << saved;
    }
}

// A field that may not be edited looks flat in its foreground colour; enabling editing
// brings the sunken edit look back.
TEST_F(PNoteTest, AReadOnlyNoteLooksFlat) {
    PNote* v = viewOf(note({"a"}));
    NoteField* f = v->noteField();
    f->foregroundColorIndex(color("Red"));
    f->disableEditing();
    EXPECT_EQ(f->look(), lookPlain);
    EXPECT_EQ(f->SimpleText::foregroundColorIndex(), color("Red"));
    EXPECT_TRUE(v->haveForegroundColor()) << "a read-only note offers a text colour";
    f->enableEditing();
    EXPECT_EQ(f->look(), lookEditField);
    EXPECT_TRUE(f->editEnabled());
}

// The default width holds the longest line and one character more; with the slow
// measure, the widest line's text.
TEST_F(PNoteTest, TheDefaultWidthFollowsTheLongestLine) {
    PNote* v = viewOf(note({"short", std::string(40, 'w').c_str()}));
    NoteField* f = v->noteField();
    EXPECT_EQ(f->defaultWidth(), 41 * f->charWidth());
    f->useSlowDefaultExtent(true);
    EXPECT_EQ(f->defaultWidth(), driver->widthOfStringInFont(std::string(40, 'w').c_str(), f->font()));
}

}  // namespace
}  // namespace qel
