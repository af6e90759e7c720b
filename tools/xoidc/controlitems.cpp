// The items of panel and control declarations: what each kind of control accepts and
// what it records.

#include "tools/xoidc/image.h"
#include "tools/xoidc/parser.h"

namespace qel::xoidc {

namespace {

// One bit per item, so the items a control type accepts form a single mask that controlItem() can
// test with one operation.
enum ControlItem : unsigned {
    kPosition = 1u << 0, kSize = 1u << 1, kFont = 1u << 2, kStyle = 1u << 3, kBackground = 1u << 4,
    kForeground = 1u << 5, kLabel = 1u << 6, kTitle = 1u << 7, kFormat = 1u << 8, kHit = 1u << 9,
    kUpdate = 1u << 10, kStep = 1u << 11, kLimits = 1u << 12, kAlarmColours = 1u << 13, kScale = 1u << 14,
    kGraticule = 1u << 15, kConnect = 1u << 16, kState = 1u << 17, kMarkerType = 1u << 18,
    kMarker = 1u << 19, kTrace = 1u << 20, kLanguage = 1u << 21,
};

constexpr unsigned kLook = kPosition | kFont | kSize | kStyle | kBackground | kForeground;

// The items each control type takes, by type code.
constexpr unsigned kItems[] = {
    kLook | kLabel | kHit | kTitle | kUpdate,                                  // button
    kLook | kLabel | kTitle | kUpdate,                                         // discrete selector
    kLook | kFormat | kTitle | kUpdate | kStep,                                // continuous control
    kLook | kFormat | kTitle | kHit | kUpdate,                                 // display
    kLook | kFormat | kTitle | kUpdate,                                        // input field
    kPosition | kSize | kBackground | kForeground | kStyle | kScale | kGraticule | kMarker | kTrace | kHit,  // XY
    kLook | kLabel | kUpdate | kTitle,                                         // toggle
    kStyle | kBackground | kForeground | kPosition | kSize | kLanguage,        // panel
    kLook,                                                                     // text
    kForeground | kStyle | kConnect | kState | kMarker | kScale,               // trace
    kForeground | kMarkerType | kState | kStyle | kScale,                      // marker
    0,                                                                         // link
    kPosition,                                                                 // bitmap
    kPosition | kSize | kLimits | kAlarmColours,                               // colour alarm
};

// A name with its colour. The last number of the triple's entry is the palette index, which is
// what a named colour is stored by.
struct NamedColour {
    const char* name;
    Colour colour;
};

constexpr NamedColour kStandardColours[] = {
    {"LAVENDER", {90, 0, 170, 101}},       {"DARK_BLUE", {75, 0, 240, 102}},     {"DARK_BEIGE", {148, 139, 123, 103}},
    {"DARK_BROWN", {105, 95, 80, 104}},    {"BROWN", {150, 110, 75, 105}},       {"DARK_GREEN", {0, 130, 70, 106}},
    {"LIGHT_BEIGE", {220, 211, 184, 107}}, {"WHITE", {255, 255, 255, 108}},      {"BLACK", {0, 0, 0, 109}},
    {"YELLOW", {255, 255, 0, 110}},        {"CYAN", {0, 255, 255, 111}},         {"MAGENTA", {255, 0, 255, 112}},
    {"GREEN", {0, 200, 50, 113}},          {"ORANGE", {238, 150, 0, 114}},       {"RED", {230, 30, 30, 115}},
    {"LIGHT_BLUE", {120, 184, 210, 116}},  {"LIGHT_BLUE_GRAY", {0, 0, 0, 117}},  {"BLUE_GRAY", {0, 0, 0, 118}},
    {"LIGHT_GREEN", {0, 0, 0, 119}},       {"LIGHT_RED", {0, 0, 0, 120}},        {"LIGHT_GOLD", {0, 0, 0, 121}},
    {"GRAY", {0, 0, 0, 122}},
};
// The first entries have known values: a triple equal to one of them takes its index.
constexpr int kColoursWithValues = 16;

// Several names may share a code: the empty string, BUTTON and POPUP are all 0. The names are
// looked up without regard to the control type.
struct Style {
    const char* name;
    std::uint8_t code;
};

constexpr Style kStyles[] = {
    {"", 0},         {"BUTTON", 0},   {"NOENGR", 1},   {"HIGHLIGHT", 2}, {"NONDECIMAL", 3}, {"FILESELECT", 4},
    {"CHECKBOX", 5}, {"VPADDLE", 6},  {"HPADDLE", 7},  {"VROCKER", 8},   {"HROCKER", 9},    {"VSLIDER", 10},
    {"HSLIDER", 11}, {"POPUP", 0},    {"DROPDOWN", 20}, {"NEW", 30},
};
// Has to equal the code of FILESELECT in the table, as the revision check compares codes, not
// names.
constexpr int kFileSelect = 4;

// Stored as position plus one, AXES as 1 and POLAR as 6, which leaves 0 to mean that no name
// matched.
constexpr const char* kGraticules[] = {"AXES", "GRID", "FRAME", "SMITH", "INVSMITH", "POLAR"};
// Stored as the style when a component is named instead; it lies outside the codes 1 to 6 of the
// fixed names.
constexpr std::uint8_t kGraticuleComponent = 20;
constexpr int kMaxGraticuleValues = 6;

}  // namespace

// Accepts three numbers in parentheses or a standard name, and consumes the closing semicolon in
// both cases. A name yields its index with a zero triple; a triple keeps its numbers and gets an
// index if it equals a standard colour.
Colour Parser::colour() {
    if (accept(Tok::LParen)) {
        Colour c;
        c.r = static_cast<std::uint8_t>(integer());
        c.g = static_cast<std::uint8_t>(integer());
        c.b = static_cast<std::uint8_t>(integer());
        expect(Tok::RParen);
        // A number after the parenthesis is skipped; the index is always looked up from the
        // triple.
        if (tok_.kind == Tok::Number) advance();
        // Stops before the entries whose triple is just zeros. The last match wins, so with them
        // included black (0, 0, 0) would end up with the index of GRAY, 122, instead of 109.
        for (int i = 0; i < kColoursWithValues; ++i) {
            const Colour& k = kStandardColours[i].colour;
            if (k.r == c.r && k.g == c.g && k.b == c.b) c.index = k.index;
        }
        // Index 0 means no standard colour matched. This is only a warning, and the triple is
        // still stored.
        if (c.index == 0) diagnostics_.warning(75);
        expect(Tok::Semi);
        return c;
    }
    if (!tok_.isWord()) syntaxError();
    for (const NamedColour& n : kStandardColours) {
        if (tok_.text == n.name) {
            advance();
            expect(Tok::Semi);
            return {0, 0, 0, n.colour.index};
        }
    }
    diagnostics_.error(89);
}

// Reads X and then Y, each as an optional LOG, a minimum and a maximum. The Y operands lie 32
// bytes behind those of X, room for two 16-byte operands, while the two log flags are neighbouring
// bytes.
void Parser::scale(std::uint8_t* into) {
    for (const int axis : {0, 1}) {
        into[cid::control::kXLog + axis] = accept(Kw::LOG) ? 1 : 0;
        putOperand(into + cid::control::kXMin + 32 * axis, valueOperand());
        putOperand(into + cid::control::kXMax + 32 * axis, valueOperand());
    }
}

// With LOG a count precedes the step, as in VALUES RANGE. Without it the count is stored as an
// operand of 0, so the slot holds a valid operand either way.
void Parser::step(Control* c) {
    c->body[cid::control::kStepFlag] = 1;
    if (accept(Kw::LOG)) {
        putOperand(c->body.data() + cid::control::kStepLogCount, valueOperand());
        c->body[cid::control::kStepLog] = 1;
    } else {
        putOperand(c->body.data() + cid::control::kStepLogCount, numberOperand(0.0));
    }
    putOperand(c->body.data() + cid::control::kStep, valueOperand());
}

// A word that is none of the fixed names is taken as a component. Up to six operands may follow,
// each 16 bytes behind the last, so the sixth lies 80 bytes after the first.
void Parser::graticule(Control* c) {
    if (!tok_.isWord()) syntaxError();
    std::uint8_t style = 0;
    for (int i = 0; i < 6; ++i) {
        if (tok_.text == kGraticules[i]) style = static_cast<std::uint8_t>(i + 1);
    }
    if (style == 0) {
        style = kGraticuleComponent;
        // The name is read from tok_ before advance() below replaces it.
        putU16(c->body.data() + cid::control::kGraticuleComponent, findComponent(tok_.text)->id);
    }
    advance();
    c->body[cid::control::kGraticuleStyle] = style;
    for (int i = 0; tok_.kind != Tok::Semi; ++i) {
        // A seventh value would be written past the six slots, so it is reported as a missing
        // semicolon.
        if (i == kMaxGraticuleValues) expected("';'");
        putOperand(c->body.data() + cid::control::kGraticuleValues + 16 * i, valueOperand());
    }
}

// Reads one item if the control's type takes it. False means the current token is no item for this
// control and nothing was consumed, so the caller can still treat it otherwise or report it. Cases
// that break leave the semicolon to the end of the method; cases that return true have already
// consumed it.
bool Parser::controlItem(Control* c) {
    if (tok_.kind != Tok::Keyword) return false;
    const Kw kw = tok_.keyword;
    // Must be asked before advance(), so that a refused item is left unread. The type code indexes
    // the table directly and has to stay within it.
    auto takes = [&](unsigned item) { return (kItems[c->type] & item) != 0; };
    // Copies the text out before moving on, because advance() overwrites tok_.
    auto text = [&] {
        if (tok_.kind != Tok::String) syntaxError();
        std::string t = tok_.text;
        advance();
        return t;
    };
    switch (kw) {
    case Kw::POSITION:
    case Kw::SIZE:
    case Kw::FONT: {
        if (!takes(kw == Kw::POSITION ? kPosition : kw == Kw::SIZE ? kSize : kFont)) return false;
        advance();
        const int a = integer();
        const int b = integer();
        if (kw == Kw::POSITION) {
            c->x = a;
            c->y = b;
        } else if (kw == Kw::SIZE) {
            c->width = a;
            c->height = b;
        } else {
            // Other sizes than 9 by 15 and 15 by 25 draw a warning but are stored as given.
            if (!((a == 9 && b == 15) || (a == 15 && b == 25))) diagnostics_.warning(74);
            c->fontWidth = a;
            c->fontHeight = b;
        }
        break;
    }
    case Kw::STYLE: {
        if (!takes(kStyle)) return false;
        advance();
        if (tok_.kind != Tok::String) syntaxError();
        const Style* found = nullptr;
        for (const Style& s : kStyles) {
            if (tok_.text == s.name) found = &s;
        }
        if (found == nullptr) diagnostics_.error(48);
        if (found->code == kFileSelect) needRevision2();
        advance();
        c->style = found->code;
        break;
    }
    case Kw::BACKGROUND:
    case Kw::FOREGROUND:
        if (!takes(kw == Kw::BACKGROUND ? kBackground : kForeground)) return false;
        if (kw == Kw::BACKGROUND && c->type == cid::kText) diagnostics_.warning(73);
        advance();
        (kw == Kw::BACKGROUND ? c->background : c->foreground) = colour();
        // An explicit foreground ends the following of another colour, even if it names the same
        // one.
        if (kw == Kw::FOREGROUND) c->foregroundFollows = false;
        return true;
    case Kw::LABEL:
        if (!takes(kLabel)) return false;
        advance();
        // A second LABEL item replaces the earlier labels; it does not add to them.
        c->labels.clear();
        do c->labels.push_back(text());
        while (tok_.kind != Tok::Semi);
        break;
    case Kw::TITLE:
        if (!takes(kTitle)) return false;
        advance();
        // Kept apart from the text, because the writer goes by this flag and so stores an empty
        // title as well.
        c->hasText = true;
        c->text = text();
        break;
    case Kw::FORMAT: {
        if (!takes(kFormat)) return false;
        advance();
        if (tok_.kind != Tok::String) syntaxError();
        // The format is stored in compiled form, and its width is kept with it on the control.
        // Text that does not compile yields no image and is an error.
        const auto image = compileImage(tok_.text);
        if (!image) diagnostics_.error(12);
        advance();
        c->format = image->bytes;
        c->formatWidth = image->width;
        break;
    }
    case Kw::HIT:
    case Kw::UPDATE:
        if (!takes(kw == Kw::HIT ? kHit : kUpdate)) return false;
        if (kw == Kw::UPDATE && c->type == cid::kButton) diagnostics_.warning(55);
        advance();
        (kw == Kw::HIT ? c->hitList : c->updateList) = access();
        return true;
    case Kw::STEP:
        if (!takes(kStep)) return false;
        advance();
        step(c);
        break;
    case Kw::HIGH_LIMIT:
    case Kw::LOW_LIMIT: {
        if (!takes(kLimits)) return false;
        advance();
        std::uint8_t* at = c->body.data() + (kw == Kw::HIGH_LIMIT ? cid::control::kHighLimit : cid::control::kLowLimit);
        // A fixed limit needs no link, so it leaves before the component is looked up.
        if (tok_.kind == Tok::Number) {
            putOperand(at, numberOperand(number()));
            break;
        }
        Component* limit = findComponent(name());
        putOperand(at, componentOperand(limit->id));
        // The lamp's zones move with a limit component, so the alarm is redrawn with it.
        linkControl(c, limit);
        break;
    }
    case Kw::HIGH_COLOR:
    case Kw::MID_COLOR:
    case Kw::LOW_COLOR: {
        if (!takes(kAlarmColours)) return false;
        advance();
        const int at = kw == Kw::HIGH_COLOR ? cid::control::kHighColor
                       : kw == Kw::MID_COLOR ? cid::control::kMidColor
                                             : cid::control::kLowColor;
        // Replaces one zone colour in the type-specific body, which the writer copies as a block;
        // colour() has consumed the semicolon.
        putColour(c->body.data() + at, colour());
        return true;
    }
    case Kw::SCALE:
        if (!takes(kScale)) return false;
        advance();
        scale(c->body.data());
        c->scaleGiven = true;
        break;
    case Kw::GRATICULE:
        if (!takes(kGraticule)) return false;
        advance();
        graticule(c);
        break;
    case Kw::CONNECT:
        if (!takes(kConnect)) return false;
        advance();
        if (accept(Kw::ON)) {
            // ON and OFF are stored as the numbers 1 and 0, so the same operand slot can also hold
            // a component.
            putOperand(c->body.data() + cid::control::kConnect, numberOperand(1.0));
        } else if (accept(Kw::OFF)) {
            putOperand(c->body.data() + cid::control::kConnect, numberOperand(0.0));
        } else {
            afterName([&](const std::string& n) {
                if (tok_.kind != Tok::Semi) syntaxError();
                putOperand(c->body.data() + cid::control::kConnect, componentOperand(findComponent(n)->id));
            });
        }
        break;
    case Kw::STATE:
        if (!takes(kState)) return false;
        advance();
        afterName([&](const std::string& n) {
            if (tok_.kind != Tok::Semi) syntaxError();
            putU16(c->body.data() + cid::control::kState, findComponent(n)->id);
        });
        break;
    case Kw::TYPE: {
        if (!takes(kMarkerType)) return false;
        advance();
        // POINT is 0, VERTICAL 1 and HORIZONTAL 2. Any word other than these three fails in
        // expectKeyword().
        std::uint8_t type = 0;
        if (accept(Kw::VERTICAL)) {
            type = 1;
        } else if (accept(Kw::HORIZONTAL)) {
            type = 2;
        } else {
            expectKeyword(Kw::POINT);
        }
        c->body[cid::control::kMarkerType] = type;
        break;
    }
    case Kw::MARKER:
        if (!takes(kMarker)) return false;
        // A nested control with its own END, read completely by marker(), which calls back into
        // this method for the marker's items. The recursion stops there, as a marker takes neither
        // markers nor traces.
        marker();
        return true;
    case Kw::TRACE:
        if (!takes(kTrace)) return false;
        trace();
        return true;
    case Kw::LANGUAGE:
        if (!takes(kLanguage)) return false;
        advance();
        // The name is checked for form and then dropped; nothing is recorded on the control.
        afterName([&](const std::string&) {
            if (tok_.kind != Tok::Semi) syntaxError();
        });
        break;
    default: return false;
    }
    expect(Tok::Semi);
    return true;
}

// Reads a component with an optional slice into the data block at the given offset: first operand,
// high operand, component id. The component must already be known, since its column count is the
// default upper end. A vector of 100 values without a slice is stored as 1 and 100.
void Parser::traceRef(Control* t, int at) {
    if (!tok_.isWord()) syntaxError();
    Component* comp = static_cast<Component*>(d_.names.find(tok_.text, NameKind::Component));
    if (comp == nullptr) diagnostics_.error(5, {tok_.text});
    advance();
    linkControl(t, comp);
    // A second call overwrites both fields, so with two references the trace shows the Y
    // component, while linkControl() has run for both.
    t->component = comp->id;
    t->shows = comp;
    std::uint8_t* data = t->body.data() + at;
    putOperand(data, numberOperand(1.0));
    putOperand(data + cid::control::kDataHigh, numberOperand(comp->columns));
    putU16(data + cid::control::kDataComponent, comp->id);
    if (!accept(Tok::LBracket)) return;
    // A slice item: a single value (the row of a matrix), `*`, or a range n : value.
    auto item = [&](bool single) {
        const bool range = tok_.kind == Tok::Star || (tok_.kind == Tok::Number && peek(1).kind == Tok::Colon);
        // Rejects a range where a row is wanted, and a single value where a range is wanted.
        if (range == single) diagnostics_.error(67);
        if (accept(Tok::Star)) {
            putOperand(data + cid::control::kDataHigh, numberOperand(comp->columns));
        } else if (range) {
            // A range has to start at 1, so only its end is stored; the advance() after this skips
            // the colon.
            if (number() != 1.0) diagnostics_.error(65);
            advance();
            putOperand(data + cid::control::kDataHigh, valueOperand());
        } else {
            putOperand(data, valueOperand());
        }
    };
    // With several rows the first operand holds the row instead of the start. Row 2 followed by 1
    // : 50 is stored as 2 and 50, while a vector with 1 : 50 is stored as 1 and 50.
    const bool matrix = comp->rows > 1;
    item(matrix);
    if (matrix) {
        if (tok_.kind == Tok::RBracket) diagnostics_.error(69);
        item(false);
    }
    if (tok_.kind != Tok::RBracket) diagnostics_.error(68);
    expect(Tok::RBracket);
}

// The first reference is read as Y, because whether it is really X shows only when a second one
// follows. In that case the 34 bytes, two 16-byte operands and the id, are moved to the X block
// before Y is read again.
void Parser::trace() {
    advance();
    Control* t = newControl(cid::kTrace);
    traceRef(t, cid::control::kYData);
    if (tok_.kind != Tok::Semi) {
        // Two references: the first is X, the second Y.
        std::copy(t->body.begin() + cid::control::kYData, t->body.begin() + cid::control::kYData + 34,
                  t->body.begin() + cid::control::kXData);
        traceRef(t, cid::control::kYData);
    }
    expect(Tok::Semi);
    while (!tok_.is(Kw::END)) {
        // Also ends the loop on a token that is no keyword, so a missing END is reported and does
        // not loop forever.
        if (!controlItem(t)) syntaxError();
    }
    advance();
    expectKeyword(Kw::TRACE);
    endControl(t);
}

// The first component is the one shown, and a second may follow before the semicolon. Its id is
// stored only if given, so the slot otherwise keeps what newControl() left there.
void Parser::marker() {
    advance();
    Control* m = newControl(cid::kMarker);
    showComponent(m);
    if (tok_.isWord()) putU16(m->body.data() + cid::control::kSecondComponent, findComponent(name())->id);
    expect(Tok::Semi);
    while (!tok_.is(Kw::END)) {
        if (!controlItem(m)) syntaxError();
    }
    advance();
    expectKeyword(Kw::MARKER);
    endControl(m);
}

}  // namespace qel::xoidc
