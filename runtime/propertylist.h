#pragma once

// The editable properties of one kind of object: names, type, flags and the
// selectors that set, get, default and enable each one. A kind builds its list once,
// binds it to its methods and sorts it; lists of related kinds merge by internal name.

#include <cstdint>

#include "runtime/depobject.h"
#include "runtime/selector.h"

namespace qel {

class ClassRecord;

enum PropFlags : std::int16_t {
    PROP_NONE = 0,
    PROP_NOPRINT = 1,  // left out of the object hierarchy listing
    PROP_NODOC = 2,    // left out of the documentation an object writes
    PROP_NOFIND = 4,   // not searched by Find
    PROP_HIDDEN = 7,
    PROP_NOSAVE = 8,   // not written when properties are saved
};

// The value types of a property.
enum PropType : std::int32_t {
    propWord = 0,
    propText = 1,
    propInteger = 2,
    propReal = 3,
    propTextList = 4,
    propColor = 5,
    propFont = 6,
    propBoolean = 7,
    propEnum = 8,
    propIntegerPair = 10,
    propRealPair = 11,
};

// One allowed value; a table ends with an entry whose internal text is nil.
struct PropEnumEntry {
    const char* internalName;
    const char* externalName;
    std::int32_t value;
};

// Texts, selector names and tables are static: a description owns none of them. A
// description names its handlers by selector, bound per class, or holds them bound.
struct PropDesc {
    const char* internalName;
    const char* externalName;
    std::int32_t type;
    std::int16_t flags;
    const char* set;
    const char* get;
    const char* def;
    const char* enabled;
    Imp setFunc;
    Imp getFunc;
    Imp defFunc;
    Imp enabledFunc;
    const PropEnumEntry* enumeration;
    ClassRecord* classForDefault;
};

class PropertyList : public DepObject {
    QEL_CLASS(PropertyList, DepObject)
public:
    static void initializeClass();

    int size() const { return count_; }
    PropertyList* capacity(int n);
    PropertyList* expand();

    PropertyList* addPropExtTypeFlagsSetGetDef(const char* internal, const char* external, std::int32_t type,
                                               int flags, const char* set, const char* get, const char* def);
    PropertyList* addPropExtTypeFlagsSetGet(const char* internal, const char* external, std::int32_t type,
                                            int flags, const char* set, const char* get);
    PropertyList* addPropExtTypeFlagsSetGetDefEnabled(const char* internal, const char* external,
                                                      std::int32_t type, int flags, const char* set,
                                                      const char* get, const char* def, const char* enabled);
    PropertyList* addPropExtTypeFlagsSetGetDefEnumStruct(const char* internal, const char* external,
                                                         std::int32_t type, int flags, const char* set,
                                                         const char* get, const char* def,
                                                         const PropEnumEntry* enumeration);
    PropertyList* addPropExtTypeFlagsSetGetEnumStructEnabled(const char* internal, const char* external,
                                                             std::int32_t type, int flags, const char* set,
                                                             const char* get, const PropEnumEntry* enumeration,
                                                             const char* enabled);
    PropertyList* addPropExtTypeFlagsSetGetDefClassForDefault(const char* internal, const char* external,
                                                              std::int32_t type, int flags, const char* set,
                                                              const char* get, const char* def,
                                                              ClassRecord* classForDefault);
    PropertyList* addProp(const PropDesc* description);
    // A description whose handlers are bound already (typed descriptions): kept whole.
    PropertyList* addBound(const PropDesc& description);
    PropertyList* addIfAbsentByInternalNameFromModelClass(const PropertyList* other, const ClassRecord* cls);

    PropertyList* bindFuncsUsing(Object* target);

    PropDesc* propAt(int i) const;
    PropDesc* findInternalName(const char* name) const;
    PropDesc* findPropWithExternalName(const char* name) const;
    PropDesc* findPropWithInternalName(const char* name);
    PropDesc** sortedContents();
    PropertyList* sort();
    void print() const;

    bool needsBinding() const { return needsBinding_; }

    Object* free() override;

private:
    PropDesc* nextRecord();
    void checkAgainst(const PropDesc* mine, const PropDesc* theirs, const ClassRecord* cls) const;

    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    bool needsSort_ = false;
    bool needsBinding_ = false;
    PropDesc** descs_ = nullptr;
    PropDesc** sorted_ = nullptr;
};

}  // namespace qel
