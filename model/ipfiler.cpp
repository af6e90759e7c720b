// The object-kind table's look-ups, view creation and per-kind property lists.

#include "model/ipfiler.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "model/devicetypetable.h"
#include "model/modelhooks.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"

namespace qel {

namespace {

// Turns true only once bindClasses has filled every row; until then checkBound raises.
bool bound = false;
// Kept after bindClasses because findClassTypeFor still resolves view classes by name for objects
// without a row.
ClassRecord* (*resolver)(const char*) = nullptr;
ClassRecord* standInDetail = nullptr;
StrArray* classListCache = nullptr;
// The properties of the kinds merged into one list. It stays nil until initPropertyList or
// createAllProperties makes it; from then on propertyListFor adds each list it caches in a row.
PropertyList* masterPropertyList = nullptr;
StrArray* propertyNamesCache = nullptr;

// Byte-wise order in which a nil text equals the empty text.
int compareKeyword(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

// Leaves out the ending row at numKinds: its nil keyword stops the scans, but it stands for no
// kind.
bool validRow(int index) { return index >= 0 && index < IPFiler::numKinds; }

// A nil name or a missing resolver gives nil, so a row that names no class simply gets an empty
// column.
ClassRecord* resolve(const char* name) { return name && resolver ? resolver(name) : nullptr; }

}  // namespace

void IPFiler::internalError(NamedError which) { raiseNamed(NPortDevice::classRecord(), which); }

void IPFiler::checkBound() {
    if (!bound) raiseNamed(NPortDevice::classRecord(), NamedError::kindTableNotFilled);
}

// A name that resolves to nil leaves its column nil, which canMakeKind and the view functions take
// as not available. The class columns are overwritten on each call, but property lists already
// cached in the rows stay.
void IPFiler::bindClasses(ClassRecord* (*classNamed)(const char* name)) {
    resolver = classNamed;
    for (int i = 0; i < numKinds; ++i) {
        DeviceTypeEntry& row = deviceTypeTable[i];
        row.modelClass = resolve(row.modelClassName);
        row.carrierClass = resolve(row.carrierClassName);
        row.iconViewClass = resolve(row.iconViewClassName);
        row.panelViewClass = resolve(row.panelViewClassName);
        row.detailViewClass = resolve(row.detailViewClassName);
    }
    bound = true;
    KindTableHooks& hooks = modelHooks().kindTable;
    hooks.indexFor = [](const ClassRecord* cls) { return defaultDeviceIndexFor(cls); };
    // The name hooks answer nil for an index outside the table, where entryAt would report a
    // bounds error.
    hooks.menuNameAt = [](int index) { return validRow(index) ? deviceTypeTable[index].menuName : nullptr; };
    hooks.helpNameAt = [](int index) { return validRow(index) ? deviceTypeTable[index].helpName : nullptr; };
}

// Has the signature bindClasses expects, so it can be passed there as the resolver. The name must
// not be nil; resolve filters nil names out before calling.
ClassRecord* IPFiler::runtimeClassNamed(const char* name) {
    for (const ModuleDescriptor* module : registeredModules()) {
        ClassRecord* cls = module->classRecord();
        if (cls && std::strcmp(cls->className(), name) == 0) return cls;
    }
    return nullptr;
}

bool IPFiler::classesBound() { return bound; }

// Frees the lists cached in the rows as well as the shared caches, so pointers obtained earlier
// from propertyListFor, currentClassList or propertyListStrings are dead afterwards. The hooks are
// reset too, so that they no longer lead into an unbound table.
void IPFiler::unbindClasses() {
    for (int i = 0; i < numKinds; ++i) {
        DeviceTypeEntry& row = deviceTypeTable[i];
        if (row.propertyList) row.propertyList->free();
        row.propertyList = nullptr;
        row.modelClass = row.carrierClass = row.iconViewClass = row.panelViewClass = row.detailViewClass = nullptr;
    }
    for (Object** cache : {reinterpret_cast<Object**>(&classListCache), reinterpret_cast<Object**>(&masterPropertyList),
                           reinterpret_cast<Object**>(&propertyNamesCache)}) {
        if (*cache) (*cache)->free();
        *cache = nullptr;
    }
    bound = false;
    resolver = nullptr;
    modelHooks().kindTable = KindTableHooks{};
}

// Accepts 0 to numKinds - 1. Callers for which a negative index means "no kind" must test for it
// before coming here.
const DeviceTypeEntry& IPFiler::entryAt(int index) {
    if (!validRow(index)) NPortDevice::classRecord()->boundsErrorRange(index, 0, numKinds - 1);
    return deviceTypeTable[index];
}

// Look-ups

int IPFiler::indexOfDeviceName(const char* keyword) {
    checkBound();
    // The high bound starts on the ending row: its nil keyword sorts below every
    // non-empty keyword, so the search never leaves the table.
    int low = 0, high = numKinds;
    // With three kinds and a keyword sorting after them all, middle goes 1, 2, 3; at the ending
    // row low becomes 4, passes high, and the answer is -1.
    while (high >= low) {
        const int middle = (low + high) / 2;
        const int order = compareKeyword(keyword, deviceTypeTable[middle].keyword);
        if (order < 0)
            high = middle - 1;
        else if (order > 0)
            low = middle + 1;
        else
            return middle;
    }
    return -1;
}

int IPFiler::indexOfOriginalName(const char* menuName) {
    checkBound();
    if (!menuName) return -1;
    // The rows are sorted by keyword, not by menu name, so this has to be a linear scan; the first
    // exact match wins.
    for (int i = 0; i < numKinds; ++i)
        if (deviceTypeTable[i].menuName && std::strcmp(deviceTypeTable[i].menuName, menuName) == 0) return i;
    return -1;
}

// A negative index is what the look-ups answer for no match, so it gets a fixed text here; an
// index past the table still goes to entryAt's bounds check.
const char* IPFiler::deviceTypeAt(int index) {
    checkBound();
    return index < 0 ? "UNKNOWN" : entryAt(index).keyword;
}

const char* IPFiler::defaultNameFor(int index) {
    checkBound();
    return index < 0 ? "Unknown" : entryAt(index).menuName;
}

const char* IPFiler::helpLinkNameFor(int index) {
    checkBound();
    return index < 0 ? "nohelp" : entryAt(index).helpName;
}

int IPFiler::defaultDeviceIndexFor(const ClassRecord* cls) {
    checkBound();
    if (!cls) return -1;
    // Compares class records by identity, so a subclass of a row's class is not found. Where rows
    // share a model class, the lowest index is answered.
    for (int i = 0; deviceTypeTable[i].keyword; ++i)
        if (deviceTypeTable[i].modelClass == cls) return i;
    return -1;
}

RangeLoop IPFiler::rangeLoopOf(const ClassRecord* cls) {
    if (!bound || !cls) return RangeLoop::none;
    for (int i = 0; deviceTypeTable[i].keyword; ++i)
        if (deviceTypeTable[i].modelClass == cls) return deviceTypeTable[i].rangeLoop;
    return RangeLoop::none;
}

bool IPFiler::canMakeKind(int index) {
    checkBound();
    const DeviceTypeEntry& row = entryAt(index);
    // The inheritance test matters as much as the nil test: newDeviceOfKind casts the new object
    // to NPortDevice without a further check.
    return row.modelClass && row.modelClass->inheritsFrom(NPortDevice::classRecord());
}

NPortDevice* IPFiler::newDeviceOfKind(int index) {
    const DeviceTypeEntry& row = entryAt(index);
    if (!canMakeKind(index)) {
        raiseNamed(NPortDevice::classRecord(), NamedError::kindHasNoClass, row.keyword);
    }
    auto* device = static_cast<NPortDevice*>(row.modelClass->new_());
    // The index is stored at once so that later look-ups by devTypeIndex find this row, even where
    // another row has the same model class and a search by class would stop there first.
    device->devTypeIndex(index);
    device->optMask(row.optMask);
    return device;
}

// Views

void IPFiler::defaultDetailView(ClassRecord* cls) { standInDetail = cls; }

ClassRecord* IPFiler::detailViewClassOf(int index) {
    const DeviceTypeEntry& row = entryAt(index);
    if (row.detailViewClass || row.panelViewClass || !row.modelClass || !row.detailViewClassName) return row.detailViewClass;
    return standInDetail;
}

bool IPFiler::hasOwnDetailView(int index) {
    const DeviceTypeEntry& row = entryAt(index);
    return row.detailViewClass || row.panelViewClass;
}

// A negative index is not taken as "no kind" here: entryAt reports it. Each call makes a new view.
Object* IPFiler::createViewOfType(int type, int index) {
    checkBound();
    const DeviceTypeEntry& row = entryAt(index);
    ClassRecord* cls = nullptr;
    switch (type) {
        case iconViewClient: cls = row.iconViewClass; break;
        case panelViewClient: cls = row.panelViewClass; break;
        case detailViewClient: cls = detailViewClassOf(index); break;
        case carrierClient: cls = row.carrierClass; break;
        case openViewClient: cls = row.panelViewClass ? row.panelViewClass : detailViewClassOf(index); break;
        default: internalError(NamedError::unknownViewType);
    }
    // A kind without that view answers nil, as a message to nil would.
    return cls ? cls->new_() : nullptr;
}

const char* IPFiler::typeOfViewFor(const Object* view, NPortDevice* model) {
    checkBound();
    const int index = model->devTypeIndex();
    if (index < 0) internalError(NamedError::kindRowMissing);
    const DeviceTypeEntry& row = entryAt(index);
    // A nil view leaves cls nil, which matches no column even where the row's own column is nil,
    // and so ends in the error below.
    const ClassRecord* cls = view ? view->class_() : nullptr;
    if (cls && cls == row.iconViewClass) return "icon";
    if (cls && cls == row.panelViewClass) return "panel";
    if (cls && cls == detailViewClassOf(index)) return "detail";
    internalError(NamedError::viewClassNotInRow);
}

ClassRecord* IPFiler::findClassTypeFor(const char* word, NPortDevice* model) {
    checkBound();
    const int index = model->devTypeIndex();
    // An object without a valid row is not an error here: it gets the general view class, looked
    // up by name through the resolver.
    const bool hasRow = validRow(index);
    const char* which = word ? word : "";
    if (std::strcmp(which, "icon") == 0) return hasRow ? deviceTypeTable[index].iconViewClass : resolve("IconView");
    if (std::strcmp(which, "panel") == 0) return hasRow ? deviceTypeTable[index].panelViewClass : resolve("PanelView");
    if (std::strcmp(which, "detail") == 0) return hasRow ? detailViewClassOf(index) : resolve("PTabVG");
    internalError(NamedError::unknownWidgetType);
}

StrArray* IPFiler::currentClassList() {
    checkBound();
    if (classListCache) return classListCache;
    // The list is held locally until complete, so an error raised while filling it leaves
    // classListCache nil and the next call starts afresh.
    Owned<StrArray> list(StrArray::new_());
    for (int i = 0; deviceTypeTable[i].keyword; ++i) {
        const char* menuName = deviceTypeTable[i].menuName;
        // The prefix test covers the first three characters, case-sensitive: a menu name starting
        // with "old" is left out, one starting with "Old" stays.
        if (std::strcmp(menuName, "Big Red Box") == 0 || std::strncmp(menuName, "old", 3) == 0) continue;
        list->addStr(menuName);
    }
    list->addStr("Unknown");
    classListCache = list.release();
    return classListCache;
}

// Property lists

PropertyList* IPFiler::propertyListFor(NPortDevice* object, int index) {
    checkBound();
    // A negative index asks for the object's kind to be worked out. The result is stored in the
    // object, so the next call finds it through devTypeIndex.
    if (index < 0) {
        // The default name is a menu name, which names a row by keyword only for the
        // rare kind whose two agree: the object's class finds its row first.
        index = object->devTypeIndex();
        if (index < 0) index = indexOfDeviceName(object->defaultName());
        if (index < 0 && std::strcmp(object->defaultName(), "Unknown") != 0)
            internalError(NamedError::deviceTypeUnknown);
        object->devTypeIndex(index);
    }
    if (index >= 0 && entryAt(index).propertyList) return deviceTypeTable[index].propertyList;
    Owned<PropertyList> list(object->createPropertyList());
    list->bindFuncsUsing(object)->sort();
    // Only an object whose default name is "Unknown" gets here with a negative index. There is no
    // row to hold its list, so ownership passes to the caller.
    if (index < 0) return list.release();
    deviceTypeTable[index].propertyList = list.release();
    // The merged list is only extended if it already exists; otherwise initPropertyList picks this
    // row's list up later.
    if (masterPropertyList)
        masterPropertyList->addIfAbsentByInternalNameFromModelClass(deviceTypeTable[index].propertyList,
                                                                    deviceTypeTable[index].modelClass);
    return deviceTypeTable[index].propertyList;
}

// Rebuilds the merged list from the lists cached in the rows at this moment, so kinds whose list
// was never asked for are absent. The old merged list is freed, which ends the use of pointers to
// it.
PropertyList* IPFiler::initPropertyList() {
    checkBound();
    if (masterPropertyList) masterPropertyList->free();
    masterPropertyList = PropertyList::new_();
    for (int i = 0; i < numKinds; ++i)
        if (deviceTypeTable[i].propertyList)
            masterPropertyList->addIfAbsentByInternalNameFromModelClass(deviceTypeTable[i].propertyList,
                                                                        deviceTypeTable[i].modelClass);
    return masterPropertyList;
}

// Covers every kind that has a class, unlike initPropertyList, and adds to an existing merged list
// instead of replacing it.
void IPFiler::createAllProperties() {
    checkBound();
    if (!masterPropertyList) masterPropertyList = PropertyList::new_();
    for (int i = 0; i < numKinds; ++i) {
        DeviceTypeEntry& row = deviceTypeTable[i];
        if (row.propertyList) {
            masterPropertyList->addIfAbsentByInternalNameFromModelClass(row.propertyList, row.modelClass);
            continue;
        }
        // A kind not built yet has no class to ask.
        if (!row.modelClass || !row.modelClass->inheritsFrom(NPortDevice::classRecord())) continue;
        // A property list can only be had from an object, so one is made for the purpose. Its list
        // is not stored in the row; propertyListFor still builds that on first use.
        Owned<NPortDevice> instance(static_cast<NPortDevice*>(row.modelClass->new_()));
        Owned<PropertyList> list(instance->createPropertyList());
        list->bindFuncsUsing(instance.get())->sort();
        masterPropertyList->addIfAbsentByInternalNameFromModelClass(list.get(), row.modelClass);
    }
}

PropDesc* IPFiler::masterPropertyNamed(const char* externalName) {
    // Without createAllProperties beforehand, the search sees only kinds whose lists are already
    // cached in their rows.
    if (!masterPropertyList) initPropertyList();
    return masterPropertyList->findPropWithExternalName(externalName);
}

StrArray* IPFiler::propertyListStrings() {
    checkBound();
    if (!propertyNamesCache) propertyNamesCache = StrArray::new_();
    // The same array is emptied and refilled on every call, so a caller must not free it or expect
    // its contents to outlast the next call.
    propertyNamesCache->clear();
    if (!masterPropertyList) initPropertyList();
    PropDesc** sorted = masterPropertyList->sortedContents();
    // Properties flagged PROP_NOFIND are skipped, so the result can be shorter than the merged
    // list.
    for (int i = 0; i < masterPropertyList->size(); ++i)
        if (!(sorted[i]->flags & PROP_NOFIND)) propertyNamesCache->addStr(sorted[i]->externalName);
    return propertyNamesCache;
}

void IPFiler::printPropertyListStrings() {
    checkBound();
    // Rows without a cached list are passed over; printing builds nothing.
    for (int i = 0; i < numKinds; ++i)
        if (const PropertyList* list = deviceTypeTable[i].propertyList)
            std::printf("[%3d] %20s: %ld\n", i, deviceTypeTable[i].keyword, static_cast<long>(list->size()));
}

}  // namespace qel
