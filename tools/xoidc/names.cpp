// Names of components, action lists and panels: found, or entered as forward references
// that keep the id of their first mention.

#include <algorithm>
#include <cctype>

#include "tools/xoidc/parser.h"

namespace qel::xoidc {

// Enters an unknown name at once with an id, so a later definition fills in the same object and
// earlier uses of the id stay right. While the component is undefined, referenceLine moves to the
// latest mention.
Component* Parser::findComponent(const std::string& n) {
    auto* c = static_cast<Component*>(d_.names.find(n, NameKind::Component));
    if (c == nullptr) {
        d_.ownedComponents.push_back(std::make_unique<Component>());
        c = d_.ownedComponents.back().get();
        c->id = d_.nextUpId();
        c->name = n;
        d_.names.add(n, NameKind::Component, c);
    }
    if (!c->defined) c->referenceLine = reader_.lineNumber();
    // A component an action list of a panel control names is shown by that control.
    if (code_ != nullptr && panelNesting_ > 0 && currentControl_ != nullptr) linkControl(currentControl_, c);
    return c;
}

// Accepts a name that has been mentioned but not yet defined; only an unknown one is error 5.
// Going on through findComponent keeps its reference line and control link up to date.
Component* Parser::existingComponent(const std::string& n) {
    auto* c = static_cast<Component*>(d_.names.find(n, NameKind::Component));
    if (c == nullptr) diagnostics_.error(5, {n});
    return findComponent(n);
}

ActionList* Parser::findList(const std::string& n) {
    auto* list = static_cast<ActionList*>(d_.names.find(n, NameKind::ActionList));
    if (list != nullptr) return list;
    d_.ownedLists.push_back(std::make_unique<ActionList>());
    list = d_.ownedLists.back().get();
    list->id = static_cast<std::int16_t>(d_.nextUpId());
    list->name = n;
    d_.names.add(n, NameKind::ActionList, list);
    return list;
}

// A named list takes over the entry and id that findList made at its first mention; a second
// definition is error 24. An unnamed list isn't entered in the names, and inside a panel its id
// comes from the downward counter. d_.lists receives lists in order of definition, not of first
// mention.
ActionList* Parser::newList(const std::string& n) {
    ActionList* list = nullptr;
    if (!n.empty()) {
        list = findList(n);
        if (list->defined) diagnostics_.error(24);
    } else {
        d_.ownedLists.push_back(std::make_unique<ActionList>());
        list = d_.ownedLists.back().get();
        if (panelNesting_ > 0) {
            list->id = d_.nextDownId();
            list->panel = panelNesting_;
        } else {
            list->id = static_cast<std::int16_t>(d_.nextUpId());
        }
    }
    list->defined = true;
    d_.lists.push_back(list);
    return list;
}

// The placeholder stays undefined until panel() meets the definition, which then keeps this id.
Control* Parser::findPanel(const std::string& n) {
    auto* p = static_cast<Control*>(d_.names.find(n, NameKind::Panel));
    if (p != nullptr) return p;
    d_.ownedControls.push_back(std::make_unique<Control>());
    p = d_.ownedControls.back().get();
    p->id = d_.nextDownId();
    p->type = cid::kPanel;
    p->defined = false;
    p->hasText = true;
    p->text = n;
    d_.names.add(n, NameKind::Panel, p);
    return p;
}

Operand Parser::valueOperand() {
    if (tok_.kind == Tok::Number) return numberOperand(number());
    return componentOperand(findComponent(name())->id);
}

// An exact match wins over one that differs in case. With values "Off" and "OFF", the text "OFF"
// gives 1, while "off" gives 0 with warning 57, the first match in the list. The code relies on
// error() not returning: c is dereferenced right after the check.
std::uint16_t Parser::discreteIndex(Component* c, std::string text) {
    if (c == nullptr || c->type != cid::kDiscrete) diagnostics_.error(76, {c != nullptr ? c->name : ""});
    const auto& values = c->values;
    const auto exact = std::find(values.begin(), values.end(), text);
    if (exact != values.end()) return static_cast<std::uint16_t>(exact - values.begin());
    auto upper = [](std::string s) {
        // The cast matters because toupper is undefined for negative values other than EOF, which
        // a plain char can hold.
        for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    };
    text = upper(text);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (upper(values[i]) == text) {
            diagnostics_.warning(57);
            return static_cast<std::uint16_t>(i);
        }
    }
    diagnostics_.error(7);
}

void Parser::needRevision2() {
    if (d_.revision < 2.0) diagnostics_.error(82);
}

}  // namespace qel::xoidc
