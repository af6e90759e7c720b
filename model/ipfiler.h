#pragma once

// The object-kind table: one row per kind of object, sorted by the kind keyword that
// program files carry, tying the keyword to the kind's names, help topic, model class,
// frame and view classes and compiler option word. The text columns are constant; the
// class columns are filled once at start-up (bindClasses), before anything looks a kind
// up. A row's position is an object's devTypeIndex, valid within one run only.

#include <cstdint>

namespace qel {

enum class NamedError : std::uint16_t;  // runtime/namederrors.h

class ClassRecord;
class NPortDevice;
class Object;
struct PropDesc;
class PropertyList;
class StrArray;

// The numbers by which a view of an object is asked for.
enum ViewClientType : int {
    iconViewClient = 1,
    panelViewClient = 2,
    detailViewClient = 3,
    carrierClient = 4,
    openViewClient = 5,  // the panel view where the kind has one, else the detail view
};

// The loop an iterator kind compiles to: the range kinds count an index from start
// through thru by step (a logarithmic range multiplies), the others run until a Break
// leaves them.
enum class RangeLoop : std::uint8_t { none, linear, logarithmic };

struct DeviceTypeEntry {
    const char* keyword;
    const char* menuName;
    const char* helpName;  // "dynamic": the object chooses; "nohelp": none
    // The classes by name, resolved into the columns below at start-up.
    const char* modelClassName;
    const char* carrierClassName;
    const char* iconViewClassName;
    const char* panelViewClassName;
    const char* detailViewClassName;
    std::uint32_t optMask;
    ClassRecord* modelClass;
    ClassRecord* carrierClass;
    ClassRecord* iconViewClass;
    ClassRecord* panelViewClass;
    ClassRecord* detailViewClass;
    PropertyList* propertyList;  // built on first use, then the row's for good
    RangeLoop rangeLoop = RangeLoop::none;
};

// optMask bits.
inline constexpr std::uint32_t optNodeKindMask = 0xFF00;  // the node the compiler makes
inline constexpr std::uint32_t optIterator = 0x20;
inline constexpr std::uint32_t optOldForm = 0x10;  // the current form is the next row

class IPFiler {
public:
    // The rows of kinds.def.
    static constexpr int numKinds = 0
#define QEL_KIND(...) +1
#include "model/kinds.def"
#undef QEL_KIND
        ;

    // Start-up: resolves every class name of the table with classNamed (nil for a
    // kind not built yet) and installs the table's look-ups in the model session.
    static void bindClasses(ClassRecord* (*classNamed)(const char* name));
    // The registered class of that name, nil when none.
    static ClassRecord* runtimeClassNamed(const char* name);
    static bool classesBound();
    // Forgets the classes, the cached property lists and the caches (tests).
    static void unbindClasses();

    static const DeviceTypeEntry& entryAt(int index);

    // -1 where no row matches; every look-up raises 999 before bindClasses.
    static int indexOfDeviceName(const char* keyword);
    static int indexOfOriginalName(const char* menuName);
    static const char* deviceTypeAt(int index);
    static const char* defaultNameFor(int index);
    static const char* helpLinkNameFor(int index);
    static int defaultDeviceIndexFor(const ClassRecord* cls);
    // The range loop of the row whose model class is exactly cls; none for a class
    // without a row, a subclass of a row's class, or before bindClasses.
    static RangeLoop rangeLoopOf(const ClassRecord* cls);

    // A new object of the row's kind, carrying the row's index and option word; 999
    // for a kind whose class is not built.
    static NPortDevice* newDeviceOfKind(int index);
    // The row's kind is built: newDeviceOfKind makes it.
    static bool canMakeKind(int index);

    // The open view of a built kind whose own view class is not built yet (the editor
    // sets it; nil leaves such kinds without one).
    static void defaultDetailView(ClassRecord* cls);
    // The row's detail view class, or that default.
    static ClassRecord* detailViewClassOf(int index);
    static bool hasOwnDetailView(int index);
    static Object* createViewOfType(int type, int index);
    // "icon", "panel" or "detail".
    static const char* typeOfViewFor(const Object* view, NPortDevice* model);
    static ClassRecord* findClassTypeFor(const char* word, NPortDevice* model);

    // The menu names of the kinds a user can create, then "Unknown"; built once.
    static StrArray* currentClassList();

    // The kind's property list, cached in its row; an object without a row gets a
    // new list on every call, which the caller frees.
    static PropertyList* propertyListFor(NPortDevice* object, int index);
    static PropertyList* initPropertyList();
    static void createAllProperties();
    static PropDesc* masterPropertyNamed(const char* externalName);
    static StrArray* propertyListStrings();
    static void printPropertyListStrings();

private:
    [[noreturn]] static void internalError(NamedError which);
    static void checkBound();
};

}  // namespace qel
