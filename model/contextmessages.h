#pragma once

// What an object sends its context. Contexts are objects too: an object forwards these
// outward or does nothing, and contexts override them.

#include <cstdint>
#include <string>

namespace qel {

class Container;
class NPortDevice;

class ContextMessages {
public:
    virtual NPortDevice* rootContext() const = 0;
    virtual void renumberContext() {}
    virtual bool isRootContext() const { return false; }
    virtual bool isImported() const = 0;
    virtual void isImported(bool) {}
    virtual std::int16_t trigMode() const = 0;
    virtual void removeDevice(NPortDevice*) {}
    // One of its objects changed kind and now lives at another address.
    virtual void deviceMoved(const NPortDevice*, NPortDevice*) {}
    virtual void unblockDevice(NPortDevice* device) = 0;
    virtual void run(NPortDevice*) {}
    // Scopes of a declared variable; a context takes only its own.
    static constexpr std::int16_t contextScope = 1;
    static constexpr std::int16_t libraryScope = 2;
    static constexpr std::int16_t globalScope = 3;
    virtual void removeDeclaredVariableScope(const char*, std::int16_t) {}
    virtual void declareVariableByRefScope(Container*, bool, std::int16_t) {}
    virtual bool declaredVarEvenNotSet(const char*) const { return false; }
    virtual std::string nextUndeclaredName(const char* base) const { return base ? base : ""; }
    virtual void uncompileAll() {}

protected:
    ~ContextMessages() = default;
};

}  // namespace qel
