#pragma once

// A library: a named, ordered set of functions that a program owns or imports, with
// the name space its functions' names are found in. The base is also a plain list of
// objects; the kinds, told apart by libType, add what they hold (the program's own
// user functions, those of an imported program, compiled or remote functions) and
// answer the run messages the program sends down to its libraries.

#include <cstdint>
#include <functional>

#include "runtime/depobject.h"

namespace qel {

class Collection;
class Context;
class NameSpace;
class NPortDevice;
class StrArray;
struct NsItem;

class Library : public DepObject {
    QEL_CLASS(Library, DepObject)
public:
    // What a library holds.
    enum LibType : std::int16_t {
        plainList = 0,
        localUserFunctions = 1,
        importedUserFunctions = 2,
        compiledFunctions = 3,
        remoteFunctions = 4
    };

    Object* initialize() override;
    Object* free() override;

    virtual std::int16_t libType() const { return plainList; }
    virtual bool isHidden() const { return false; }
    bool isLibrary() const { return true; }

    // What the program sends its libraries around a run; the base holds no functions.
    virtual void compile() {}
    // Before each run, ahead of preRun.
    virtual void initPreRun() {}
    virtual void preRun() {}
    virtual void postRun(bool) {}
    virtual void switchExecuteEngine() {}
    virtual void debugMode(bool) {}
    virtual void inferTypes() {}

    // The first function of that name, ignoring case; nil when none.
    NPortDevice* getFunctionNamed(const char* name) const;
    // The same for libraries whose functions are not objects of a program.
    virtual Object* callableNamed(const char* name) const;
    // The names of the functions not hidden, in order; qualified ("lib.f") when asked
    // and the library has a name. The caller owns the array.
    StrArray* funcNames(bool qualified) const;
    // Each function's name as funcNames lists it, unqualified; kinds that hold functions
    // outside the list name their own.
    virtual void eachFunctionName(const std::function<void(const char*)>& each) const;

    // The list: nil and 0 once cleared.
    Collection* libObjects() const { return libObjects_; }
    int size() const;
    NPortDevice* at(int i) const;
    Library* add(NPortDevice* function);
    Library* remove(NPortDevice* function);
    // The functions and everything inside them.
    int numChildDevices() const;
    // Frees the function of that name; nothing when there is none.
    Library* deleteFuncNamed(const char* name);
    // The functions no longer know the library; the caller took the list and owns it.
    Library* releaseLibObjects();
    // Frees every function and the list.
    virtual Library* clear();

    const char* name() const { return name_; }
    // Renames the library's row in its program's name space too.
    Library* name(const char* text);
    const char* fileName() const { return fileName_; }
    Library* fileName(const char* text);
    std::int32_t fileTime() const { return fileTime_; }
    Library* fileTime(std::int32_t seconds);
    Context* context() const { return context_; }
    virtual Library* context(Context* program);
    std::int32_t hTreeItem() const { return hTreeItem_; }
    Library* hTreeItem(std::int32_t item);

    // The names its functions see; nil until made.
    virtual NameSpace* nameSpace() const { return nameSpace_; }
    // Makes the library's own, holding "me".
    NameSpace* createNameSpace();
    int offsetInNameSpace(const char* name) const;
    Object* valueInNameSpaceAtOffset(int i) const;
    // Its name space, then the current program's.
    bool findClosestItemNamedInto(const char* name, NsItem* item) const;

protected:
    // The functions, in order, as the kinds walk them.
    template <class Each>
    void eachFunction(Each&& each) const {
        for (int i = 0; i < size(); ++i) each(at(i));
    }

private:
    char* fileName_ = nullptr;
    std::int32_t fileTime_ = 0;
    char* name_ = nullptr;
    Collection* libObjects_ = nullptr;
    Context* context_ = nullptr;
    std::int32_t hTreeItem_ = 0;
    NameSpace* nameSpace_ = nullptr;
};

}  // namespace qel
