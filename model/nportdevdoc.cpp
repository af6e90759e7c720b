// What an object gives the documentation writer and the Find command: its entry in
// the documentation text, and its property values and pin names offered to a search.

#include <cstdio>
#include <string>

#include "model/findengine.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "model/propertyaccess.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "values/container.h"

namespace qel {

using namespace props;

namespace {

// Control characters, single quotes and backslashes escaped.
const char* escaped(const char* text) { return sc_strescapeex(text, false, false, false, false); }

// A missing name becomes an empty text, because formatting a null pointer with %s is undefined.
const char* text(const char* t) { return t ? t : ""; }

// Whether the search can find a text that a value of the type is tested as: a value it
// cannot find is not read at all.
bool mayFind(FindEngine* finder, std::int32_t type) {
    // Colours are searched by their number, so they belong with the numeric types. Fonts and enums
    // are searched by name and fall to the default, as does an unknown type, which
    // searchPropUsingPostResults then reports.
    switch (type) {
        case propInteger:
        case propReal:
        case propColor:
        case propIntegerPair:
        case propRealPair:
            return finder->mayBeInNumber();
        case propBoolean:
            return finder->mayBeInBoolean();
        default:
            return true;
    }
}

// Left-aligns the label in the given width before the colon: "Device Type" has 11 characters, so a
// width of 25 adds 14 blanks. A longer label is not shortened to the width, only to what the
// buffer holds.
std::string padded(const char* label, int width, const char* tail) {
    char line[80];
    std::snprintf(line, sizeof line, "%-*s:%s", width, label, tail);
    return line;
}

}  // namespace

// Both texts are allocated for the caller, so the owning blocks release them when the method ends.
void NPortDevice::documentNameTo(Stream* stream) {
    OwnedBlock<char> id(IDNumberStr());
    OwnedBlock<char> where(objectLocation());
    stream->putChars(text(id.get()))->putChars(":")->putValue(text(where.get()))->newLine();
}

// Writes the heading, the kind's default name, the pins from 1 up and then one entry per
// documented property. A property is dropped before its label is written, so no label is left
// behind for a value that cannot be named.
void NPortDevice::documentTo(Stream* stream) {
    stream->newLine();
    documentNameTo(stream);
    stream->atPutValue(1, padded("Device Type", 25, " ").c_str())->putChars(text(defaultName()))->newLine();
    char line[320];
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        const InputTerm* pin = inputAt(i);
        std::snprintf(line, sizeof line, " Input pin  %d            : %s (%s, %s)\n", i, text(pin->name()),
                      text(Container::strForType(pin->requiredType())),
                      text(Container::strForShape(pin->requiredShape())));
        stream->putValue(line);
    }
    for (std::int16_t i = 1; i <= numOutputs(); ++i) {
        std::snprintf(line, sizeof line, " Output pin %d            : %s\n", i, text(outputAt(i)->name()));
        stream->putValue(line);
    }
    const KindList list(this);
    for (int i = 0; i < list->size(); ++i) {
        const PropDesc* d = list->propAt(i);
        const Handlers h(this, d);
        // Tested before any value is read, so the handler of a disabled property is not asked for
        // its value.
        if ((d->flags & PROP_NODOC) || !h.enabled()) continue;
        const PropEnumEntry* entry = nullptr;
        if (d->type == propEnum) {
            // A value that matches no entry has no name to print, and the whole property is left
            // out. The propEnum case below relies on this and uses the entry without a test.
            entry = enumEntryWithValue(d, static_cast<std::int32_t>(h.get()));
            if (!entry) continue;
        }
        const bool tableEntry = d->type == propColor || d->type == propFont;
        // Colours and fonts have names only where a drawing driver keeps the tables.
        const Appearance* tables = currentAppearance();
        if (tableEntry && !tables) continue;
        // Colour and font labels are padded to 37, the others to 25. A boolean's label brings its
        // own blank after the colon, since "on" or "off" follows through putChars.
        stream->atPutValue(1, padded(d->externalName, tableEntry ? 37 : 25, d->type == propBoolean ? " " : "").c_str());
        switch (d->type) {
            case propWord:
            case propText: {
                const char* value = textOf(h.get());
                // An empty text is documented by its default, when the property has one.
                if ((!value || !*value) && h.hasDefault()) value = textOf(h.def());
                stream->putValue(escaped(value));
                break;
            }
            case propInteger:
                stream->putLong(static_cast<std::int32_t>(h.get()));
                break;
            case propReal: {
                // Reals and pairs do not come back as the handler's return value, as integers do:
                // the handler gets the address of a variable to fill.
                double v = 0;
                h.get(ptr(&v));
                stream->putReal(v);
                break;
            }
            case propTextList: {
                // A null list counts as empty and leaves the label alone on its line. One text
                // follows the label directly; two or more go below it, numbered from 1.
                const auto* lines = reinterpret_cast<const StrArray*>(h.get());
                const int n = lines ? lines->size() : 0;
                if (n == 1) stream->putValue(escaped(lines->strAt(0)));
                if (n < 2) break;
                stream->newLine();
                for (int k = 0; k < n; ++k)
                    stream->putChars("  ")->putLong(k + 1)->putChars(".")->putChars(escaped(lines->strAt(k)))->newLine();
                // Each numbered text has already ended its line, so the newLine after the switch
                // is skipped; a break here would add an empty line.
                continue;
            }
            case propColor:
            case propFont: {
                const auto v = static_cast<std::int32_t>(h.get());
                // The tables cannot be null here, because without them the loop has already passed
                // over colours and fonts.
                stream->putValue(text(d->type == propColor ? tables->nameOfColor(v) : tables->nameOfFont(v)));
                break;
            }
            case propBoolean:
                stream->putChars(h.get() ? "on" : "off");
                break;
            case propEnum:
                stream->putValue(text(entry->externalName));
                break;
            case propIntegerPair: {
                std::int32_t a = 0, b = 0;
                h.get(ptr(&a), ptr(&b));
                stream->putComplex(a, b);
                break;
            }
            case propRealPair: {
                double a = 0, b = 0;
                h.get(ptr(&a), ptr(&b));
                stream->putReal(a)->putReal(b);
                break;
            }
            default:
                break;
        }
        stream->newLine();
    }
}

