/*
 * Keeps the values of one font table entry and notes in dirty_ whether a change still waits for
 * the drivers. The setters return the entry so that calls can be chained, and most go through
 * change, which compares before it stores. The name is a block that each entry owns for itself.
 */
#include "toolkit/fonts.h"

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

// Getter and setter share one C++ name, so the casts pick the overload for each selector.
QEL_DEFINE_CLASS(Fonts, "*iiisccic",
                 QEL_METHOD("name:", static_cast<Fonts* (Fonts::*)(const char*)>(&Fonts::name)),
                 QEL_METHOD("fontType", static_cast<int (Fonts::*)() const>(&Fonts::fontType)),
                 QEL_METHOD("fontType:", static_cast<Fonts* (Fonts::*)(int)>(&Fonts::fontType)),
                 QEL_METHOD("baseFont", static_cast<FontIndex (Fonts::*)() const>(&Fonts::baseFont)),
                 QEL_METHOD("baseFont:", static_cast<Fonts* (Fonts::*)(FontIndex)>(&Fonts::baseFont)),
                 QEL_METHOD("defaultFont", static_cast<FontIndex (Fonts::*)() const>(&Fonts::defaultFont)),
                 QEL_METHOD("defaultFont:", static_cast<Fonts* (Fonts::*)(FontIndex)>(&Fonts::defaultFont)),
                 QEL_METHOD("pointSize", static_cast<std::int16_t (Fonts::*)() const>(&Fonts::pointSize)),
                 QEL_METHOD("pointSize:", static_cast<Fonts* (Fonts::*)(std::int16_t)>(&Fonts::pointSize)),
                 QEL_METHOD("italic", static_cast<bool (Fonts::*)() const>(&Fonts::italic)),
                 QEL_METHOD("italic:", static_cast<Fonts* (Fonts::*)(bool)>(&Fonts::italic)),
                 QEL_METHOD("bold", static_cast<bool (Fonts::*)() const>(&Fonts::bold)),
                 QEL_METHOD("bold:", static_cast<Fonts* (Fonts::*)(bool)>(&Fonts::bold)),
                 QEL_METHOD("charSet", static_cast<int (Fonts::*)() const>(&Fonts::charSet)),
                 QEL_METHOD("charSet:", static_cast<Fonts* (Fonts::*)(int)>(&Fonts::charSet)),
                 QEL_METHOD("dirty", static_cast<bool (Fonts::*)() const>(&Fonts::dirty)),
                 QEL_METHOD("dirty:", static_cast<Fonts* (Fonts::*)(bool)>(&Fonts::dirty)));

Object* Fonts::free() {
    // Done before Object::free, since name_ cannot be reached once the object is gone.
    name_ = static_cast<char*>(sc_free(name_));
    return Object::free();
}

Object* Fonts::copy() const {
    // The name comes first: a twin without its own would free the receiver's.
    OwnedBlock<char> name(sc_strdup(name_));
    auto* twin = static_cast<Fonts*>(Object::copy());
    // The pointer copied from the receiver is overwritten, not freed: that block is still the
    // receiver's.
    twin->name_ = name.release();
    return twin;
}

// T is deduced from both arguments, so a setter's parameter must have exactly the type of its
// field. An equal value leaves dirty_ as it was, which spares the drivers a rebuild.
template <class T>
Fonts* Fonts::change(T& field, T value) {
    if (field != value) {
        field = value;
        dirty_ = true;
    }
    return this;
}

Fonts* Fonts::name(const char* text) {
    name_ = sc_strassign(name_, text);
    dirty_ = true;
    return this;
}

Fonts* Fonts::fontType(int t) { return change(fontType_, t); }

Fonts* Fonts::baseFont(FontIndex i) { return change(baseFont_, i); }

// Leaves dirty_ alone: this index is only what revertToDefaults goes back to, while baseFont_ is
// what the entry refers to now.
Fonts* Fonts::defaultFont(FontIndex i) {
    defaultFont_ = i;
    return this;
}

Fonts* Fonts::pointSize(std::int16_t size) { return change(pointSize_, size); }

Fonts* Fonts::italic(bool flag) { return change(italic_, flag); }

Fonts* Fonts::bold(bool flag) { return change(bold_, flag); }

Fonts* Fonts::charSet(int set) { return change(charSet_, set); }

Fonts* Fonts::dirty(bool flag) {
    dirty_ = flag;
    return this;
}

}  // namespace qel
