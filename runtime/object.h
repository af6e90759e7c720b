#pragma once

// Root of the single class tree. Every instance carries its class word; a class is
// itself an object (its ClassRecord), so Object's instance protocol is also the
// class-side protocol of every class.

#include <cstddef>

#include "runtime/owned.h"
#include "runtime/selector.h"

namespace qel {

class ClassRecord;
struct Instantiator;

// Declares the class-side boilerplate of class X with superclass S. Pair it with
// QEL_DEFINE_CLASS in the class's source file.
#define QEL_CLASS(X, S)                                                      \
public:                                                                      \
    using super = S;                                                         \
    static ::qel::ClassRecord* classRecord();                                \
    static X* new_() { return ::qel::Instantiator::make<X>(true); }          \
    static X* newNoInit() { return ::qel::Instantiator::make<X>(false); }    \
                                                                             \
private:                                                                     \
    static ::qel::ClassRecord* makeClassRecord();                            \
    friend struct ::qel::Instantiator;

class Object {
public:
    static ClassRecord* classRecord();
    static Object* new_();
    static Object* newNoInit();

    virtual ~Object() = default;

    // Life cycle.
    virtual Object* initialize();
    virtual Object* free();
    virtual Object* awake();
    Object* newInstanceRefused();

    // Copying. copy builds the new object field by field (shallow); classes that own
    // parts override it and copy them.
    virtual Object* copy() const;
    virtual Object* copyFrom(const Object* other);
    Object* transformInto(ClassRecord* target);

    // Reflection.
    Object* self() { return this; }
    ClassRecord* class_() const { return isa_; }
    virtual const char* name() const;
    virtual const char* str() const;
    virtual std::size_t allocatedSize() const;
    bool isKindOf(const ClassRecord* cls) const;
    bool respondsTo(Selector sel) const;
    SelectorId selectorFor(Selector sel) const;
    Imp impForUsing(Selector sel, const Object* receiver) const;
    virtual int compare(Object* other);

    // Sending by selector value (word arguments only).
    Word perform(Selector sel);
    Word performWith(Selector sel, Word a1);
    Word performWithWith(Selector sel, Word a1, Word a2);
    Word performWithWithWith(Selector sel, Word a1, Word a2, Word a3);

    // Abstract and missing methods.
    [[noreturn]] void subclassResponsibility(Selector sel) const;
    [[noreturn]] void notImplemented(Selector sel) const;
    virtual Word doesNotRecognize(Selector sel);
    [[noreturn]] void boundsErrorRange(long value, long low, long high) const;
    [[noreturn]] void notImplementedYet(const char* text) const;

    // Debug mode.
    Object* toggleDebugMode();
    bool debugModeEnabled() const;
    virtual void errorBeep();

    // Raising numbered errors in this object's name (a class raises in its own name).
#include "runtime/objecterrors.inc"  // IWYU pragma: keep
    [[noreturn]] void errorNumberWithHex(int n, long h) const;
    [[noreturn]] void errorNumberWithHexWithStr(int n, long h, const char* s) const;
    void buildMessageNumberWithStrs(int n, char* t1, char* t2, char* t3) const;
    [[noreturn]] void errorNumberIn(int n, const Object* source) const;
    // A fault that only a mistake in Qel can cause (errors.h, errInternal).
    [[noreturn]] void raiseInternal(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr) const;
    [[noreturn]] void propagateError() const;
    bool seriousError(int n) const;
    bool isFatalError(int n) const;
    const char* errorMessageFor(int n) const;
    const char* errorMessage() const;
    void addErrorInfo(const char* text) const;
    void appendErrorInfo(const class StrArray* lines) const;
    void addSystemErrorInfo(long code) const;
    void clearError() const;
    void clearOnlyErrorInfo() const;

    // Cautions: shown at once, nothing unwinds.
    void caution(const char* text) const;
    void cautionWithInt(const char* fmt, int i) const;
    void cautionWithReal(const char* fmt, double r) const;
    void cautionWithStr(const char* fmt, const char* s) const;
    void cautionWithIntWithInt(const char* fmt, int i1, int i2) const;
    void cautionWithIntWithReal(const char* fmt, int i, double r) const;
    void cautionWithIntWithStr(const char* fmt, int i, const char* s) const;
    void cautionWithRealWithInt(const char* fmt, double r, int i) const;
    void cautionWithRealWithReal(const char* fmt, double r1, double r2) const;
    void cautionWithRealWithStr(const char* fmt, double r, const char* s) const;
    void cautionWithStrWithInt(const char* fmt, const char* s, int i) const;
    void cautionWithStrWithReal(const char* fmt, const char* s, double r) const;
    void cautionWithStrWithStr(const char* fmt, const char* s1, const char* s2) const;
    void addCautionInfo(const char* text) const;
    void appendCautionInfo(const class StrArray* lines) const;
    void copyErrorInfoToCautionInfo() const;
    void enableCautionDisplay() const;
    void disableCautionDisplay() const;
    void enableCautionCancel() const;
    void disableCautionCancel() const;
    void enableResetCautionCancel() const;
    void disableResetCautionCancel() const;
    void reportCautionAsNotify() const;
    void testError(const char* text) const;

    // Reporter protocol: the instance side forwards to the class; ClassRecord's
    // side is the console reporter.
    virtual void reportError();
    virtual void reportCautionIn(const char* text, Object* source);
    virtual bool isInteractive();

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;

private:
    friend class ClassRecord;
    friend struct Instantiator;

    // Argument texts of a raise, held so that running out while making a later one
    // frees those made; buildMessageNumberWithStrs frees them after use.
    static OwnedBlock<char> argText(const char* s);
    static OwnedBlock<char> argText(long i);
    static OwnedBlock<char> argText(double r);
    [[noreturn]] void raiseWithTexts(int n, OwnedBlock<char> t1, OwnedBlock<char> t2, OwnedBlock<char> t3) const;

    ClassRecord* isa_ = nullptr;
};

// Where the runtime makes instances: every `new` of the class tree comes through here.
struct Instantiator {
    // An initialize that raises frees the half-made object.
    template <class X>
    static X* make(bool init) {
        ClassRecord* cls = X::classRecord();
        Owned<X> obj(new X());
        obj->isa_ = cls;
        if (init) obj->initialize();
        return obj.release();
    }
    template <class X>
    static Object* create() {
        return make<X>(false);
    }
    template <class X>
    static void bind(X* obj, ClassRecord* cls) {
        obj->isa_ = cls;
    }
};

// Name of an object's class for messages: "nil", "FREED(id)" or the class name.
const char* objectClassName(const Object* obj);

}  // namespace qel
