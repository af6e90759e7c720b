// Component declarations: the attributes, type line, values, initial value, couplings,
// trace settings and access lists of one component.

#include <cmath>

#include "tools/xoidc/parser.h"

namespace qel::xoidc {

namespace {

// One word allowed after TYPE. Several words can share a type code; traced tells ITRACE and RTRACE
// apart from the plain arrays with the same code.
struct TypeName {
    const char* text;
    std::uint8_t type;
    bool traced;
};

constexpr TypeName kTypes[] = {
    {"DISCRETE", cid::kDiscrete, false}, {"ENUM", cid::kDiscrete, false},   {"INTEGER", cid::kInteger, false},
    {"CONTINUOUS", cid::kContinuous, false}, {"REAL", cid::kContinuous, false}, {"STRING", cid::kString, false},
    {"IARRAY", cid::kIntArray, false},   {"ITRACE", cid::kIntArray, true},  {"RARRAY", cid::kRealArray, false},
    {"RTRACE", cid::kRealArray, true},
};

// The position of a name is the number stored for it, so WAVEFORM is 3. The order is part of the
// file format, and traceSetting() passes the lengths of both tables by hand.
constexpr const char* kTraceTypes[] = {"GENERIC", "MSPECTRUM", "PSPECTRUM", "WAVEFORM", "MODULATION", "SPECTRUM"};
constexpr const char* kLogNames[] = {"OFF", "ON"};

// INF and AUTO have no flag of their own in a continuous initial value; these numbers are stored
// in their place.
constexpr double kInfValue = 9.9e37;
constexpr double kAutoValue = 3.141592653589793e17;
constexpr int kMaxStringLength = 32000;

// Trace information slots.
constexpr int kPoints = cid::trace::kPoints, kXMin = cid::trace::kXMin, kXIncr = cid::trace::kXIncr,
              kXLog = cid::trace::kXLog, kTraceType = cid::trace::kTraceType, kXUnit = cid::trace::kXUnit,
              kYUnit = cid::trace::kYUnit;

}  // namespace

// Looks the name up before findComponent(), because a component may already exist through an
// earlier reference. Only one whose defined flag is set counts as a duplicate; a referenced one is
// completed here, so ids already handed out stay valid.
void Parser::component() {
    advance();
    if (!tok_.isWord()) syntaxError();
    auto* c = static_cast<Component*>(d_.names.find(tok_.text, NameKind::Component));
    if (c != nullptr && c->defined) diagnostics_.error(6);
    c = findComponent(name());
    c->defined = true;
    // Declaration order becomes the order of the component records and of their next chain.
    d_.components.push_back(c);
    if (accept(Kw::CLONE)) {
        clone(c);
        expect(Tok::Semi);
        return;
    }
    componentBody(c);
}

// Attributes may come in any order, but the parts after them are read in one fixed order: type,
// values, initial value, couplings, trace settings, access lists. The type has to be known first,
// since the later parts check against it.
void Parser::componentBody(Component* c) {
    for (;;) {
        if (tok_.is(Kw::NOPOKEINITIAL)) {
            needRevision2();
            c->flags |= cid::kNoPokeInitial;
        } else if (tok_.is(Kw::OUTPUTPIN)) {
            c->flags |= cid::kOutputPin;
        } else if (tok_.is(Kw::INPUTPIN)) {
            c->flags |= cid::kInputPin;
        } else if (tok_.is(Kw::HIDEOUT)) {
            c->flags |= cid::kHideOut;
        } else if (tok_.is(Kw::HIDEIN)) {
            c->flags |= cid::kHideIn;
        } else if (tok_.is(Kw::NOERRCHECK)) {
            // NOERRCHECK and NOTSAVED clear a bit where the other attributes set one.
            c->flags &= ~cid::kErrCheck;
        } else if (tok_.is(Kw::NOGEN)) {
            c->flags |= cid::kNoGen;
        } else if (tok_.is(Kw::NOTSAVED)) {
            c->flags &= ~cid::kSaved;
        } else {
            break;
        }
        advance();
    }
    expect(Tok::Semi);
    typeLine(c);
    if (tok_.is(Kw::VALUES)) valuesLine(c);
    if (tok_.is(Kw::INITIAL)) initialLine(c);
    if (accept(Kw::COUPLED)) {
        // At least one name is required, as the end is tested only after the first. Coupled
        // components may be declared later, because just the id is kept.
        do c->coupled.push_back(findComponent(name())->id);
        while (tok_.kind != Tok::Semi);
        advance();
    }
    while (tok_.is(Kw::YUNIT) || tok_.is(Kw::XUNIT) || tok_.is(Kw::TRACETYPE) || tok_.is(Kw::XLOG) ||
           tok_.is(Kw::XINCR) || tok_.is(Kw::XMIN) || tok_.is(Kw::POINTS))
        traceSetting(c);
    while (tok_.is(Kw::PANEL) || tok_.is(Kw::SET) || tok_.is(Kw::GET)) {
        const bool panelList = accept(Kw::PANEL);
        const bool set = tok_.is(Kw::SET);
        if (!set && !tok_.is(Kw::GET)) syntaxError();
        advance();
        // Raised only while access() runs, so it covers a list whose actions are written in place
        // here.
        if (panelList) ++panelNesting_;
        const std::uint16_t id = access();
        if (panelList) --panelNesting_;
        (set ? (panelList ? c->panelSetList : c->setList) : (panelList ? c->panelGetList : c->getList)) = id;
    }
    expectKeyword(Kw::END);
    expectKeyword(Kw::COMPONENT);
    expect(Tok::Semi);
    // Comes last because the saved size depends on the type and dimensions, and NOTSAVED must
    // already have been seen.
    endComponent(c);
}

// Reads the type word and up to two numbers, whose meaning depends on the type: a length for
// STRING, columns for an array, or rows and columns. A third number is left for expect() to
// reject. Arrays also get their storage area here.
void Parser::typeLine(Component* c) {
    expectKeyword(Kw::TYPE);
    if (!tok_.isWord()) syntaxError();
    const TypeName* type = nullptr;
    for (const TypeName& t : kTypes) {
        if (tok_.text == t.text) type = &t;
    }
    if (type == nullptr) diagnostics_.error(77);
    if (type->traced) needRevision2();
    advance();
    c->type = type->type;
    c->traced = type->traced;
    c->values.clear();
    c->initialReal = 0.0;
    c->initialText.clear();
    std::vector<double> dims;
    while (tok_.kind == Tok::Number && dims.size() < 2) dims.push_back(number());
    if (dims.size() == 1) {
        if (c->type == cid::kString) {
            if (dims[0] < 1 || dims[0] > kMaxStringLength)
                diagnostics_.error(43, {"1", std::to_string(kMaxStringLength)});
            // With the upper bound of 32000, the length and the extra byte reserved for it fit a
            // 16-bit field.
            c->maxLength = static_cast<int>(dims[0]);
        } else if (c->isArray()) {
            if (dims[0] < 1) diagnostics_.error(44);
            c->rows = 1;
            // Each dimension is cut to 65535 so that it fits its 16-bit field.
            c->columns = static_cast<int>(std::min(dims[0], 65535.0));
        } else {
            diagnostics_.error(78);
        }
    } else if (dims.size() == 2) {
        if (!c->isArray()) diagnostics_.error(79);
        if (dims[0] < 1 || dims[1] < 1) diagnostics_.error(44);
        c->rows = static_cast<int>(std::min(dims[0], 65535.0));
        c->columns = static_cast<int>(std::min(dims[1], 65535.0));
    } else if (c->isArray()) {
        diagnostics_.error(80);
    }
    expect(Tok::Semi);
    if (c->isArray()) {
        const std::uint64_t cells = static_cast<std::uint64_t>(c->rows) * static_cast<std::uint64_t>(c->columns);
        // 536870911 cells of 8 bytes are 4294967288 bytes, the last multiple of 8 below 2^32; one
        // more cell would need 2^32.
        if (c->type == cid::kRealArray && cells > 536870911) diagnostics_.error(8, {"4294967295"});
        ArrayArea area{d_.nextUpId(), cells * (c->type == cid::kIntArray ? 2u : 8u)};
        c->arrayArea = area.id;
        // The writer derives the block size for all areas from this maximum.
        d_.largestArea = std::max(d_.largestArea, area.bytes);
        d_.areas.push_back(area);
    }
    rangeDefaults(c->range.data(), c->type == cid::kInteger);
    // The defaults describe a linear waveform with one point per column, X starting at 0 in steps
    // of 1, and no unit texts. The settings that follow replace single slots, so the defaults must
    // be in place before them.
    c->traceInfo = {};
    c->traceInfo[kPoints] = {cid::kImmediate, static_cast<std::uint16_t>(c->columns)};
    c->traceInfo[1] = c->traceInfo[2] = {cid::kImmediate, 1};
    c->traceInfo[kXMin] = {cid::kImmediate, 0};
    c->traceInfo[kXIncr] = {cid::kImmediate, 1};
    c->traceInfo[kXLog] = {cid::kImmediate, 0};
    c->traceInfo[kTraceType] = {cid::kImmediate, cid::kWaveform};
    c->traceInfo[kXUnit] = c->traceInfo[kYUnit] = {cid::kEmptyText, 0};
}

// The defaults of a range, set before VALUES RANGE reads its own.
void Parser::rangeDefaults(std::uint8_t* range, bool integer) {
    // Clearing first also resets the log flag and the INF or AUTO mark in byte 0.
    std::fill(range, range + cid::range::kSize, 0);
    putOperand(range + cid::range::kLow, numberOperand(integer ? -32768.0 : -1e18));
    putOperand(range + cid::range::kHigh, numberOperand(integer ? 32767.0 : 1e18));
    putOperand(range + cid::range::kStep, numberOperand(0.0));
    putOperand(range + cid::range::kLogCount, numberOperand(0.0));
}

// Reads either a numeric range or the value names of a discrete component. The order of the names
// matters, since initial values are stored as an index into them.
void Parser::valuesLine(Component* c) {
    advance();
    if (accept(Kw::RANGE)) {
        if (c->type == cid::kString || c->type == cid::kDiscrete) diagnostics_.error(46, {"STRING or DISCRETE"});
        // A range on an array is parsed and checked like any other, but goes into this scratch
        // buffer and is then dropped.
        std::array<std::uint8_t, cid::range::kSize> dropped{};
        std::uint8_t* range = c->isArray() ? dropped.data() : c->range.data();
        rangeDefaults(range, c->type == cid::kInteger);
        putOperand(range + cid::range::kLow, valueOperand());
        putOperand(range + cid::range::kHigh, valueOperand());
        // INF and AUTO must not count as the start of a step, or they would be read as component
        // names. In RANGE 0 10 INF there is no step, and INF is left for the test below.
        auto startsValue = [&] { return tok_.kind == Tok::Number || (tok_.isWord() && !tok_.is(Kw::INF) && !tok_.is(Kw::AUTO)); };
        if (accept(Kw::LOG)) {
            // After LOG the count comes before the step; without LOG there is just an optional
            // step.
            putOperand(range + cid::range::kLogCount, valueOperand());
            putOperand(range + cid::range::kStep, valueOperand());
            range[cid::range::kLog] = 1;
        } else if (startsValue()) {
            putOperand(range + cid::range::kStep, valueOperand());
        }
        if (accept(Kw::INF)) {
            range[0] = 2;
        } else if (accept(Kw::AUTO)) {
            range[0] = 1;
        }
    } else {
        if (c->type != cid::kDiscrete) diagnostics_.error(45, {"DISCRETE"});
        do c->values.push_back(name());
        while (tok_.kind != Tok::Semi);
    }
    expect(Tok::Semi);
}

// Takes a value, a validity word, or a value followed by a validity word. INVALID or DONTCARE
// alone leaves the initial value as it was.
void Parser::initialLine(Component* c) {
    advance();
    const bool validityOnly = tok_.is(Kw::INVALID) || tok_.is(Kw::DONTCARE);
    if (!validityOnly && (tok_.is(Kw::INF) || tok_.is(Kw::AUTO))) {
        const bool inf = tok_.is(Kw::INF);
        if (c->type == cid::kDiscrete) {
            // For a discrete component INF and AUTO are ordinary value names and are looked up in
            // its list.
            c->initialIndex = static_cast<std::int16_t>(discreteIndex(c, inf ? "INF" : "AUTO"));
        } else if (c->type == cid::kContinuous) {
            c->initialReal = inf ? kInfValue : kAutoValue;
        } else {
            diagnostics_.error(45, {"CONTINUOUS or DISCRETE"});
        }
        advance();
    } else if (tok_.kind == Tok::Number) {
        if (c->type == cid::kInteger) {
            // Reduces the number modulo 65536 and keeps the 16-bit pattern, so 65537 becomes 1 and
            // 40000 becomes -25536, the same word as an unsigned 40000.
            c->initialIndex = static_cast<std::int16_t>(static_cast<std::int64_t>(std::fmod(tok_.number, 65536.0)));
        } else if (c->type == cid::kContinuous) {
            c->initialReal = tok_.number;
        } else {
            diagnostics_.error(45, {"INTEGER or CONTINOUS"});
        }
        advance();
    } else if (!validityOnly) {
        if (!tok_.isWord()) syntaxError();
        if (c->type == cid::kString) {
            // The writer reserves maxLength + 1 bytes for the current text, so a longer initial
            // value would not fit.
            if (static_cast<int>(tok_.text.size()) > c->maxLength) diagnostics_.error(47);
            c->initialText = tok_.text;
        } else if (c->type == cid::kDiscrete) {
            c->initialIndex = static_cast<std::int16_t>(discreteIndex(c, tok_.text));
        } else {
            diagnostics_.error(45, {"STRING or DISCRETE"});
        }
        advance();
    }
    if (accept(Kw::INVALID)) {
        c->validity = cid::kInvalid;
    } else if (accept(Kw::DONTCARE)) {
        c->validity = cid::kDontCare;
    }
    expect(Tok::Semi);
}

// Whole numbers in the 16-bit range are stored in the reference itself; others go to the pool as
// doubles. 100 is immediate, while 0.5 as the first pool entry gets offset bodySize().
ValueRef Parser::traceValue(Component* c) {
    if (tok_.kind == Tok::Number) {
        const double v = number();
        // The range test stands before the cast because converting a double outside the range is
        // undefined.
        if (v >= -32768 && v <= 32767 && v == static_cast<double>(static_cast<std::int16_t>(v)))
            return {cid::kImmediate, static_cast<std::uint16_t>(static_cast<std::int16_t>(v))};
        const auto at = static_cast<std::uint16_t>(c->bodySize() + c->tracePool.size());
        c->tracePool.f64(v);
        return {cid::kPoolDouble, at};
    }
    return {cid::kComponentRef, findComponent(name())->id};
}

// The fixed names are tried before components, so a component with such a name, for example ON,
// cannot be referred to here.
ValueRef Parser::traceName(const char* const* names, int count) {
    if (!tok_.isWord()) syntaxError();
    for (int i = 0; i < count; ++i) {
        if (tok_.text == names[i]) {
            advance();
            return {cid::kImmediate, static_cast<std::uint16_t>(i)};
        }
    }
    return {cid::kComponentRef, findComponent(name())->id};
}

void Parser::traceSetting(Component* c) {
    if (!c->traced) diagnostics_.error(81);
    // Saved because advance() replaces tok_ and the switch below still needs the keyword.
    const Kw kw = tok_.keyword;
    advance();
    auto& info = c->traceInfo;
    switch (kw) {
    case Kw::YUNIT:
    case Kw::XUNIT: {
        ValueRef& ref = info[kw == Kw::XUNIT ? kXUnit : kYUnit];
        if (tok_.kind == Tok::String) {
            if (tok_.text.empty()) {
                // An empty unit has a kind of its own and takes no room in the pool.
                ref = {cid::kEmptyText, 0};
            } else {
                ref = {cid::kPoolText, static_cast<std::uint16_t>(c->bodySize() + c->tracePool.size())};
                c->tracePool.text(tok_.text);
            }
            advance();
        } else {
            ref = {cid::kComponentRef, findComponent(name())->id};
        }
        break;
    }
    case Kw::TRACETYPE: info[kTraceType] = traceName(kTraceTypes, 6); break;
    case Kw::XLOG: info[kXLog] = traceName(kLogNames, 2); break;
    case Kw::XINCR: info[kXIncr] = traceValue(c); break;
    case Kw::XMIN: info[kXMin] = traceValue(c); break;
    default:
        // POINTS takes up to three values; slots without a value keep the defaults from
        // typeLine(), and a fourth value fails at the semicolon check.
        for (int i = 0; i < 3 && tok_.kind != Tok::Semi; ++i) info[static_cast<std::size_t>(kPoints + i)] = traceValue(c);
        break;
    }
    expect(Tok::Semi);
}

// A semicolon straight after ACTIONS opens an unnamed list written in place; otherwise the name of
// a list follows. Both ways consume the closing semicolon, so callers must not expect another.
std::uint16_t Parser::access() {
    expectKeyword(Kw::ACTIONS);
    if (accept(Tok::Semi)) {
        ActionList* list = compileActions(newList(""));
        expect(Tok::Semi);
        return static_cast<std::uint16_t>(list->id);
    }
    const ActionList* list = nullptr;
    afterName([&](const std::string& n) {
        if (tok_.kind != Tok::Semi) syntaxError();
        list = findList(n);
        advance();
    });
    return static_cast<std::uint16_t>(list->id);
}

// Gives a saved component its place in the saved area, which is packed in declaration order
// without alignment. Two integers take 2 + 1 bytes each and start at 0 and 3; a string of length
// 10 takes 10 + 1 + 1 = 12.
void Parser::endComponent(Component* c) {
    if ((c->flags & cid::kSaved) == 0) return;
    c->savedOffset = static_cast<std::uint16_t>(d_.savedTotal);
    std::uint64_t size = 2;
    const std::uint64_t cells = static_cast<std::uint64_t>(c->rows) * static_cast<std::uint64_t>(c->columns);
    switch (c->type) {
    case cid::kContinuous: size = 8; break;
    case cid::kString: size = static_cast<std::uint64_t>(c->maxLength) + 1; break;
    case cid::kIntArray: size = cells * 2; break;
    case cid::kRealArray: size = cells * 8; break;
    default: break;
    }
    d_.savedTotal += static_cast<std::uint32_t>(size + 1);
    d_.saved.push_back(c);
}

// Copies the settings of a component that is already defined; one merely referred to so far has no
// type yet to copy. List ids are copied too, so both components share the same action lists.
void Parser::clone(Component* c) {
    if (!tok_.isWord()) syntaxError();
    const auto* source = static_cast<Component*>(d_.names.find(tok_.text, NameKind::Component));
    if (source == nullptr || !source->defined) diagnostics_.error(5, {tok_.text});
    // Arrays are refused: their storage area comes from typeLine(), which a clone does not go
    // through.
    if (source->isArray()) diagnostics_.error(86);
    advance();
    c->type = source->type;
    c->maxLength = source->maxLength;
    c->initialIndex = source->initialIndex;
    c->initialReal = source->initialReal;
    c->initialText = source->initialText;
    c->range = source->range;
    c->flags = source->flags;
    c->validity = source->validity;
    c->setList = source->setList;
    c->getList = source->getList;
    c->panelSetList = source->panelSetList;
    c->panelGetList = source->panelGetList;
    c->coupled = source->coupled;
    c->values = source->values;
    // The saved offset is not copied but assigned anew, so the clone gets saved space of its own.
    endComponent(c);
}

}  // namespace qel::xoidc
