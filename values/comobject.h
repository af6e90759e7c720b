#pragma once

// ComObject: values of the Object type, standing for an ActiveX automation object or
// for an object of the program that answers property requests. The system has no
// ActiveX on Linux: creating an automation object, calling it and reaching its
// properties fail with the ActiveX errors; objects of the program work.

#include <cstdint>

#include "values/container.h"

struct ComObjRec;

namespace qel {

class ComObject : public Container {
    QEL_CLASS(ComObject, Container)
public:
    static std::int16_t evaltypeClass() { return EVAL_OBJECT; }
    std::int16_t evaltype() const override { return EVAL_OBJECT; }
    bool isComObject() const override { return true; }
    const char* defaultFormatStr() const override { return "%s"; }
    Object* initialize() override;
    // Kind Object, scalar only ("bad type/qdp combo"), then the container check.
    Container* checkQD() override;

    // "variable (name)" of the target object, else "type (0xpointer)"; one static buffer.
    static const char* formatComObjPtr(const ComObjRec* record);
    int formattedWidthUsing(Formatter* format) const override;
    int maxStrWidth() const override;
    const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const override;
    const char* convertToStr(const void* value) const override;
    const char* convertToStrUsing(const void* value, const char* format, int length) const override;

    ComObject* createObjectFromProgID(const char* progID);
    ComObject* createObjectFromCLSID(const char* clsid);
    ComObject* getObjectProgID(const char* fileName, const char* progID);
    bool eventsEnabled() const;
    ComObject* eventsEnabled(bool enabled);
    ComObject* setupEventSink();
    ComObject* destroyEventSink();

    std::int32_t objectKind() const;
    ComObject* objectKind(std::int32_t kind);
    std::int32_t declaredObjectKind() const;
    ComObject* declaredObjectKind(std::int32_t kind);
    bool isDeclared() const;
    ComObject* isDeclared(bool declared);
    const char* declaredObjectType() const;
    ComObject* declaredObjectType(const char* type);
    Object* declaringNPort() const;
    ComObject* declaringNPort(Object* port);
    Object* targetNPort() const;
    ComObject* targetNPort(Object* port);
    void* getIDispatch() const;
    void* getIUnknown() const;
    ComObject* reset();

    // Properties and methods: through the target object for kind 1.
    Container* getFieldNamed(const char* name);
    ComObject* setFieldNamedTo(const char* name, Container* value);
    ComObject* setFieldNamedToParmsNumParms(const char* name, Container* value, Collection* parms, int n);
    Container* callMethodParmsNumInParmsNumOutParms(const char* name, Container** args, int numIn, int numOut);

    // The type test of a declared Object variable.
    bool isOfSameTypeAs(Container* other) const;

    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;

    // No order, truth or arithmetic: 440.
    bool isZero() override;
    bool isNonZero();
    bool isEqualTo(Container* other) override;
    bool almostEqualTo(Container* other) override;
    bool isLessThan(Container* other) override;
    bool isGreaterThan(Container* other) override;
    bool isLessThanOrEqual(Container* other) override;
    bool isGreaterThanOrEqual(Container* other) override;
    Container* executeWithResult(ExprOp op, Container* right, Container* result) override;
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;
    int compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;

private:
    const ComObjRec* record() const;
    ComObjRec* writableRecord() { return static_cast<ComObjRec*>(writableBits()); }
    // The advice lines, then 565 naming the member and how it was reached.
    [[noreturn]] void notProperlyCreated(const char* name, const char* access) const;
};

}  // namespace qel
