#pragma once

// Declare Variable: declares one typed variable, named, in a scope (the context that
// holds the object, the library of the user function that holds it, or the whole
// program) for as long as the object sits in a context. It has no pins and never runs.
// The declaration starts not set; its template value fixes the type and shape that
// assignments are converted to. A name the scope has already gets the next free one.

#include <cstdint>
#include <string>

#include "kinds/runlock.h"

namespace qel {

class Container;

class DeclVar : public WithRunLock<NPortDevice> {
    QEL_CLASS(DeclVar, NPortDevice)
public:
    static constexpr std::int32_t contextScope = 1;
    static constexpr std::int32_t libraryScope = 2;
    static constexpr std::int32_t globalScope = 3;

    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    bool exceptionHandlerAllowed() const override { return false; }

    // The template value; nil until read.
    Container* dataContainer() const { return value_; }
    bool declaredInScope() const { return declared_; }
    std::int32_t scopeVal() const { return scope_; }
    // Reading a saved object: sets the scope without declaring anything.
    DeclVar* scopeVal(std::int32_t scope);
    // Changing the scope of a declared variable declares it in the new store; on failure
    // it stays where it was and the error is raised.
    DeclVar* changeScope(std::int32_t scope);
    const char* globalNameStr() const { return name_.c_str(); }
    // Before the object is placed only the name changes; afterwards the declaration is
    // made again under it (622 for an invalid name, the old one then kept).
    DeclVar* globalNameStr(const char* text);

    // A new template of another type (a Record with the Real field "field1", an Enum
    // with the member "JUNK"), or the template with n dimensions of size 1; each type
    // keeps to the dimensions it allows. The variable is declared again with it, and
    // the views hear of the new configuration.
    DeclVar* changeType(std::int16_t evaltype);
    DeclVar* changeNumDims(std::int16_t n);
    // The number of Coord dimensions, kept for the next Coord template while the variable
    // is of another type. Outside 2 to 10 it falls back to 2, and the views hear of it.
    std::int16_t numCoordDims() const { return coordDims_; }
    DeclVar* changeNumCoordDims(std::int32_t n);

    // Declares or removes the declaration as the object is placed, moved or removed; a
    // Global one stays while the object only moves.
    using NPortDevice::context;
    NPortDevice* context(NPortDevice* newContext) override;
    // A user function joining or leaving its library: a "Local to Library" declaration
    // goes with it, as the library is where it lives.
    Object* declareVar() override;
    Object* undeclareVar() override;
    NPortDevice* preRun() override;

    void saveImplementationToLevel(Stream* writer, int level) override;
    // "value": the template, after its type name; "noname": the next free "global" name.
    void getComponentFrom(const char* name, Stream* reader) override;
    // The declared value as it is saved.
    using NPortDevice::findUsing;
    void findUsing(FindEngine* finder) override;

private:
    class Store;
    Store storeFor(std::int32_t scope) const;
    void declareIn(const Store& store);
    void undeclare();
    // Declares as placing does: a name taken gives the next free one.
    void declareRenamingOnClash();
    void named(const char* text);
    // Runs change between taking the declaration away and making it again.
    template <class F>
    void redeclare(F change);

    Container* value_ = nullptr;
    std::int32_t scope_ = globalScope;
    std::string name_ = "global1";
    std::int16_t coordDims_ = 2;
    bool declared_ = false;
};

}  // namespace qel
