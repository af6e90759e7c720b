// Panels and controls: creating them with their kind's defaults, linking them to the
// components they show, and finishing them with default formats and sizes.

#include <algorithm>

#include "tools/xoidc/image.h"
#include "tools/xoidc/parser.h"

namespace qel::xoidc {

namespace {

// One row for each control that starts with its own keyword and needs no special parsing.
// control() uses the keyword a second time, to check the word after END.
struct ControlKind {
    Kw keyword;
    std::uint8_t type;
    std::uint8_t componentTypes;  // bit n: component type n allowed; 0: any
    bool titled;                  // the short form takes the component's name as title
};

// The mask has eight bits, so component types must lie in 0 to 7. A larger one would be cut to 0,
// which in the table means that any type is allowed.
constexpr std::uint8_t bit(int type) { return static_cast<std::uint8_t>(1u << type); }
constexpr std::uint8_t kNumeric = bit(cid::kInteger) | bit(cid::kContinuous);

constexpr ControlKind kKinds[] = {
    {Kw::BUTTON, cid::kButton, 0, false},
    {Kw::DISCRETE, cid::kDiscreteSelector, bit(cid::kDiscrete), true},
    {Kw::CONTINUOUS, cid::kContinuousControl, kNumeric, true},
    {Kw::INPUT, cid::kInputField, kNumeric | bit(cid::kString), true},
    {Kw::DISPLAY, cid::kDisplay, kNumeric | bit(cid::kDiscrete) | bit(cid::kString), false},
    {Kw::TOGGLE, cid::kToggle, bit(cid::kDiscrete), true},
    {Kw::TEXT, cid::kText, 0, false},
    {Kw::BITMAP, cid::kBitmap, bit(cid::kString), false},
    {Kw::COLOR_ALARM, cid::kColorAlarm, kNumeric, false},
};

// Null means that the token starts none of these controls. panel() tests for this before it calls
// control(), which dereferences the result unchecked.
const ControlKind* kindOf(const Token& t) {
    for (const ControlKind& k : kKinds) {
        if (t.is(k.keyword)) return &k;
    }
    return nullptr;
}

// Markers and XY graphs have no row in the table, so their masks are given here. Other types
// without a row get 0, no restriction.
std::uint8_t allowedTypes(std::uint8_t controlType) {
    for (const ControlKind& k : kKinds) {
        if (k.type == controlType) return k.componentTypes;
    }
    return controlType == cid::kMarker ? kNumeric : controlType == cid::kXyGraph ? bit(cid::kInteger) : 0;
}

constexpr Colour kWhite{255, 255, 255, 108};
constexpr Colour kTraceColours[] = {{255, 255, 0, 110}, {0, 255, 255, 111}, {255, 0, 255, 112}, {0, 200, 50, 113}};

}  // namespace

// Climbs from c itself to the nearest XY graph or panel, whichever comes first, or to null. A
// caller that needs a graph has to check the type of the result, as newControl does.
Control* Parser::containingGraph(Control* c) {
    while (c != nullptr && c->type != cid::kXyGraph && c->type != cid::kPanel) c = c->parent;
    return c;
}

// A control goes into the list of the first component it shows as itself; further components get a
// small link record that carries its id. If a graph shows A and then B, A lists the graph and B
// lists a link to it. Traces and markers are represented by the graph or panel around them.
void Parser::linkControl(Control* c, Component* comp) {
    if (c->type == cid::kTrace || c->type == cid::kMarker) c = containingGraph(c->parent);
    if (c == nullptr) return;
    if (!c->linked) {
        comp->controls.push_back(c);
        c->linked = true;
        return;
    }
    // Checks for both the control and an earlier link to it, so that naming a component twice in
    // one control adds nothing.
    const bool listed = std::any_of(comp->controls.begin(), comp->controls.end(),
                                    [&](const Control* k) { return k == c || k->links == c->id; });
    if (listed) return;
    d_.ownedControls.push_back(std::make_unique<Control>());
    Control* link = d_.ownedControls.back().get();
    link->id = d_.nextDownId();
    link->type = cid::kLink;
    link->links = c->id;
    link->linked = true;
    comp->controls.push_back(link);
    d_.controls.push_back(link);
}

// Looks the name up directly instead of through findComponent, so an unknown name is an error here
// and not a forward reference. Where the kind restricts types, a component whose type is still 0
// is refused as well.
void Parser::showComponent(Control* c) {
    if (!tok_.isWord()) syntaxError();
    Component* comp = static_cast<Component*>(d_.names.find(tok_.text, NameKind::Component));
    if (comp == nullptr) diagnostics_.error(5, {tok_.text});
    const std::uint8_t allowed = allowedTypes(c->type);
    if (allowed != 0 && (comp->type == 0 || (allowed & bit(comp->type)) == 0)) diagnostics_.error(36);
    advance();
    c->component = comp->id;
    c->shows = comp;
    linkControl(c, comp);
}

// Makes the new control a child of currentControl_ and then the current one itself. Each call must
// be matched by finishControl, directly or through endControl, which makes the parent current
// again; otherwise later controls would land under the wrong parent.
Control* Parser::newControl(std::uint8_t type) {
    d_.ownedControls.push_back(std::make_unique<Control>());
    Control* c = d_.ownedControls.back().get();
    c->id = d_.nextDownId();
    c->type = type;
    c->parent = currentControl_;
    const Colour parentBackground = c->parent != nullptr ? c->parent->background : c->background;
    Control* graph = c->parent != nullptr ? containingGraph(c->parent) : nullptr;
    // Copies the bytes from kXMin up to and including the one at kYLog, hence the + 1. A trace or
    // marker thus starts with its parent's scales.
    auto copyScales = [&] {
        if (c->parent != nullptr)
            std::copy(c->parent->body.begin() + cid::control::kXMin, c->parent->body.begin() + cid::control::kYLog + 1,
                      c->body.begin() + cid::control::kXMin);
    };
    switch (type) {
    case cid::kButton:
    case cid::kToggle: c->background = {150, 110, 75, 105}; break;
    case cid::kDiscreteSelector:
    case cid::kContinuousControl: c->background = {148, 139, 123, 103}; break;
    case cid::kXyGraph: {
        c->x = 6;
        c->y = 74;
        c->width = 185;
        c->height = 133;
        for (const int at : {cid::control::kXMin, cid::control::kXMax, cid::control::kYMin, cid::control::kYMax})
            putOperand(c->body.data() + at, numberOperand(0.0));
        const double values[] = {1.0, 1.0, 0.0, 0.0, 1.0, 1.0};
        for (int i = 0; i < 6; ++i)
            putOperand(c->body.data() + cid::control::kGraticuleValues + 16 * i, numberOperand(values[i]));
        break;
    }
    case cid::kText:
        c->background = parentBackground;
        c->foreground = {0, 0, 0, 109};
        break;
    case cid::kTrace: {
        c->background = parentBackground;
        copyScales();
        putOperand(c->body.data() + cid::control::kConnect, numberOperand(1.0));
        // Read before the count goes up below, so the first child gets index 0. Markers in the
        // graph count too: in the order trace, marker, trace the second trace takes colour 2. From
        // index 4 on traces are white.
        const int before = graph != nullptr ? graph->graphChildren : 0;
        c->foreground = before < 4 ? kTraceColours[before] : kWhite;
        break;
    }
    case cid::kMarker:
        c->background = parentBackground;
        c->foreground = kWhite;
        copyScales();
        break;
    case cid::kColorAlarm:
        putOperand(c->body.data() + cid::control::kHighLimit, numberOperand(0.67));
        putOperand(c->body.data() + cid::control::kLowLimit, numberOperand(0.33));
        c->body[cid::control::kHighColor + 3] = 115;
        c->body[cid::control::kMidColor + 3] = 110;
        c->body[cid::control::kLowColor + 3] = 113;
        break;
    default: break;
    }
    // A panel found by containingGraph is left out, so its count isn't raised here.
    if (graph != nullptr && graph->type == cid::kXyGraph) ++graph->graphChildren;
    d_.controls.push_back(c);
    currentControl_ = c;
    return c;
}

void Parser::panel() {
    const Nesting nesting(*this);
    advance();
    if (!tok_.isWord()) syntaxError();
    // Looked up before findPanel, which would create the entry. A panel that was only mentioned
    // passes and keeps its id. As defined is set before the body is read, a panel nested in one of
    // the same name is error 41 too.
    Control* p = static_cast<Control*>(d_.names.find(tok_.text, NameKind::Panel));
    if (p != nullptr && p->defined) diagnostics_.error(41);
    p = findPanel(name());
    p->defined = true;
    p->parent = currentControl_;
    if (p->parent != nullptr) {
        p->style = p->parent->style;
        p->background = p->parent->background;
        p->x = p->y = 6;
        p->width = 202;
        p->height = 176;
        p->foregroundFollows = true;
    } else {
        p->background = {220, 211, 184, 107};
        p->width = 214;
        p->height = 213;
        p->foregroundFollows = true;
    }
    d_.controls.push_back(p);
    // Both have to be set before the body is read: children take their parent from
    // currentControl_, and a nesting above 0 makes newList number unnamed lists downward and lets
    // findComponent link components to controls.
    currentControl_ = p;
    ++panelNesting_;
    expect(Tok::Semi);
    while (!tok_.is(Kw::END)) {
        if (tok_.is(Kw::PANEL)) {
            panel();
        } else if (tok_.is(Kw::XY)) {
            xyGraph();
        } else if (kindOf(tok_) != nullptr) {
            control();
        } else if (!controlItem(p)) {
            syntaxError();
        }
    }
    advance();
    expectKeyword(Kw::PANEL);
    --panelNesting_;
    endControl(p);
}

// Reads two forms. The short one is keyword, x, y, name and a semicolon; the long one is keyword,
// name, semicolon, then items up to END and the keyword again. kind refers to the constant table,
// so it stays valid while advance() replaces the token.
void Parser::control() {
    const ControlKind& kind = *kindOf(tok_);
    advance();
    const bool isText = kind.type == cid::kText;
    auto named = [&](Control* c) {
        if (isText) {
            if (tok_.kind != Tok::String) syntaxError();
            c->hasText = true;
            c->text = tok_.text;
            advance();
        } else {
            showComponent(c);
        }
    };
    // Bitmaps and colour alarms have no short form; a number after their keyword reaches
    // showComponent, which expects a word.
    if (tok_.kind == Tok::Number && kind.type != cid::kBitmap && kind.type != cid::kColorAlarm) {
        const int x = integer();
        const int y = integer();
        Control* c = newControl(kind.type);
        c->x = x;
        c->y = y;
        named(c);
        if (kind.titled) {
            c->hasText = true;
            // shows is set here, because none of the titled kinds is a text and so named() went
            // through showComponent.
            c->text = c->shows->name;
        }
        endControl(c);
        return;
    }
    Control* c = newControl(kind.type);
    named(c);
    expect(Tok::Semi);
    while (!tok_.is(Kw::END)) {
        if (!controlItem(c)) syntaxError();
    }
    advance();
    expectKeyword(kind.keyword);
    endControl(c);
}

void Parser::xyGraph() {
    advance();
    Control* graph = newControl(cid::kXyGraph);
    if (tok_.kind == Tok::Number) {
        graph->x = integer();
        graph->y = integer();
        // The short form creates the graph's one trace itself. It becomes a child of the graph
        // because newControl has just made the graph current.
        Control* t = newControl(cid::kTrace);
        traceRef(t, cid::control::kYData);
        scale(t->body.data());
        t->scaleGiven = true;
        // Not endControl, since the semicolon belongs to the graph. The trace must be finished
        // first, so that the graph is current again and has it as its last child.
        finishControl(t);
        endControl(graph);
        return;
    }
    if (tok_.kind != Tok::Semi) showComponent(graph);
    expect(Tok::Semi);
    while (!tok_.is(Kw::END)) {
        if (!controlItem(graph)) syntaxError();
    }
    advance();
    expectKeyword(Kw::XY);
    endControl(graph);
}

// Leaves the control alone if either width or height is set. Otherwise the width is a number of
// characters times the font width, plus 4, and the height is the font height plus 4. Panels,
// graphs, bitmaps, traces and markers get no size here.
void Parser::defaultSize(Control* c) {
    if (c->width != 0 || c->height != 0) return;
    const Component* comp = c->shows;
    auto longest = [&] {
        // The control's own labels come before the component's values. With no texts at all the
        // result is 0 and just the margin of 4 remains.
        const auto& texts = !c->labels.empty() || comp == nullptr ? c->labels : comp->values;
        std::size_t n = 0;
        for (const auto& t : texts) n = std::max(n, t.size());
        return static_cast<int>(n);
    };
    auto formatWidth = [&] {
        // A format of no fixed width, -1, can't give a size, so such a control needs one of its
        // own.
        if (c->formatWidth < 0) diagnostics_.error(39);
        return c->formatWidth;
    };
    const int fw = c->fontWidth;
    switch (c->type) {
    case cid::kButton: {
        const std::size_t n = !c->labels.empty() ? c->labels.front().size() : comp != nullptr ? comp->name.size() : 0;
        c->width = fw * static_cast<int>(n) + 4;
        break;
    }
    case cid::kContinuousControl:
    case cid::kDisplay:
        if (comp != nullptr && comp->type == cid::kDiscrete) {
            c->width = fw * longest() + 4;
        } else if (comp != nullptr && comp->type == cid::kString) {
            c->width = formatWidth() * fw + 4;
        } else {
            // Any style but 1 adds three characters. With the default "3 DIGITS", of width 4, and
            // a font width of 6 that makes 7 * 6 + 4 = 46.
            c->width = (formatWidth() + (c->style == 1 ? 0 : 3)) * fw + 4;
        }
        break;
    case cid::kDiscreteSelector:
    case cid::kToggle: c->width = longest() * fw + 4; break;
    case cid::kInputField: c->width = formatWidth() * fw + 4; break;
    case cid::kText:
        c->height = c->fontHeight;
        c->width = fw * static_cast<int>(c->text.size());
        // Returns early to keep the height without the margin that is added at the end.
        return;
    case cid::kColorAlarm: diagnostics_.error(40);
    default: return;
    }
    c->height = c->fontHeight + 4;
}

// Finishes a control at the ';' that ends it, where its errors are shown.
void Parser::endControl(Control* c) {
    if (tok_.kind != Tok::Semi) syntaxError();
    finishControl(c);
    advance();
}

// The default format has to be settled before defaultSize, which uses its width, and the size
// before the graph's scales, which may be taken from it.
void Parser::finishControl(Control* c) {
    if (c->format.empty() && (c->type == cid::kContinuousControl || c->type == cid::kDisplay || c->type == cid::kInputField)) {
        const char* text = "3 DIGITS";
        // "K" has no fixed width, so an input field for a string with neither format nor size ends
        // in error 39. "D.DDESZZ" gives 8 characters.
        if (c->type == cid::kInputField) text = c->shows != nullptr && c->shows->type == cid::kString ? "K" : "D.DDESZZ";
        const auto image = compileImage(text);
        // The result isn't tested, so each of the default texts above must remain a valid
        // specifier.
        c->format = image->bytes;
        c->formatWidth = image->width;
    }
    defaultSize(c);
    switch (c->type) {
    case cid::kDiscreteSelector:
        // Fewer labels than values are accepted.
        if (c->shows != nullptr && c->labels.size() > c->shows->values.size()) diagnostics_.error(83);
        break;
    case cid::kMarker:
        // A marker needs at least one of three things: a second component, a trace as its parent,
        // or a marker type other than 0.
        if (c->body[cid::control::kSecondComponent] == 0 && c->body[cid::control::kSecondComponent + 1] == 0 &&
            (c->parent == nullptr || c->parent->type != cid::kTrace) && c->body[cid::control::kMarkerType] == 0)
            diagnostics_.error(49);
        break;
    case cid::kPanel:
        // Done at the end so that an inner panel takes its background as it stands after the body.
        // An outermost panel gets white.
        if (c->foregroundFollows) c->foreground = c->parent == nullptr ? kWhite : c->background;
        break;
    case cid::kXyGraph:
        // Without a given scale one unit is one step of the graph's size: the default 185 by 133
        // runs from 0 to 185 and 0 to 133.
        if (!c->scaleGiven) {
            putOperand(c->body.data() + cid::control::kXMin, numberOperand(0.0));
            putOperand(c->body.data() + cid::control::kXMax, numberOperand(c->width));
            putOperand(c->body.data() + cid::control::kYMin, numberOperand(0.0));
            putOperand(c->body.data() + cid::control::kYMax, numberOperand(c->height));
        }
        break;
    default: break;
    }
    if (c->parent != nullptr) {
        // Siblings are chained by id in the order they finish. The first child has no predecessor,
        // so it just becomes lastChild.
        if (c->parent->lastChild != nullptr) c->parent->lastChild->nextSibling = c->id;
        c->parent->lastChild = c;
    }
    currentControl_ = c->parent;
}

}  // namespace qel::xoidc
