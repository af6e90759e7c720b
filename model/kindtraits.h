#pragma once

// What a kind is: the characteristics the editor, the graph checks and the compiler
// ask about. A kind answers the few that differ from an ordinary object's.

namespace qel {

class KindTraits {
public:
    virtual bool isAtomic() const { return true; }
    virtual bool isJunction() const { return false; }
    virtual bool hostsSubthread() const { return false; }
    virtual bool isLocked() const { return false; }
    virtual bool isAutoTrigger() const { return false; }
    virtual bool isUserFunction() const { return false; }
    virtual bool isUserObject() const { return false; }
    // Kept out of listings and name lists (a function made for the program's own use).
    virtual bool isHidden() const { return false; }
    virtual bool isStartDevice() const { return false; }
    virtual bool isAsync() const { return false; }
    virtual bool hasConditionalOutputs() const { return false; }
    virtual bool canWireSequenceOutToDataIn() const { return false; }
    virtual bool canGenOwnPCode() const { return false; }
    virtual bool callsFuncs() const { return false; }
    virtual bool canBeInNamespace() const { return false; }
    virtual bool wantContextEntryMessage() const { return false; }
    virtual bool delayGettingCarrier() const { return false; }
    virtual bool isTypeNotInferredAndIsJunction() const { return false; }
    virtual bool hasImplementation() const { return true; }
    virtual bool isCompiled() const { return true; }
    virtual bool breakpointAllowed() const { return true; }
    virtual bool terminalsEverAllowed() const { return true; }
    virtual void lock() {}
    virtual void unlock() {}
    virtual void secure() {}

protected:
    ~KindTraits() = default;
};

}  // namespace qel