// Works in two passes over the same finder: first each condition is tested with its own text and
// without recording anything, then the user's text is put back and the properties and pin names
// are offered for recording. An object without conditions goes straight to the second pass.
void NPortDevice::findUsing(FindEngine* finder, const FindCondition* c1, const FindCondition* c2,
                            const FindCondition* c3) {
    if (!finder->shouldSearchObject(this)) return;
    const KindList list(this);
    // The search text is put aside only when a condition takes its place.
    std::string kept;
    bool meets = true, tested = false;
    for (const FindCondition* c : {c1, c2, c3}) {
        if (!meets) break;
        // An absent condition, or one without a property, restricts nothing, so any of the three
        // may be left out.
        if (!c || !c->property) continue;
        const PropDesc* d = list->findPropWithInternalName(c->property);
        // An object whose kind lacks the property fails the condition, and the remaining ones are
        // not tested.
        if (!d) {
            meets = false;
            break;
        }
        // Saved once, before the first replacement. Saving again at the second condition would
        // keep the first condition's text instead of the user's.
        if (!tested) kept = finder->searchString();
        tested = true;
        finder->searchString(c->text);
        meets = searchPropUsingPostResults(d, finder, false);
    }
    // Must come before the return below as well as before the second pass: the finder outlives
    // this call and would otherwise go on with a condition's text.
    if (tested) finder->searchString(kept.c_str());
    if (!meets) return;
    for (int i = 0; i < list->size(); ++i) searchPropUsingPostResults(list->propAt(i), finder, true);
    for (std::int16_t i = 1; i <= numInputs(); ++i) finder->searchStringPostResults(inputAt(i)->name(), true);
    for (std::int16_t i = 1; i <= numOutputs(); ++i) finder->searchStringPostResults(outputAt(i)->name(), true);
    findUsing(finder);
}

// The cheap tests come first, so a property that is barred from Find or cannot match is never
// read. A condition on such a property, or on a disabled one, therefore fails.
bool NPortDevice::searchPropUsingPostResults(const PropDesc* d, FindEngine* finder, bool post) {
    if ((d->flags & PROP_NOFIND) || !mayFind(finder, d->type)) return false;
    const Handlers h(this, d);
    if (!h.enabled()) return false;
    switch (d->type) {
        case propWord:
        case propText:
            return finder->searchStringPostResults(textOf(h.get()), post);
        case propInteger:
            return finder->searchLongPostResults(static_cast<std::int32_t>(h.get()), post);
        case propReal: {
            double v = 0;
            h.get(ptr(&v));
            return finder->searchDoublePostResults(v, post);
        }
        case propTextList: {
            const auto* lines = reinterpret_cast<const StrArray*>(h.get());
            bool any = false;
            // The search stands to the left of the "or", so it runs for every line even after a
            // match. With post set, each matching line can become a result of its own.
            for (int k = 0; lines && k < lines->size(); ++k)
                any = finder->searchStringPostResults(lines->strAt(k), post) || any;
            return any;
        }
        case propColor:
            return finder->searchLongPostResults(static_cast<std::int32_t>(h.get()), post);
        case propFont: {
            const Appearance* tables = currentAppearance();
            // Fonts are matched by name, so without the drawing tables a font never matches.
            return tables && finder->searchStringPostResults(tables->nameOfFont(static_cast<std::int32_t>(h.get())), post);
        }
        case propBoolean:
            return finder->searchBooleanPostResults(h.get() != 0, post);
        case propEnum: {
            const PropEnumEntry* entry = enumEntryWithValue(d, static_cast<std::int32_t>(h.get()));
            return finder->searchStringPostResults(entry ? entry->externalName : nullptr, post);
        }
        case propIntegerPair: {
            std::int32_t a = 0, b = 0;
            h.get(ptr(&a), ptr(&b));
            // The first answer is kept in a variable so that the second number is searched
            // whatever the first gave. For the pair 5, 5 and a search for 5, both are offered; a
            // direct "or" would stop after the first.
            const bool first = finder->searchLongPostResults(a, post);
            return finder->searchLongPostResults(b, post) || first;
        }
        case propRealPair: {
            double a = 0, b = 0;
            h.get(ptr(&a), ptr(&b));
            const bool first = finder->searchDoublePostResults(a, post);
            return finder->searchDoublePostResults(b, post) || first;
        }
        default:
            // Types missing from the switch get this far because mayFind answers true for them.
            // The documentation writer instead prints only the label for such a type.
            raiseNamed(this, NamedError::unknownPropertyType);
    }
}

}  // namespace qel
