#pragma once

// The record of one class or metaclass, and the registration of classes with the
// message runtime.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/invoker.h"
#include "runtime/object.h"

namespace qel {

struct ModuleDescriptor;

struct MethodEntry {
    const char* name;  // the selector's name in static data
    SelectorId id;     // set when the method list is bound
    Imp imp;
};

// What the runtime needs to make and reshape instances of one C++ class.
struct ClassOps {
    Object* (*create)();                            // zeroed instance, not initialised
    Object* (*clone)(const Object*);                // field-by-field copy; null when not copyable
    void (*assign)(Object* dst, const Object* src); // copies this class's part of src into dst
    void (*reset)(Object* obj);                     // this class's part back to a fresh instance
};

template <class X>
ClassOps classOpsFor() {
    ClassOps ops{&Instantiator::create<X>, nullptr, nullptr, nullptr};
    if constexpr (std::is_copy_constructible_v<X>)
        ops.clone = [](const Object* src) -> Object* { return new X(static_cast<const X&>(*src)); };
    if constexpr (std::is_copy_assignable_v<X> && std::is_default_constructible_v<X>) {
        ops.assign = [](Object* dst, const Object* src) {
            static_cast<X&>(*dst) = static_cast<const X&>(*src);
        };
        ops.reset = [](Object* obj) { static_cast<X&>(*obj) = X(); };
    }
    return ops;
}

class ClassRecord : public Object {
public:
    enum Flags : std::int32_t { IsClass = 1, IsMetaclass = 2, Initialized = 4, Bound = 16 };

    struct Method {
        const char* name;
        Imp imp;
        bool classSide;
    };

    // A metaclass: filled in by the constructor of its class.
    ClassRecord() = default;
    // A class; superclass null only for Object. ownIvarTypes: the type codes of the fields
    // the class adds, null for none; its layout is its superclass's followed by those.
    ClassRecord(ClassRecord& metaclass, const char* name, ClassRecord* superclass, const char* ownIvarTypes,
                std::size_t instanceSize, ClassOps ops, std::initializer_list<Method> methods);
    ClassRecord(const ClassRecord&) = delete;
    ClassRecord& operator=(const ClassRecord&) = delete;

    ClassRecord* superclass() const { return superclass_; }
    ClassRecord* metaclass() const { return class_(); }
    ClassRecord* instanceClass() const { return instanceClass_; }
    const char* className() const { return name_; }
    // The layout's type codes, the superclass's first: transformInto relies on a class's
    // starting with its superclass's.
    const char* ivarTypes() const { return ivarTypes_.c_str(); }
    std::size_t instanceSize() const { return instanceSize_; }
    std::int32_t flags() const { return flags_; }
    void addFlags(std::int32_t f) { flags_ |= f; }
    std::vector<MethodEntry>& methods() { return methods_; }
    const std::vector<MethodEntry>& methods() const { return methods_; }
    const ClassOps& ops() const { return ops_; }
    ModuleDescriptor* module() const { return module_; }
    void setModule(ModuleDescriptor* m) { module_ = m; }
    bool isMetaclass() const { return flags_ & IsMetaclass; }
    bool inheritsFrom(const ClassRecord* cls) const;

    // Class side of `new` and `newNoInit`, for classes known only by their record.
    Object* new_();
    Object* newNoInit();

    // A class is never freed.
    Object* free() override { return nullptr; }
    const char* name() const override { return name_; }
    std::size_t allocatedSize() const override { return instanceSize_; }

    void errorBeep() override {}

    // The console reporter.
    void reportError() override;
    void reportCautionIn(const char* text, Object* source) override;
    bool isInteractive() override { return false; }

private:
    friend class Object;
    ClassRecord* superclass_ = nullptr;
    ClassRecord* instanceClass_ = nullptr;  // a metaclass's class
    const char* name_ = nullptr;
    std::string ivarTypes_;
    std::size_t instanceSize_ = 0;
    std::vector<MethodEntry> methods_;
    std::int32_t flags_ = 0;
    ModuleDescriptor* module_ = nullptr;
    ClassOps ops_{};
    char metaName_[64] = {};
};

// One source module: the runtime binds its class at start-up.
struct ModuleDescriptor {
    const char* sourceName;
    ClassRecord* (*classRecord)();
    std::int32_t flags;
};

std::vector<ModuleDescriptor*>& registeredModules();

}  // namespace qel

// Methods that can be sent by selector value.
#define QEL_METHOD(sel, fn) ::qel::ClassRecord::Method{sel, &::qel::detail::Invoker<fn>::call, false}
#define QEL_CLASS_METHOD(sel, fn) ::qel::ClassRecord::Method{sel, &::qel::detail::Invoker<fn>::call, true}

// Defines the class record of X (declared with QEL_CLASS) and qelClass_X, through which
// the class list the build writes from the sources (cmake/classlist.cmake) registers it:
// with C linkage, the list needs neither X's header nor its namespace, and a class of an
// anonymous namespace has it too. Look-ups by name need one class of a name in a program:
// a second one fails to link on qelClass_X, so define a class in a source, not a header,
// and give a file's own class a name of its own. IVARS: the type codes of the instance
// variables X adds to its superclass's, or nullptr when it adds none.
// Every new and every class test asks for the record: it is made out of line, so that
// the asking is one guard's test.
#define QEL_DEFINE_CLASS(X, IVARS, ...)                                                            \
    extern "C" ::qel::ClassRecord* qelClass_##X() { return X::classRecord(); }                    \
    [[gnu::noinline, gnu::cold]] ::qel::ClassRecord* X::makeClassRecord() {                        \
        static ::qel::ClassRecord meta;                                                            \
        static ::qel::ClassRecord record(meta, #X, X::super::classRecord(), IVARS, sizeof(X),      \
                                         ::qel::classOpsFor<X>(), {__VA_ARGS__});                  \
        return &record;                                                                            \
    }                                                                                              \
    ::qel::ClassRecord* X::classRecord() {                                                         \
        static ::qel::ClassRecord* const record = makeClassRecord();                               \
        return record;                                                                             \
    }                                                                                              \
    static_assert(std::is_base_of_v<::qel::Object, X>)
