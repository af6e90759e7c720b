/*
 * Drives a group of fields inside a container and checks where the focus ends up and who hears
 * about it. Each test builds its fields from a string of letters, puts the focus somewhere, then
 * sends a key or calls the group directly. The driver holds the focus, while the fields and the
 * container write to a shared event log, so a test can tell a key the group used from one it
 * passed on.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/tabvg.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

// A field that may take the focus and may refuse to let it go.
class Field : public View {
    QEL_CLASS(Field, View)
public:
    bool couldTakeFocus() override { return focusable; }
    bool canTakeFocus() override { return focusable; }
    // Refusal works by taking the focus straight back while it is being moved away, so the one who
    // moved it must ask the driver where it ended up.
    void killFocus() override {
        if (refuse) currentDispDriver->setFocus(this);
    }
    bool keyboardEvent() override {
        eventLog.push_back("field key");
        return false;
    }
    bool focusable = true, refuse = false;
};

// A container that logs what its sub-views tell it.
class Panel : public View {
    QEL_CLASS(Panel, View)
public:
    // The code goes into the log as a number, which lets a test compare it with the exact text.
    View* superViewNotifyCode(View*, std::int16_t code) override {
        eventLog.push_back("notify " + std::to_string(code));
        return this;
    }
    bool keyboardEvent() override {
        eventLog.emplace_back("panel key");
        return true;
    }
};

QEL_DEFINE_CLASS(Field, nullptr);
QEL_DEFINE_CLASS(Panel, nullptr);

namespace {

class TabTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        panel = Panel::new_();
        group = TabVG::new_();
        group->attachTo(panel);
    }
    void TearDown() override {
        // The focus goes first, so the driver does not keep pointing at a view that is about to be
        // freed.
        driver->setFocus(nullptr);
        group->free();
        panel->free();
        WidgetTest::TearDown();
    }
    // Fields named by letters; an upper-case letter cannot take the focus.
    void fields(const char* names) {
        for (const char* p = names; *p; ++p) {
            auto* f = Field::new_();
            // "aBc" makes three fields of which the middle one refuses, yet it is stored under
            // 'b', so tests look up every field by its lower-case letter.
            f->focusable = *p >= 'a';
            f->attachTo(group);
            byName[std::tolower(*p)] = f;
        }
        // The list is built once all the fields are attached; their order in the string is the tab
        // order the tests expect.
        group->createFieldList();
    }
    std::string focusName() {
        for (auto& [c, f] : byName)
            if (driver->getFocus() == f) return std::string(1, c);
        // "?" means that a view outside byName has the focus, such as a nested editor or the group
        // itself.
        return driver->getFocus() ? "?" : "none";
    }
    // Sends a key as the loop would to the group.
    bool key(int keyCode, const char* text = "") {
        // Starting from an empty event keeps the key code and text of an earlier call out of this
        // one.
        currentEvent = InputEvent{};
        currentEvent.kind = EventKind::keyboardEvent;
        currentEvent.keyCode = std::int16_t(keyCode);
        currentEvent.keyTextLength = std::int16_t(std::strlen(text));
        std::strncpy(currentEvent.keyText, text, 4);
        return group->keyboardEvent();
    }
    Panel* panel;
    TabVG* group;
    std::map<char, Field*> byName;
};

TEST_F(TabTest, TabRingWithAndWithoutWrap) {
    struct Case {
        const char* name;
        const char* fields;
        char start;
        bool wrap;
        int keyCode;
        const char* keyText;
        const char* focus;  // afterwards
        const char* log;    // what the panel saw
    };
    // With "aBc", tab from 'a' passes over b and lands on c. From c it returns to 'a' with wrap,
    // but without wrap the focus stays and the panel gets the key.
    const std::vector<Case> cases = {
        {"tab wraps to the first", "aBc", 'c', true, keyTab, "", "a", ""},
        {"tab skips a field that refuses", "aBc", 'a', true, keyTab, "", "c", ""},
        {"tab at the end goes to the container", "aBc", 'c', false, keyTab, "", "c", "panel key"},
        {"tab inside the ring", "aBc", 'a', false, keyTab, "", "c", ""},
        {"one field keeps the focus", "a", 'a', true, keyTab, "", "a", ""},
        {"control n", "abc", 'a', true, keyNone, "\x0e", "b", ""},
        {"tab character", "abc", 'b', true, keyNone, "\t", "c", ""},
        {"back tab wraps to the last", "abC", 'a', true, keyBackTab, "", "b", ""},
        {"control p at the start goes to the container", "abc", 'a', false, keyNone, "\x10", "a", "panel key"},
        {"back tab inside the ring", "abc", 'c', false, keyBackTab, "", "b", ""},
        {"enter clears the focus", "ab", 'a', true, keyNone, "\r", "none", ""},
        {"escape clears the focus", "ab", 'a', true, keyNone, "\x1b", "none", ""},
        {"enter without wrap is not the group's", "ab", 'a', false, keyNone, "\r", "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh: the focus is dropped and the old fields are detached before
        // they are freed, so neither driver nor group refers to them.
        driver->setFocus(nullptr);
        group->removeAllSubViews();
        for (auto& [n, f] : byName) f->free();
        byName.clear();
        fields(c.fields);
        group->doWrap(c.wrap);
        driver->setFocus(byName[c.start]);
        // Cleared after the focus is set, so the log holds only what the key itself caused.
        eventLog.clear();
        key(c.keyCode, c.keyText);
        EXPECT_EQ(focusName(), c.focus);
        std::string log;
        // A "field key" entry would fail every case, so this also checks that the group does not
        // hand the key to the focused field.
        for (auto& l : eventLog) log += l;
        EXPECT_EQ(log, c.log);
    }
    driver->setFocus(nullptr);
    group->removeAllSubViews();
    for (auto& [n, f] : byName) f->free();
    byName.clear();
}

TEST_F(TabTest, OtherKeysAndForeignFocusAreNotUsed) {
    fields("ab");
    driver->setFocus(byName['a']);
    EXPECT_FALSE(key(keyNone, "x"));
    auto* stranger = Field::new_();
    driver->setFocus(stranger);
    // The stranger is in no list of the group, so there is no position to tab from and the focus
    // must stay put.
    EXPECT_FALSE(key(keyTab));
    EXPECT_EQ(driver->getFocus(), stranger);
    driver->setFocus(nullptr);
    stranger->free();
}

TEST_F(TabTest, FocusInsideAFieldCountsAsThatField) {
    fields("abc");
    auto* editor = Field::new_();
    editor->attachTo(byName['b']);
    // The editor is not a field itself; its position is that of b, the field around it, so tab
    // moves on to c.
    EXPECT_EQ(group->offsetOfField(editor), 1);
    driver->setFocus(editor);
    key(keyTab);
    EXPECT_EQ(focusName(), "c");
    EXPECT_EQ(group->offsetOfField(panel), -1);
    editor->free();
}

TEST_F(TabTest, FirstAndLastField) {
    fields("AbcD");
    EXPECT_EQ(group->activateFirstField(), group);
    EXPECT_EQ(focusName(), "b");
    EXPECT_EQ(group->activateLastField(), group);
    EXPECT_EQ(focusName(), "c");
    // A field that keeps the focus stops both.
    byName['c']->refuse = true;
    EXPECT_EQ(group->activateFirstField(), nullptr);
    EXPECT_EQ(focusName(), "c");
    // Without this the field would take the focus back when TearDown clears it.
    byName['c']->refuse = false;
}

TEST_F(TabTest, NoFieldTakesTheFocus) {
    fields("AB");
    // The group is returned even though nothing took the focus; a null result is kept for a field
    // that refuses to let go.
    EXPECT_EQ(group->activateFirstField(), group);
    EXPECT_EQ(focusName(), "none");
    EXPECT_TRUE(group->couldTakeFocus() == false);
    EXPECT_FALSE(group->canTakeFocus());
    // Asked to take the focus anyway, the group tells its container and lets go.
    eventLog.clear();
    driver->setFocus(group);
    EXPECT_EQ(eventLog, (std::vector<std::string>{"notify 58"}));
    EXPECT_EQ(driver->getFocus(), nullptr);
}

TEST_F(TabTest, TheGroupPassesTheFocusToItsFirstField) {
    fields("Abc");
    EXPECT_TRUE(group->couldTakeFocus());
    driver->setFocus(group);
    EXPECT_EQ(focusName(), "b");
}

TEST_F(TabTest, ListManagement) {
    fields("ab");
    auto* extra = Field::new_();
    // Adding the same field twice counts once: two fields and the extra one make 3.
    group->addField(extra)->addField(extra);
    EXPECT_EQ(group->fields()->size(), 3);
    driver->setFocus(extra);
    // Removing the focused field must also clear the focus, which would otherwise stay on a view
    // outside the group.
    group->removeField(extra);
    EXPECT_EQ(driver->getFocus(), nullptr);
    EXPECT_EQ(group->fields()->size(), 2);
    EXPECT_EQ(group->fieldAt(-1), nullptr);
    extra->free();
    // Fields leave their groups but are not freed.
    group->removeAllFields();
    // Emptying the group leaves no list at all rather than an empty one, so callers must check for
    // null before asking its size.
    EXPECT_EQ(group->fields(), nullptr);
    EXPECT_EQ(byName['a']->superView(), nullptr);
    for (auto& [n, f] : byName) f->free();
    byName.clear();
}

}  // namespace
}  // namespace qel
