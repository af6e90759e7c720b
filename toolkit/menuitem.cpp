/*
 * Holds one menu entry and turns its text form into a working command. parseFrom fills label,
 * command name, arguments, tests and sub-menu from tokens; the command name is turned into a
 * stored selector only in execute, so a menu can be read before a class brings the selector.
 * isVisible and isChecked put their tests to the object answererOf finds: the item's receiver, its
 * parent menu's, or the current command target. Strings and the sub-menu belong to the item;
 * parent menu and receiver are only referred to.
 */
#include "toolkit/menuitem.h"

#include <cstring>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/menureader.h"
#include "toolkit/menuview.h"

namespace qel {

QEL_DEFINE_CLASS(MenuItem, nullptr, QEL_METHOD("execute", &MenuItem::execute),
                 QEL_METHOD("isVisible", &MenuItem::isVisible), QEL_METHOD("isChecked", &MenuItem::isChecked),
                 QEL_METHOD("parentMenu", static_cast<MenuView* (MenuItem::*)() const>(&MenuItem::parentMenu)),
                 QEL_METHOD("descriptionStr", static_cast<const char* (MenuItem::*)() const>(&MenuItem::descriptionStr)),
                 QEL_METHOD("isPartOf:", &MenuItem::isPartOf));

namespace {

constexpr std::size_t maxParts = 6;

void replace(char*& field, const char* text) {
    // The new text is copied before the old is freed, so a caller may pass the field's own string.
    char* old = field;
    field = text ? sc_strdup(text) : nullptr;
    sc_free(old);
}

SelectorId selectorNamed(const char* name) { return name && *name ? msgSelectorIdForName(Selector(name)) : 0; }

// A byte answer of a test performed on the item's target; a test that no target
// answers answers no, and an error the test raises is dropped.
// A test that its target also answers with one argument is asked about the item's first
// argument, so that one test serves items that differ only in what they carry.
bool ask(const MenuItem* item, SelectorId test) {
    Object* target = item->answererOf(test);
    if (!target) return false;
    // With a first argument, a test isOn is also looked up as isOn: and that form is preferred if
    // the target responds to it.
    const SelectorId withArgument = item->arg(1) ? selectorNamed((std::string(msgSelectorText(test)) + ":").c_str()) : 0;
    bool yes = false;
    escGuard(
        [&] {
            const Word answer = withArgument && target->respondsTo(withArgument)
                                    ? target->performWithWithWith(withArgument, reinterpret_cast<Word>(item->arg(1)), 0, 0)
                                    : target->perform(test);
            // Only the low byte counts: an answer word of 0x100 means no.
            yes = (answer & 0xFF) != 0;
        },
        [](int) { errClear(); });
    return yes;
}

int argumentCount(SelectorId s) {
    const char* name = msgSelectorText(s);
    int n = 0;
    for (const char* p = name; *p; ++p) n += *p == ':';
    return n;
}

}  // namespace

Object* MenuItem::free() {
    sc_free(label_);
    sc_free(description_);
    for (char*& a : args_) sc_free(a);
    if (subMenu_) subMenu_->free();
    sc_free(selectorName_);
    sc_free(visibilityName_);
    label_ = description_ = selectorName_ = visibilityName_ = nullptr;
    subMenu_ = nullptr;
    return DepObject::free();
}

Object* MenuItem::copy() const {
    auto* twin = static_cast<MenuItem*>(DepObject::copy());
    twin->label_ = label_ ? sc_strdup(label_) : nullptr;
    twin->description_ = description_ ? sc_strdup(description_) : nullptr;
    for (int i = 0; i < 4; ++i) twin->args_[i] = args_[i] ? sc_strdup(args_[i]) : nullptr;
    twin->selectorName_ = selectorName_ ? sc_strdup(selectorName_) : nullptr;
    twin->visibilityName_ = visibilityName_ ? sc_strdup(visibilityName_) : nullptr;
    // Cleared before the copy below can raise; otherwise freeing the twin in the handler could
    // free the original's sub-menu.
    twin->subMenu_ = nullptr;
    try {
        if (subMenu_) twin->subMenu(static_cast<MenuView*>(subMenu_->copy()));
    } catch (...) {
        twin->free();
        throw;
    }
    return twin;
}

MenuItem* MenuItem::str(const char* label) {
    replace(label_, label);
    return this;
}

MenuItem* MenuItem::descriptionStr(const char* text) {
    replace(description_, text);
    return this;
}

MenuItem* MenuItem::parentMenu(MenuView* m) {
    parentMenu_ = m;
    return this;
}

// The item takes the menu over and frees it in free(). A sub-menu already held is not freed here,
// so parseFrom frees it first.
MenuItem* MenuItem::subMenu(MenuView* m) {
    subMenu_ = m;
    if (m) m->parentItem(this);
    return this;
}

MenuItem* MenuItem::visibilitySelector(SelectorId s) {
    visibilitySelector_ = s;
    replace(visibilityName_, nullptr);
    return this;
}

MenuItem* MenuItem::checkMarkSelector(SelectorId s) {
    checkMarkSelector_ = s;
    return this;
}

MenuItem* MenuItem::receiver(Object* r) {
    receiver_ = r;
    return this;
}

Object* MenuItem::receiver() const {
    if (receiver_) return receiver_;
    return parentMenu_ ? parentMenu_->receiver() : nullptr;
}

MenuItem* MenuItem::selector(SelectorId s) {
    sc_free(selectorName_);
    selectorName_ = nullptr;
    selector_ = s;
    return this;
}

// i runs from 1 to 4 and is not checked; a null text clears the argument.
MenuItem* MenuItem::arg(int i, const char* text) {
    replace(args_[i - 1], text);
    return this;
}

Object* MenuItem::answererOf(SelectorId s) const {
    Object* r = receiver();
    // The command target marker is the address -1, not an object, so it must be compared before
    // anything is sent to r.
    if (r == commandTargetReceiver()) return currentDispDriver ? currentDispDriver->cmdTargetFor(s) : nullptr;
    return r && r->respondsTo(s) ? r : nullptr;
}

Object* MenuItem::targetFor(SelectorId s) const {
    Object* r = receiver();
    if (r == commandTargetReceiver()) r = currentDispDriver ? currentDispDriver->findCmdTargetReceiverForSelector(s) : nullptr;
    return r;
}

// A command that no target answers is not built yet: its item is greyed.
bool MenuItem::isVisible() {
    if (subMenu_) return subMenu_->isVisible();
    // The name is looked up afresh at each call and not stored, so the item is enabled once a
    // class brings the selector and a target answers it, if its test agrees.
    const SelectorId command = selectorName_ ? selectorNamed(selectorName_) : selector_;
    if ((selectorName_ || command) && (!command || !answererOf(command))) return false;
    if (!visibilitySelector_ && visibilityName_) visibilitySelector_ = selectorNamed(visibilityName_);
    // A test still known only by name counts as failed; no test at all leaves the item enabled.
    if (!visibilitySelector_) return !visibilityName_;
    return ask(this, visibilitySelector_);
}

bool MenuItem::isChecked() {
    if (!checkMarkSelector_ || (!selector_ && !selectorName_)) return false;
    return ask(this, checkMarkSelector_);
}

MenuItem* MenuItem::execute() {
    // The lookup runs before selector() frees the name. An unknown name yields 0 and nothing is
    // performed.
    if (selectorName_) selector(selectorNamed(selectorName_));
    if (!selector_) return this;
    if (Object* target = targetFor(selector_)) {
        Word words[3] = {};
        const int n = argumentCount(selector_);
        // At most three arguments travel, as performWithWithWith takes no more; at:put: sends the
        // first two and leaves the third word 0.
        for (int i = 0; i < n && i < 3; ++i) words[i] = reinterpret_cast<Word>(args_[i]);
        target->performWithWithWith(selector_, words[0], words[1], words[2]);
    }
    if (currentDispDriver) currentDispDriver->flush();
    return this;
}

bool MenuItem::isPartOf(const MenuView* menu) const {
    if (!menu) return false;
    if (parentMenu_ == menu) return true;
    // Searches downwards through nested sub-menus, so an item two levels below menu is found too.
    for (int i = 0; i < menu->size(); ++i)
        if (MenuView* sub = menu->itemAt(i)->subMenu(); sub && isPartOf(sub)) return true;
    return false;
}

void MenuItem::clearCommand() {
    selector(0);
    for (char*& a : args_) replace(a, nullptr);
}

MenuItem* MenuItem::parseFrom(MenuReader* reader) {
    // A second parse starts without the old command and arguments; label, tests and sub-menu stay
    // until the text replaces them.
    clearCommand();
    std::vector<std::string> parts;
    while (const char* token = menuNextToken(reader)) {
        switch (token[0]) {
        case '(': {
            menuPushBackToken();
            MenuView* sub = MenuView::new_();
            try {
                sub->parseFrom(reader);
            } catch (...) {
                sub->free();
                throw;
            }
            // The old sub-menu goes only after the new one has parsed, so a raise leaves it in
            // place.
            if (subMenu_) subMenu_->free();
            subMenu(sub);
            break;
        }
        case ')':
            // Parts are label, selector, then arguments: Open, openFile:, notes gives the label
            // Open, and parts[2] becomes argument 1.
            if (!parts.empty()) str(parts[0].c_str());
            if (parts.size() > 1) selectorName_ = sc_strdup(parts[1].c_str());
            for (std::size_t i = 2; i < parts.size(); ++i) arg(static_cast<int>(i) - 1, parts[i].c_str());
            menuPushBackToken();
            return this;
        case '[': {
            std::string word = token + 1;
            if (word.empty()) {
                const char* next = menuNextToken(reader);
                if (!next) return this;
                word = next;
            }
            const bool visible = word.starts_with("visibleWhen");
            const bool check = !visible && (word.starts_with("checkWhen") || word.starts_with("radioWhen"));
            const bool desc = !visible && !check && word.starts_with("desc");
            if (!visible && !check && !desc) break;
            const char* read = menuNextToken(reader);
            if (!read) return this;
            std::string value = read;
            if (!value.empty() && value.back() == ']') value.pop_back();
            if (visible) {
                // Comes first because it clears visibilityName_, which the next step may set.
                visibilitySelector(selectorNamed(value.c_str()));
                // Kept until a class brings the selector: until then nobody answers it.
                if (!visibilitySelector_) replace(visibilityName_, value.c_str());
            }
            if (check) checkMarkSelector(selectorNamed(value.c_str()));
            if (desc) descriptionStr(value.c_str());
            break;
        }
        case ']': break;
        default:
            // Six parts are a label, a selector and four arguments; a seventh is error 610.
            if (parts.size() == maxParts) errorNumberWithInt(610, 5);
            parts.emplace_back(token[0] == '`' ? token + 1 : token);
            break;
        }
    }
    // Tokens ran out before a closing parenthesis: the parts gathered so far are dropped.
    return this;
}

}  // namespace qel
