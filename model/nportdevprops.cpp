// The object base's properties: the descriptions every kind starts from, and reading
// and writing them through the kind's cached list.

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "model/propertyaccess.h"
#include "runtime/appearance.h"
#include "runtime/crc32.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"

namespace qel {

using namespace props;

namespace {

// Read from files but not applied.
constexpr int propNotApplied = 0x10;

// A missing word counts as true, so a boolean key with no value switches the property on. For
// digits only the first character is looked at, so "10" is true too. The other words are compared
// exactly, so "no", "off" and "On" all read as false.
bool booleanWord(const char* word) {
    if (!word || word[0] == '1') return true;
    return std::strcmp(word, "on") == 0 || std::strcmp(word, "yes") == 0 || std::strcmp(word, "YES") == 0;
}

}  // namespace

// Owned holds the list while the adds fill it, and release hands it to the caller.
// savePropertiesToLevel, propertyItems and propertiesCRC walk the finished list by index, so the
// order of its entries decides the order in the file, in the display and in the checksum.
PropertyList* NPortDevice::createPropertyList() {
    Owned<PropertyList> list(PropertyList::new_());
    TypedProps<NPortDevice>(list.get())
        .add<propText, &NPortDevice::name, &NPortDevice::name, &NPortDevice::defaultName>("name", "Device name",
                                                                                          PROP_NODOC)
        .add<propBoolean, &NPortDevice::breakpoint, &NPortDevice::breakpoint, false>("breakpoint", "Breakpoint",
                                                                                     PROP_NODOC)
        .add<propText, &NPortDevice::helpLink, &NPortDevice::helpLink>("helpLink", "helpLink", PROP_HIDDEN)
        .add<propTextList, &NPortDevice::description, &NPortDevice::description>("description2", "Description")
        // Every flag but PROP_NOFIND: never shown, saved or applied, only found by Find.
        .readOnly<propWord, &NPortDevice::indexNumber>("indexNumber", "Index Number", ~PROP_NOFIND);
    return list.release();
}

// Returns false only for a key that is not in the kind's list, and then nothing has been taken
// from the reader, so getImplementationFrom can go on to try the key as something else. True means
// the key was recognised, even when its value was read and dropped. Closing the block is left to
// the caller.
bool NPortDevice::getPropertyFrom(const char* key, Stream* reader) {
    const KindList list(this);
    const PropDesc* d = list->findPropWithInternalName(key);
    if (!d) return false;
    const Handlers h(this, d);
    // The value is read in either case and only the call of the setter is skipped, so the reader
    // stands past the value whether or not the property takes it.
    const bool apply = !(d->flags & propNotApplied);
    switch (d->type) {
        case propWord:
        case propText: {
            const char* text = reader->nextString(1);
            // The setter gets a copy, which does not depend on the reader's buffer. A missing text
            // is passed on as null, not as an empty text.
            const std::string kept = text ? text : "";
            if (apply) h.set(ptr(text ? kept.c_str() : nullptr));
            break;
        }
        case propInteger: {
            const std::int32_t v = reader->nextInt32();
            if (apply) h.set(static_cast<Word>(v));
            break;
        }
        case propReal: {
            const double v = reader->nextReal();
            if (apply) h.set(ptr(&v));
            break;
        }
        case propTextList: {
            const std::int32_t count = reader->nextInt32();
            Owned<StrArray> lines(StrArray::new_());
            // A count of zero or less reads no lines, and the property is then set to an empty
            // list.
            for (std::int32_t i = 0; i < count; ++i) {
                const char* line = reader->nextString(1);
                if (!line) break;  // fewer lines than counted: the block ends here
                lines->addStr(line);
            }
            // release hands the lines to the setter; when the value is not applied, Owned still
            // has them and frees them.
            if (apply) h.set(ptr(lines.release()));
            break;
        }
        case propColor: {
            const std::int32_t v = appearanceFor(this)->getColorFrom(reader);
            if (apply) h.set(static_cast<Word>(v));
            break;
        }
        case propFont: {
            const std::int32_t v = appearanceFor(this)->getFontFrom(reader);
            if (apply) h.set(static_cast<Word>(v));
            break;
        }
        case propBoolean: {
            const bool v = booleanWord(reader->nextString(0));
            if (apply) h.set(v);
            break;
        }
        case propEnum: {
            const char* word = reader->nextString(1);
            const PropEnumEntry* match = nullptr;
            // The table ends at an entry with no internal name, and the first entry that matches
            // stops the search. A missing table, a missing word and an unknown word all leave
            // match null.
            for (const PropEnumEntry* e = d->enumeration; e && e->internalName && !match; ++e)
                if (word && std::strcmp(e->internalName, word) == 0) match = e;
            // This check stands before the test of apply, so a bad word raises even for a property
            // that would not be applied. raiseNamed must not return, as match is dereferenced
            // below.
            if (!match) raiseNamed(this, NamedError::unknownEnumWord, word ? word : "");
            if (apply) h.set(static_cast<Word>(match->value));
            break;
        }
        case propIntegerPair: {
            const std::int32_t a = reader->nextInt32();
            const std::int32_t b = reader->nextInt32();
            if (apply) h.set(static_cast<Word>(a), static_cast<Word>(b));
            break;
        }
        case propRealPair: {
            const double a = reader->nextReal();
            const double b = reader->nextReal();
            if (apply) h.set(ptr(&a), ptr(&b));
            break;
        }
        default:
            break;
    }
    return true;
}

void NPortDevice::getPropertiesFrom(Stream* reader) {
    while (const char* key = reader->nextKey()) {
        // Copied because reading the value may overwrite the text nextKey returned, and the
        // caution below still needs the key.
        const std::string kept = key;
        // A caution, not only a console line, so that a mistyped key is seen.
        if (!getPropertyFrom(kept.c_str(), reader))
            cautionWithIntWithStr("line %d: ignoring unknown keyword '%s'", reader->keyLineNumber(), kept.c_str());
        reader->findClosure();
    }
}

// Writes what getPropertyFrom reads back, leaving out values that equal their default. A pair of
// reals is the exception: no default is asked for, so it is written whenever it is enabled and may
// be saved. For level 2 the "properties" header stands at 2, each key at 3 and the lines of a text
// list at 4.
void NPortDevice::savePropertiesToLevel(Stream* writer, int level) {
    const KindList list(this);
    const auto at = static_cast<std::int16_t>(level);
    const auto inner = static_cast<std::int16_t>(level + 1);
    bool opened = false;
    // The header is put off until the first property that has something to write, so an object
    // with nothing to save leaves no empty "properties" block. Each case has to call this before
    // it writes a value.
    auto open = [&](const PropDesc* d) {
        if (!opened) writer->atPutName(at, "properties")->newLine();
        opened = true;
        writer->atPutName(inner, d->internalName);
    };
    for (int i = 0; i < list->size(); ++i) {
        const PropDesc* d = list->propAt(i);
        const Handlers h(this, d);
        if ((d->flags & PROP_NOSAVE) || !h.enabled()) continue;
        switch (d->type) {
            case propWord:
            case propText: {
                const char* text = textOf(h.get());
                // break leaves only the switch, and the loop goes on with the next property. A
                // default that is null does not count as one, so the text is written then. An
                // empty text is written too unless the default is also empty, whereas
                // propertyItems leaves it out.
                if (!text || (h.hasDefault() && textOf(h.def()) && std::strcmp(textOf(h.def()), text) == 0)) break;
                const std::string kept = text;
                open(d);
                if (d->type == propWord)
                    writer->putValue(kept.c_str());
                else
                    writer->putStr(kept.c_str());
                writer->closeBlock();
                break;
            }
            case propInteger:
            case propBoolean:
            case propEnum: {
                const Word v = h.get();
                if (h.hasDefault() && h.def() == v) break;
                const auto value = static_cast<std::int32_t>(v);
                if (d->type == propEnum) {
                    open(d);
                    const PropEnumEntry* e = enumEntryWithValue(d, value);
                    // The file holds the internal word, the one getPropertyFrom looks up, so a
                    // value with no entry in the table raises rather than being written as a
                    // number.
                    if (!e) raiseNamed(this, NamedError::noWordForEnumValue, value);
                    writer->putValue(e->internalName);
                } else {
                    open(d);
                    if (d->type == propBoolean)
                        writer->putBool(v != 0);
                    else
                        writer->putLong(value);
                }
                writer->closeBlock();
                break;
            }
            case propReal: {
                double v = 0, def = 0;
                h.get(ptr(&v));
                if (h.hasDefault()) {
                    h.def(ptr(&def));
                    if (def == v) break;
                }
                open(d);
                writer->putReal(v)->closeBlock();
                break;
            }
            case propTextList: {
                const auto* lines = reinterpret_cast<const StrArray*>(h.get());
                if (!lines || lines->size() == 0) break;
                open(d);
                // The count goes first because the reading side takes it to know how many strings
                // to ask for.
                writer->putLong(lines->size())->newLine();
                for (int k = 0; k < lines->size(); ++k)
                    writer->atPutStr(static_cast<std::int16_t>(level + 2), lines->strAt(k))->newLine();
                writer->closeBlockAt(inner);
                break;
            }
            case propColor:
            case propFont: {
                const auto v = static_cast<std::int32_t>(h.get());
                // A kind declares these with a default; one without is always written.
                if (h.hasDefault() && static_cast<std::int32_t>(h.def()) == v) break;
                const Appearance* tables = appearanceFor(this);
                open(d);
                if (d->type == propColor)
                    tables->saveColorTo(v, writer);
                else
                    tables->saveFontTo(v, writer);
                break;
            }
            case propIntegerPair: {
                std::int32_t a = 0, b = 0, defA = 0, defB = 0;
                h.get(ptr(&a), ptr(&b));
                if (h.hasDefault()) {
                    h.def(ptr(&defA), ptr(&defB));
                    // Both halves must match for the pair to be left out: with a default of 0, 0
                    // the pair 0, 5 is written in full.
                    if (a == defA && b == defB) break;
                }
                open(d);
                writer->putLong(a)->putLong(b)->closeBlock();
                break;
            }
            case propRealPair: {
                double a = 0, b = 0;
                h.get(ptr(&a), ptr(&b));
                open(d);
                writer->putReal(a)->putReal(b)->closeBlock();
                break;
            }
            default:
                break;
        }
    }
    if (opened) writer->closeBlockAt(at);
}

namespace {

// A text as the explorer shows it: quoted, with quotes and control characters escaped.
std::string quotedForDisplay(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        // Taken as unsigned so that bytes from 0x80 up are not negative where char is signed; they
        // would then pass the test for control characters below. As it is, they are copied
        // unchanged.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char code[8];
            // Three octal digits: 0x1B becomes \033 and 0x7F becomes \177. With the backslash and
            // the closing null that takes five of the eight bytes.
            std::snprintf(code, sizeof code, "\\%03o", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string realText(double v) {
    char text[40];
    // Sixteen significant digits hide the rounding in the last place: 0.1 + 0.2 is shown as 0.3.
    // The longest result has 23 characters, a sign, 16 digits, the point and an exponent such as
    // E-308, and so fits the buffer.
    std::snprintf(text, sizeof text, "%.16G", v);
    return text;
}

}  // namespace

// Builds one item per property worth showing, as "External name: value". In the switch below
// continue skips the property altogether, while break goes on to push_back, so a case that decides
// to show nothing has to use continue.
std::vector<NPortDevice::PropertyItem> NPortDevice::propertyItems(bool removeNames) {
    const KindList list(this);
    std::vector<PropertyItem> items;
    for (int i = 0; i < list->size(); ++i) {
        const PropDesc* d = list->propAt(i);
        const Handlers h(this, d);
        if ((d->flags & PROP_NOPRINT) || !h.enabled()) continue;
        if (removeNames && sc_stricmp(d->internalName, "name") == 0) continue;
        std::string shown;
        std::vector<std::string> children;
        switch (d->type) {
            case propWord:
            case propText: {
                const char* text = textOf(h.get());
                if (!text || !*text) continue;
                if (h.hasDefault() && textOf(h.def()) && std::strcmp(textOf(h.def()), text) == 0) continue;
                shown = d->type == propWord ? std::string(text) : quotedForDisplay(text);
                break;
            }
            case propInteger:
            case propBoolean:
            case propEnum: {
                const Word v = h.get();
                if (h.hasDefault() && h.def() == v) continue;
                const auto value = static_cast<std::int32_t>(v);
                if (d->type == propInteger) {
                    shown = std::to_string(value);
                } else if (d->type == propBoolean) {
                    shown = v ? "true" : "false";
                } else {
                    const PropEnumEntry* e = enumEntryWithValue(d, value);
                    if (!e) raiseNamed(this, NamedError::noWordForEnumValue, value);
                    shown = e->externalName;
                }
                break;
            }
            case propReal: {
                double v = 0, def = 0;
                h.get(ptr(&v));
                if (h.hasDefault()) {
                    h.def(ptr(&def));
                    if (def == v) continue;
                }
                shown = realText(v);
                break;
            }
            case propTextList: {
                const auto* lines = reinterpret_cast<const StrArray*>(h.get());
                if (!lines || lines->size() == 0) continue;
                // A single line is shown in place, without quotes; three lines give "3 lines."
                // with the lines themselves as children.
                if (lines->size() == 1) {
                    shown = lines->strAt(0);
                } else {
                    shown = std::to_string(lines->size()) + " lines.";
                    for (int k = 0; k < lines->size(); ++k) children.emplace_back(lines->strAt(k));
                }
                break;
            }
            case propColor:
            case propFont: {
                const auto v = static_cast<std::int32_t>(h.get());
                if (h.hasDefault() && static_cast<std::int32_t>(h.def()) == v) continue;
                const Appearance* tables = appearanceFor(this);
                const char* name = d->type == propColor ? tables->nameOfColor(v) : tables->nameOfFont(v);
                shown = name ? name : "";
                break;
            }
            case propIntegerPair: {
                std::int32_t a = 0, b = 0, defA = 0, defB = 0;
                h.get(ptr(&a), ptr(&b));
                if (h.hasDefault()) {
                    h.def(ptr(&defA), ptr(&defB));
                    if (a == defA && b == defB) continue;
                }
                shown = std::to_string(a) + ", " + std::to_string(b);
                break;
            }
            case propRealPair: {
                double a = 0, b = 0;
                h.get(ptr(&a), ptr(&b));
                shown = realText(a) + ", " + realText(b);
                break;
            }
            default:
                continue;
        }
        items.push_back({std::string(d->externalName) + ": " + shown, std::move(children)});
    }
    return items;
}

}  // namespace qel

namespace qel {

// Adds to the crc passed in and returns the result, so calls can be chained. Unlike saving, this
// does not skip defaults: a property at its default is counted with its value.
std::uint32_t NPortDevice::propertiesCRC(std::uint32_t crc) {
    const KindList list(this);
    for (int i = 0; i < list->size(); ++i) {
        const PropDesc* d = list->propAt(i);
        const Handlers h(this, d);
        // Only a property whose flags are exactly PROP_NONE counts, so any other flag takes it out
        // of the checksum, not just PROP_NOSAVE or PROP_NOPRINT.
        if (d->flags != PROP_NONE || !h.enabled()) continue;
        crc = crc32UpdateStr(crc, d->internalName);
        switch (d->type) {
            case propWord:
            case propText:
                crc = crc32UpdateStr(crc, textOf(h.get()));
                break;
            case propInteger:
            case propColor:
            case propFont:
                crc = crc32UpdateLong(crc, static_cast<std::int32_t>(h.get()));
                break;
            case propReal: {
                double v = 0;
                h.get(ptr(&v));
                crc = crc32UpdateDouble(crc, v);
                break;
            }
            case propTextList: {
                const auto* lines = reinterpret_cast<const StrArray*>(h.get());
                for (int k = 0; lines && k < lines->size(); ++k) crc = crc32UpdateStr(crc, lines->strAt(k));
                break;
            }
            case propBoolean:
                // Reduced to 1 or 0, so that every nonzero Word counts as the same true.
                crc = crc32UpdateByte(crc, h.get() ? 1 : 0);
                break;
            case propEnum:
                // The word counted is the external one, so renaming an entry for display changes
                // the checksum. A value with no entry adds nothing here, where saving and
                // propertyItems raise.
                if (const PropEnumEntry* e = enumEntryWithValue(d, static_cast<std::int32_t>(h.get())))
                    crc = crc32UpdateStr(crc, e->externalName);
                break;
            case propIntegerPair: {
                std::int32_t a = 0, b = 0;
                h.get(ptr(&a), ptr(&b));
                crc = crc32UpdateLong(crc32UpdateLong(crc, a), b);
                break;
            }
            case propRealPair: {
                double a = 0, b = 0;
                h.get(ptr(&a), ptr(&b));
                crc = crc32UpdateDouble(crc32UpdateDouble(crc, a), b);
                break;
            }
            default:
                break;
        }
    }
    return crc;
}

}  // namespace qel
