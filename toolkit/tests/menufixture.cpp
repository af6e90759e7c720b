/*
 * Sets up the driver, the fake application that owns it and the menus each test reads, and takes
 * them down again. Messages reach the fake application by name through its method table; every
 * call is logged, and tests are answered from a map that the test fills.
 */
#include "toolkit/menuitem.h"
#include "toolkit/tests/menufixture.h"

#include "runtime/classrecord.h"
#include "toolkit/menuview.h"

namespace qel {

QEL_DEFINE_CLASS(FakeApp, nullptr, QEL_METHOD("notRunningOrUpdating", &FakeApp::notRunningOrUpdating),
                 QEL_METHOD("pauseEnabled", &FakeApp::pauseEnabled),
                 QEL_METHOD("statusBarVisible", &FakeApp::statusBarVisible),
                 QEL_METHOD("cutAllowed", &FakeApp::cutAllowed), QEL_METHOD("neverVisible", &FakeApp::neverVisible),
                 QEL_METHOD("isLoadable", &FakeApp::isLoadable), QEL_METHOD("saveAllowed", &FakeApp::saveAllowed),
                 QEL_METHOD("notRunningAndIOAvailable", &FakeApp::notRunningAndIOAvailable),
                 QEL_METHOD("notRunningAndCertainIOAvailable", &FakeApp::notRunningAndCertainIOAvailable),
                 QEL_METHOD("fileNew", &FakeApp::fileNew), QEL_METHOD("fileSave", &FakeApp::fileSave),
                 QEL_METHOD("pauseProgram", &FakeApp::pauseProgram),
                 QEL_METHOD("toggleStatusBar", &FakeApp::toggleStatusBar),
                 QEL_METHOD("createObject:", &FakeApp::createObject), QEL_METHOD("help:", &FakeApp::help));

bool FakeApp::test(const char* name) {
    calls.emplace_back(name);
    // A name the test never set is added to the map as false, so unset tests answer no.
    return answers[name];
}

void FakeApp::command(const char* name, const char* arg) {
    // The argument follows the name after a space, as in "help: qel-contents"; a null argument
    // leaves the bare name.
    calls.push_back(arg ? std::string(name) + " " + arg : std::string(name));
}

void MenuTest::SetUp() {
    driver = LoopDriver::new_();
    driver->install({800, 600});
    app = FakeApp::new_();
    driver->owner(app);
}

void MenuTest::TearDown() {
    // Menus go first, while the driver holding their numbers still exists. reallyFree is used
    // because free() only parks a menu that has been popped up.
    for (MenuView* m : menus) m->reallyFree();
    driver->free();
    app->free();
}

MenuView* MenuTest::read(const char* text) {
    MenuView* m = MenuView::new_();
    // Stored before the reading, so a text that raises does not leak the menu.
    menus.push_back(m);
    m->readFromString(text);
    return m;
}

std::vector<std::string> labels(const MenuView* m) {
    std::vector<std::string> out;
    for (int i = 0; i < m->size(); ++i) out.emplace_back(m->itemAt(i)->str() ? m->itemAt(i)->str() : "-");
    return out;
}

}  // namespace qel
