/*
 * Turns the token stream into records of the Driver: REVISION comes first, then statements up to
 * the end of the input, then checks that need the whole source. The parser stands on one current
 * token, tok_, and takes it with advance(). syntaxError() either reports message 63 or throws
 * Recovery, which afterName() catches to go on from a later identifier; a Recovery that reaches
 * run() ends as message 63 too. A set code_ marks an open action list, where nothing is recovered,
 * and errorShifts_ tells a fresh error from one close behind a recovery.
 */
#include "tools/xoidc/parser.h"

#include <algorithm>
#include <cmath>

#include "tools/xoidc/image.h"

namespace qel::xoidc {

Parser::Parser(SourceReader& reader, Diagnostics& diagnostics, Driver& driver)
    : reader_(reader), diagnostics_(diagnostics), d_(driver) {}

void Parser::expect(Tok kind) {
    if (tok_.kind != kind) syntaxError();
    advance();
}

void Parser::expectKeyword(Kw kw) {
    if (!tok_.is(kw)) syntaxError();
    advance();
}

bool Parser::accept(Tok kind) {
    if (tok_.kind != kind) return false;
    advance();
    return true;
}

bool Parser::accept(Kw kw) {
    if (!tok_.is(kw)) return false;
    advance();
    return true;
}

// A keyword met as a fresh error becomes an identifier so that recoveredName() stops on it at
// once. Soon after a recovery the token keeps its kind and is dropped if it is no identifier.
void Parser::syntaxError() {
    if (code_ != nullptr || (errorShifts_ == 0 && tok_.kind != Tok::Keyword)) diagnostics_.error(63);
    // The keyword was already tried as a name where one fits; it goes on as an identifier.
    if (errorShifts_ == 0) tok_.kind = Tok::Ident;
    throw Recovery{};
}

std::string Parser::recoveredName() {
    errorShifts_ = 3;
    while (tok_.kind != Tok::Ident) {
        if (tok_.kind == Tok::End) diagnostics_.error(63);
        advance();
        // Dropped tokens do not count towards those that end a recovery, so the count goes back to
        // 3.
        errorShifts_ = 3;
    }
    std::string n = tok_.text;
    advance();
    return n;
}

void Parser::afterName(const std::function<void(const std::string&)>& rest) {
    std::string n = name();
    // In INITIALIZE COMPONENT A PANEL; the first call of `rest` fails at PANEL, which becomes an
    // identifier; the second call gets PANEL as the name and finds the ';'. As `rest` can run more
    // than once, it must check the syntax before it changes the driver.
    for (;;) {
        try {
            rest(n);
            return;
        } catch (const Recovery&) {
            n = recoveredName();
        }
    }
}

std::string Parser::name() {
    // Soon after a recovery a keyword is not tried as a name: the error is taken here.
    if (code_ == nullptr && errorShifts_ > 0 && tok_.kind != Tok::Ident && tok_.kind != Tok::String)
        return recoveredName();
    if (!tok_.isWord()) syntaxError();
    // advance() replaces tok_, so the text is copied first.
    std::string n = tok_.text;
    advance();
    return n;
}

double Parser::number() {
    if (tok_.kind != Tok::Number) syntaxError();
    const double v = tok_.number;
    advance();
    return v;
}

// 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
int Parser::integer() {
    // Truncated, and held within int so that any number in the text converts.
    return static_cast<int>(std::clamp(std::trunc(number()), -2147483648.0, 2147483647.0));
}

void Parser::run() {
    try {
        advance();
        expectKeyword(Kw::REVISION);
        if (tok_.kind != Tok::Number) syntaxError();
        // Checked while the number is still the current token; both ends of the range pass.
        if (tok_.number < 1.0 || tok_.number > 3.1) diagnostics_.error(42);
        d_.revision = number();
        expect(Tok::Semi);
        while (tok_.kind != Tok::End) statement();
    } catch (const Recovery&) {
        // No open rule takes the error.
        diagnostics_.error(63);
    }
    // Reached after an input without errors, since a reported error leaves by an exception.
    finalChecks();
}

// Returns the driver's own pointer by reference, so that componentSetting() can fill the setting
// the keyword selects.
Component*& Parser::settingFor(Kw kw) {
    switch (kw) {
    case Kw::INITIALIZE: return d_.initialize;
    case Kw::RECALL: return d_.recall;
    case Kw::STORE: return d_.store;
    case Kw::UPDATE: return d_.update;
    case Kw::SYNC: return d_.sync;
    default: return d_.error;
    }
}

void Parser::componentSetting(Component*& setting) {
    afterName([&](const std::string& n) {
        // The ';' is checked before findComponent(), which would otherwise enter a reference under
        // a name that recovery is about to replace.
        if (tok_.kind != Tok::Semi) syntaxError();
        setting = findComponent(n);
        advance();
    });
}

void Parser::statement() {
    if (tok_.kind != Tok::Keyword) syntaxError();
    const Kw kw = tok_.keyword;
    switch (kw) {
    case Kw::COMPONENT: component(); return;
    case Kw::PANEL: panel(); return;
    case Kw::EOL: endOfLine(); return;
    case Kw::INITIALIZE:
        advance();
        // COMPONENT may be left out after INITIALIZE; the other settings demand it.
        accept(Kw::COMPONENT);
        componentSetting(d_.initialize);
        return;
    case Kw::ERROR:
        advance();
        if (accept(Kw::STRING)) {
            expectKeyword(Kw::COMPONENT);
            componentSetting(d_.errorString);
            return;
        }
        expectKeyword(Kw::COMPONENT);
        componentSetting(d_.error);
        return;
    case Kw::UPDATE:
    case Kw::RECALL:
    case Kw::STORE:
    case Kw::SYNC:
        if (kw == Kw::UPDATE && d_.revision == 1.0) diagnostics_.error(62);
        if (kw == Kw::SYNC) needRevision2();
        advance();
        expectKeyword(Kw::COMPONENT);
        componentSetting(settingFor(kw));
        return;
    case Kw::PREFIX: {
        advance();
        if (tok_.kind != Tok::String) syntaxError();
        // The string is compiled before it is taken, so message 12 is raised on the string itself.
        // Its bytes go into a list without a name, which the driver refers to by id.
        const auto image = compileImage(tok_.text);
        if (!image) diagnostics_.error(12);
        advance();
        ActionList* list = newList("");
        list->code.raw(image->bytes);
        d_.prefixList = static_cast<std::uint16_t>(list->id);
        expect(Tok::Semi);
        return;
    }
    case Kw::IMPORTLIB: {
        advance();
        ActionList* list = newList("");
        for (int i = 0; i < 2; ++i) {
            if (tok_.kind != Tok::String) syntaxError();
            list->code.text(tok_.text);
            advance();
        }
        d_.importLibList = static_cast<std::uint16_t>(list->id);
        expect(Tok::Semi);
        return;
    }
    case Kw::ACTIONS: {
        advance();
        if (!tok_.isWord()) syntaxError();
        // Looked up before name() takes the token, so message 24 is raised on the name. A list
        // known from a reference alone is not yet defined and passes.
        const auto* known = static_cast<ActionList*>(d_.names.find(tok_.text, NameKind::ActionList));
        if (known != nullptr && known->defined) diagnostics_.error(24);
        ActionList* list = newList(name());
        compileActions(list);
        expect(Tok::Semi);
        return;
    }
    default: syntaxError();
    }
}

void Parser::endOfLine() {
    advance();
    std::string eol;
    // Takes up to two byte values; a third number fails at the ';'. EOL 13 10 EOI; stores CR LF
    // and sets the flag, while 266 would be stored as 10, its low byte.
    for (int i = 0; i < 2 && tok_.kind == Tok::Number; ++i) {
        eol += static_cast<char>(integer() & 0xFF);
    }
    if (accept(Kw::EOI)) d_.flags |= cid::kFlagEoi;
    d_.endOfLine = eol;
    expect(Tok::Semi);
}

// Names may be used before they are declared, so whether one is undefined is known only here. The
// first failing check throws, and undefined names are reported ahead of wrong types.
void Parser::finalChecks() {
    d_.names.forEach([&](const NameTable::Entry& e) {
        switch (e.kind) {
        case NameKind::Panel:
            if (!static_cast<Control*>(e.record)->defined) diagnostics_.error(9, {e.name});
            break;
        case NameKind::Component: {
            const auto* c = static_cast<Component*>(e.record);
            if (!c->defined) diagnostics_.error(10, {e.name, std::to_string(c->referenceLine)});
            break;
        }
        case NameKind::ActionList:
            if (!static_cast<ActionList*>(e.record)->defined) diagnostics_.error(11, {e.name});
            break;
        }
    });
    const std::pair<Component*, const char*> integerOnly[] = {
        {d_.recall, "RECALL"}, {d_.store, "STORE"}, {d_.update, "UPDATE"}, {d_.sync, "SYNC"}};
    for (const auto& [c, what] : integerOnly) {
        // A null setting is one the driver did not give, and it passes.
        if (c != nullptr && c->type != cid::kInteger) diagnostics_.error(70, {what});
    }
    if (d_.initialize != nullptr && d_.initialize->type != cid::kInteger && d_.initialize->type != cid::kDiscrete)
        diagnostics_.error(72, {"INITIALIZE"});
    if (d_.error != nullptr && d_.error->type != cid::kInteger && d_.error->type != cid::kContinuous)
        diagnostics_.error(71, {"ERROR"});
    if (d_.errorString != nullptr && (d_.errorString->type != cid::kString || d_.errorString->maxLength > 256))
        diagnostics_.error(88);
}

}  // namespace qel::xoidc
