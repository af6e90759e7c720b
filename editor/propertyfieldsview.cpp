/*
 * Ties each row to a mirror, a value container kept in mirrors_ under the setting's input name,
 * next to the text it had when last loaded. The first call of valueOf for a row makes the mirror
 * with newMirror and fills it with load. Later, refresh loads the existing mirrors again, and
 * fieldEdited passes to store those whose text differs from the kept one. Input names must
 * therefore be unique within settings(), and a kind that overrides newMirror must keep load and
 * store in step with it.
 */
#include "editor/propertyfieldsview.h"

#include <cstring>

#include "model/propertyaccess.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

// The fields tell the view of an edit by "setModified".
QEL_DEFINE_CLASS(PropertyFieldsView, nullptr, QEL_METHOD("setModified", &PropertyFieldsView::fieldEdited));

namespace {

const char* textOrEmpty(const char* s) { return s ? s : ""; }

// A property's description, with the kind's list that holds it: an object without a
// row has a list of its own for as long as this lives.
struct HeldDesc {
    // d is looked up through list, so list has to stay declared before it: members are initialized
    // in the order of their declaration.
    HeldDesc(NPortDevice* m, const char* key) : list(m), d(list->findPropWithInternalName(key)) {}
    props::KindList list;
    // Null when the list has no property of that key; the users below test it before going on.
    const PropDesc* d;
};

}  // namespace

std::vector<LabeledFieldsView::Row> PropertyFieldsView::rows() {
    std::vector<Row> made;
    for (const Setting& s : settings()) made.push_back({s.input, s.field, s.label, nullptr});
    return made;
}

// The fields let go of the mirrors before these go.
Object* PropertyFieldsView::free() {
    // The loop ends at the first index without a field, so it relies on the fields being numbered
    // from 0 without gaps.
    for (int i = 0; rowField(i); ++i) rowField(i)->model(nullptr);
    mirrors_ = {};
    return super::free();
}

std::optional<PropertyFieldsView::Setting> PropertyFieldsView::settingOf(const char* input) {
    for (const Setting& s : settings())
        if (std::strcmp(s.input, input) == 0) return s;
    // The setting is returned by value because settings() builds a new vector on each call; a
    // pointer into it would dangle.
    return std::nullopt;
}

// Null means that the row has no mirror: no device, no property key, or a key the kind does not
// know. Otherwise the caller owns the result, which mirrorOf hands to mirrors_.
Container* PropertyFieldsView::newMirror(const Setting& s) {
    if (!device() || !s.property) return nullptr;
    const HeldDesc held(device(), s.property);
    const PropDesc* d = held.d;
    if (!d) return nullptr;
    Container* c = nullptr;
    switch (d->type) {
        case propEnum: {
            Enum* e = Enum::new_();
            // The enumeration ends at the entry whose internalName is null, and a null enumeration
            // adds no choices.
            for (const PropEnumEntry* x = d->enumeration; x && x->internalName; ++x)
                e->addEnumStrValue(x->externalName, x->value);
            c = e;
            break;
        }
        case propInteger:
        case propBoolean: c = LongInt::new_(); break;
        case propReal: c = Real::new_(); break;
        default: c = CString::new_(); break;
    }
    c->name(s.input);
    return c;
}

// The casts hold only for a mirror that newMirror made for the same property type, so the cases of
// the two switches must change together.
void PropertyFieldsView::load(const Setting& s, Container* mirror) {
    if (!device() || !s.property) return;
    const HeldDesc held(device(), s.property);
    const PropDesc* d = held.d;
    if (!d) return;
    const props::Handlers h(device(), d);
    switch (d->type) {
        case propEnum: static_cast<Enum*>(mirror)->enumValue(static_cast<std::int32_t>(h.get())); break;
        case propInteger:
        case propBoolean: static_cast<LongInt*>(mirror)->longValue(static_cast<std::int32_t>(h.get())); break;
        case propReal: {
            double v = 0;
            // A real travels through an address instead of in the returned word, so v is what the
            // handler fills.
            h.get(props::ptr(&v));
            static_cast<Real*>(mirror)->realValue(v);
            break;
        }
        default: mirror->str(textOrEmpty(props::textOf(h.get()))); break;
    }
}

void PropertyFieldsView::store(const Setting& s, Container* mirror) {
    if (!device() || !s.property) return;
    const HeldDesc held(device(), s.property);
    const PropDesc* d = held.d;
    if (!d) return;
    const props::Handlers h(device(), d);
    switch (d->type) {
        case propEnum:
        case propInteger:
        case propBoolean: h.set(static_cast<Word>(mirror->longValue())); break;
        case propReal: {
            const double v = mirror->realValue();
            h.set(props::ptr(&v));
            break;
        }
        default: {
            // The local string keeps the characters alive for the whole of the set call.
            const std::string text = textOrEmpty(mirror->str());
            h.set(props::ptr(text.c_str()));
            break;
        }
    }
}

// An array's text starts with its element count, so that a line break inside an element is not
// taken for a new one: "a" and "b" give "2\na\nb", while the single element "a\nb" gives
// "1\na\nb".
std::string PropertyFieldsView::textsOf(Container* mirror) {
    if (mirror->numDims() == 0) return textOrEmpty(mirror->str());
    std::string all = std::to_string(mirror->curNumElements());
    for (std::int32_t i = 0; i < mirror->curNumElements(); ++i) all.append("\n").append(textOrEmpty(mirror->strAt(&i)));
    return all;
}

Container* PropertyFieldsView::mirrorOf(const Setting& s) {
    auto at = mirrors_.values.find(s.input);
    if (at != mirrors_.values.end()) return at->second.get();
    Container* made = newMirror(s);
    if (!made) return nullptr;
    load(s, made);
    // Taken right after the load, so an untouched mirror compares equal in fieldEdited.
    mirrors_.shown[s.input] = textsOf(made);
    mirrors_.values[s.input].reset(made);
    return made;
}

Container* PropertyFieldsView::valueOf(const Row& row) {
    const std::optional<Setting> s = settingOf(row.component);
    return s ? mirrorOf(*s) : nullptr;
}

void PropertyFieldsView::refresh() {
    if (device())
        for (const Setting& s : settings()) {
            auto at = mirrors_.values.find(s.input);
            // Mirrors not asked for yet are skipped; mirrorOf loads them when they are first
            // needed.
            if (at == mirrors_.values.end()) continue;
            load(s, at->second.get());
            mirrors_.shown[s.input] = textsOf(at->second.get());
        }
    super::refresh();
}

// The message does not say which field was edited, so each mirror is compared with its kept text.
// With "5" kept and "7" now in the mirror, the row is stored and "7" becomes the kept text.
PropertyFieldsView* PropertyFieldsView::fieldEdited() {
    NPortDevice* m = device();
    if (!m) return this;
    bool stored = false;
    for (const Setting& s : settings()) {
        auto at = mirrors_.values.find(s.input);
        if (at == mirrors_.values.end() || mirrors_.shown[s.input] == textsOf(at->second.get())) continue;
        // Moved before the store, so that the same text does not count as a new edit on a later
        // pass, even if the store throws.
        mirrors_.shown[s.input] = textsOf(at->second.get());
        stored = true;
        try {
            store(s, at->second.get());
        } catch (...) {
            // The object kept its setting: the field shows it again.
            m->changed(Change::configuration);
            throw;
        }
    }
    // Without a difference nothing is marked as modified and the object sends no change.
    if (!stored) return this;
    setModified();
    m->changed(Change::configuration);
    return this;
}

}  // namespace qel
