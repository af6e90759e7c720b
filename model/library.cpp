/*
 * Keeps an ordered list of functions, finds them by a walk that ignores case, and keeps the
 * library's row in its program's name space in step when it is renamed. Look-ups of other names go
 * through nameSpace(), which a kind may override, so the table searched need not be the one held
 * in nameSpace_. The program has to be set through context() before a rename or a free for its
 * name space to be told. After clear() or releaseLibObjects() the size is 0 and every walk does
 * nothing.
 */
#include "model/library.h"

#include <string>

#include "model/context.h"
#include "model/editorlinks.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"

namespace qel {

QEL_DEFINE_CLASS(Library, nullptr,
                 QEL_METHOD("libType", &Library::libType),
                 QEL_METHOD("size", &Library::size),
                 QEL_METHOD("funcNames:", &Library::funcNames),
                 QEL_METHOD("getFunctionNamed:", &Library::getFunctionNamed));

namespace {

// Copies before freeing, so text may be the field's own string. A null text leaves the field null.
void replaceText(char*& field, const char* text) {
    char* copy = text ? sc_strdup(text) : nullptr;
    sc_free(field);
    field = copy;
}

}  // namespace

Object* Library::initialize() {
    DepObject::initialize();
    libObjects_ = Collection::new_();
    return this;
}

Object* Library::free() {
    // Leaves the program's name space before anything is freed, while the library is still whole.
    if (context_ && context_->nameSpace()) context_->nameSpace()->removeLibraryIfRootContext(this, context_);
    // Frees the member and not what nameSpace() answers: a kind may answer the program's table
    // there, which is not the library's to free.
    if (nameSpace_) nameSpace_->free();
    nameSpace_ = nullptr;
    clear();
    name_ = static_cast<char*>(sc_free(name_));
    fileName_ = static_cast<char*>(sc_free(fileName_));
    return DepObject::free();
}

int Library::size() const { return libObjects_ ? libObjects_->size() : 0; }

NPortDevice* Library::at(int i) const { return libObjects_ ? static_cast<NPortDevice*>(libObjects_->at(i)) : nullptr; }

// Changes the list alone. The function is not told of its library; LocUFLib::makeLibraryLink does
// that.
Library* Library::add(NPortDevice* function) {
    if (libObjects_) libObjects_->add(function);
    return this;
}

Library* Library::remove(NPortDevice* function) {
    if (libObjects_) libObjects_->remove(function);
    return this;
}

Object* Library::callableNamed(const char* name) const { return getFunctionNamed(name); }

NPortDevice* Library::getFunctionNamed(const char* name) const {
    for (int i = 0; i < size(); ++i)
        if (sc_strieq(at(i)->name(), name)) return at(i);
    return nullptr;
}

void Library::eachFunctionName(const std::function<void(const char*)>& each) const {
    eachFunction([&](NPortDevice* function) {
        if (!function->isHidden()) each(function->name());
    });
}

StrArray* Library::funcNames(bool qualified) const {
    Owned<StrArray> names(static_cast<StrArray*>(StrArray::new_()));
    eachFunctionName([&](const char* function) {
        if (qualified && name_)
            names->addStr((std::string(name_) + "." + function).c_str());
        else
            names->addStr(function);
    });
    return names.release();
}

int Library::numChildDevices() const {
    int n = 0;
    eachFunction([&n](NPortDevice* function) {
        const auto* inner = dynamic_cast<const Context*>(function);
        // Each function counts as one plus what is inside it: a context holding 3 devices and a
        // function that is no context give (1 + 3) + (1 + 0) = 5.
        n += 1 + (inner ? inner->numChildDevices() : 0);
    });
    return n;
}

Library* Library::deleteFuncNamed(const char* name) {
    if (NPortDevice* function = getFunctionNamed(name)) {
        // Taken off the list before it is freed, so the list does not keep a pointer to a dead
        // function.
        remove(function);
        function->free();
    }
    return this;
}

// Drops the list without freeing it, so the caller must have fetched libObjects() beforehand or
// the list is lost.
Library* Library::releaseLibObjects() {
    eachFunction([](NPortDevice* function) {
        if (auto* f = dynamic_cast<UserFunc*>(function)) f->library(nullptr);
    });
    libObjects_ = nullptr;
    return this;
}

Library* Library::clear() {
    // The member is emptied first, so a function that asks the library something while being freed
    // finds an empty one. A second call finds no list and does nothing.
    Collection* list = libObjects_;
    libObjects_ = nullptr;
    if (list) list->freeContents()->free();
    return this;
}

Library* Library::name(const char* text) {
    // Kept: the old name may be the text given.
    const std::string old(name_ ? name_ : "");
    // Runs before replaceText, because text may be the current name_, which replaceText frees.
    if (context_) context_->createNameSpace()->renameObjectOldNameTypeNewName(this, old.c_str(), NS_IMPORTED_LIBRARY, text);
    replaceText(name_, text);
    const EditorLinks& editor = editorLinks();
    if (editor.explorer && hTreeItem_ && !isHidden())
        msgSend(editor.explorer, "libraryRenamed:", reinterpret_cast<Word>(this));
    return this;
}

Library* Library::fileName(const char* text) {
    replaceText(fileName_, text);
    return this;
}

Library* Library::fileTime(std::int32_t seconds) {
    fileTime_ = seconds;
    return this;
}

Library* Library::context(Context* program) {
    context_ = program;
    return this;
}

Library* Library::hTreeItem(std::int32_t item) {
    hTreeItem_ = item;
    return this;
}

NameSpace* Library::createNameSpace() {
    if (!nameSpace_) {
        nameSpace_ = static_cast<NameSpace*>(NameSpace::new_());
        nameSpace_->addNameValueType("me", this, NS_USER_OBJECT);
    }
    return nameSpace_;
}

int Library::offsetInNameSpace(const char* name) const {
    NameSpace* names = nameSpace();
    return names ? names->offsetOfName(name) : -1;
}

// Expects an offset from offsetInNameSpace with no row added or removed since, because the rows
// are sorted and shift. A library without a name space has no valid offset.
Object* Library::valueInNameSpaceAtOffset(int i) const { return nameSpace()->valueAtOffset(i); }

bool Library::findClosestItemNamedInto(const char* name, NsItem* item) const {
    NameSpace* names = nameSpace();
    if (names && names->findItemNamedInto(name, item)) return true;
    RootContext* program = RootContext::current();
    NameSpace* programNames = program ? program->createNameSpace() : nullptr;
    // The local library's name space is the program's, so the comparison saves searching the same
    // table twice.
    return programNames && programNames != names && programNames->findItemNamedInto(name, item);
}

}  // namespace qel
