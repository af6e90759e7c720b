#pragma once

// Menus under test: a recording driver whose owner is a fake application that answers
// a few commands and tests of the built-in menus, logging each call with its text
// argument; the answers of its tests are set by the test.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "toolkit/tests/loopfixture.h"

namespace qel {

class MenuView;

class FakeApp : public Object {
    QEL_CLASS(FakeApp, Object)
public:
    bool test(const char* name);
    void command(const char* name, const char* arg = nullptr);

    bool notRunningOrUpdating() { return test("notRunningOrUpdating"); }
    bool pauseEnabled() { return test("pauseEnabled"); }
    bool statusBarVisible() { return test("statusBarVisible"); }
    bool cutAllowed() { return test("cutAllowed"); }
    bool neverVisible() { return test("neverVisible"); }
    bool isLoadable() { return test("isLoadable"); }
    bool saveAllowed() { return test("saveAllowed"); }
    bool notRunningAndIOAvailable() { return test("notRunningAndIOAvailable"); }
    bool notRunningAndCertainIOAvailable() { return test("notRunningAndCertainIOAvailable"); }
    void fileNew() { command("fileNew"); }
    void fileSave() { command("fileSave"); }
    void pauseProgram() { command("pauseProgram"); }
    void toggleStatusBar() { command("toggleStatusBar"); }
    void createObject(const char* block) { command("createObject:", block); }
    void help(const char* key) { command("help:", key); }

    std::map<std::string, bool> answers;
    std::vector<std::string> calls;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A menu read from text; freed by TearDown.
    MenuView* read(const char* text);

    LoopDriver* driver = nullptr;
    FakeApp* app = nullptr;
    std::vector<MenuView*> menus;
};

// The menu's item texts, "-" for a separator.
std::vector<std::string> labels(const MenuView* m);

}  // namespace qel
