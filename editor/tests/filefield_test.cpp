/*
 * Checks which keys a file field handles, and that each handled one runs its keyboard action once.
 * The fixture gives the field a block that calls a KeyWatcher's keyed, which counts the runs; the
 * cases send one key through keyTo and compare the count, the text and the focus.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/filefield.h"
#include "editor/tests/fieldfixture.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

// Counts the field's keyboard actions.
class KeyWatcher : public Object {
    QEL_CLASS(KeyWatcher, Object)
public:
    void keyed() { ++actions; }
    int actions = 0;
};

QEL_DEFINE_CLASS(KeyWatcher, nullptr, QEL_METHOD("keyed", &KeyWatcher::keyed));

namespace {

class FileFieldTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        watcher = KeyWatcher::new_();
        field = FileField::new_();
        field->keyboardAction(Block::new_()->receiverSelector(watcher, "keyed"));
        field->str("/tmp/");
        place(field, {10, 10}, {200, 20});
        field->clearTextSelect();
        field->endOfLine();
    }
    void TearDown() override {
        // The base TearDown frees the placed field, whose action refers to the watcher, so the
        // watcher goes after it.
        FieldTest::TearDown();
        watcher->free();
    }
    KeyWatcher* watcher = nullptr;
    FileField* field = nullptr;
};

// Tab runs the action and keeps the focus and the text; Escape and Enter are the
// dialog's, and run nothing.
TEST_F(FileFieldTest, EachKeyTheFieldHandlesRunsTheActionOnce) {
    struct Case {
        Key key;
        bool handled;
        int actions;
        std::string text;
    } cases[] = {
        {{"a"}, true, 1, "/tmp/a"},      {{"\b"}, true, 1, "/tmp"},        {{"\t"}, true, 1, "/tmp/"},
        {{nullptr, vkTab}, true, 1, "/tmp/"}, {{"\r"}, false, 0, "/tmp/"}, {{"\x1b"}, false, 0, "/tmp/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.actions));
        // Text and count start afresh, so a backspace gives "/tmp" whatever the case before typed.
        field->text("/tmp/");
        watcher->actions = 0;
        EXPECT_EQ(keyTo(field, c.key), c.handled);
        EXPECT_EQ(watcher->actions, c.actions);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(driver->getFocus(), field);
        // Editing is restarted when a key has ended it, so the next case finds an active session.
        if (!field->editingActive()) field->startEdit();
    }
}

TEST_F(FileFieldTest, ACopyRunsNoActionUntilGivenOne) {
    auto* twin = static_cast<FileField*>(field->copy());
    twin->performAction();
    EXPECT_EQ(watcher->actions, 0);
    twin->free();
}

}  // namespace
}  // namespace qel
