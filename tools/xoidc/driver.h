#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instio/cidformat.h"
#include "tools/xoidc/bytes.h"

namespace qel::xoidc {

// A 16-byte operand: a number, or a component by id.
using Operand = std::array<std::uint8_t, cid::kOperandSize>;
Operand numberOperand(double v);
Operand componentOperand(std::uint16_t id);
inline void putOperand(std::uint8_t* at, const Operand& o) { std::memcpy(at, o.data(), o.size()); }

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, index = 0;
};

inline void putColour(std::uint8_t* at, Colour c) {
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
    at[3] = c.index;
}

// Value reference of trace information: kind, 0, u16 value.
struct ValueRef {
    std::uint8_t kind = cid::kImmediate;
    std::uint16_t value = 0;
};

struct Control;

struct Component {
    std::uint16_t id = 0;
    std::string name;
    bool defined = false;
    int referenceLine = 0;  // latest forward reference
    std::uint8_t type = 0;
    std::uint32_t flags = cid::kErrCheck | cid::kSaved;
    std::uint8_t validity = cid::kValid;
    std::uint16_t setList = 0, getList = 0, panelSetList = 0, panelGetList = 0;
    std::vector<std::uint16_t> coupled;
    std::vector<std::string> values;  // DISCRETE
    std::int16_t initialIndex = 0;    // DISCRETE index or INTEGER value
    double initialReal = 0.0;
    std::string initialText;
    std::array<std::uint8_t, cid::range::kSize> range{};
    int maxLength = 0;
    int rows = 0, columns = 0;
    std::uint16_t arrayArea = 0;
    bool traced = false;
    std::array<ValueRef, 9> traceInfo{};
    Bytes tracePool;  // doubles and texts of trace settings, in source order
    std::vector<Control*> controls;
    std::uint16_t savedOffset = 0;

    bool isArray() const { return type == cid::kIntArray || type == cid::kRealArray; }
    int bodySize() const {
        return type == cid::kContinuous ? cid::component::kContinuousSize
               : type == cid::kString   ? cid::component::kStringSize
                                        : cid::component::kSize;
    }
};

struct Control {
    std::int16_t id = 0;
    bool defined = true;  // false for a panel only named by SHOW or HIDE so far
    std::uint8_t type = 0;
    Control* parent = nullptr;
    std::uint16_t component = 0;
    const Component* shows = nullptr;  // the component, for default sizes
    bool hasText = false;
    std::string text;
    std::vector<std::uint8_t> format;  // compiled image, empty when none
    int formatWidth = -1;
    std::vector<std::string> labels;
    Control* lastChild = nullptr;
    std::int16_t nextSibling = 0;
    int x = 1, y = 1, width = 0, height = 0;
    Colour background{105, 95, 80, 104};
    Colour foreground{255, 255, 255, 108};
    bool foregroundFollows = false;
    int fontWidth = 9, fontHeight = 15;
    std::uint8_t style = 0;
    std::uint16_t hitList = 0, updateList = 0;
    std::array<std::uint8_t, cid::control::kGraphSize> body{};  // kind-specific tail bytes
    bool linked = false;
    bool scaleGiven = false;
    int graphChildren = 0;   // controls created inside this XY graph
    std::int16_t links = 0;  // link record: the control it links
    std::int16_t nextInComponent = 0;
    int graticuleValues = 0;

    int bodySize() const {
        switch (type) {
        case cid::kContinuousControl:
        case cid::kColorAlarm: return cid::control::kContinuousSize;
        case cid::kMarker: return cid::control::kMarkerSize;
        case cid::kXyGraph:
        case cid::kTrace: return cid::control::kGraphSize;
        default: return cid::control::kSize;
        }
    }
};

struct ActionList {
    std::int16_t id = 0;
    std::string name;  // empty for inline lists
    bool defined = false;
    int panel = 0;     // the panel nesting it was compiled in
    Bytes code;
};

struct ArrayArea {
    std::uint16_t id = 0;
    std::uint64_t bytes = 0;
};

enum class NameKind { Panel = 1, Component = 2, ActionList = 3 };

// Names of panels, components and action lists: 43 buckets by the sum of the name's bytes,
// each newest first; the final checks walk them in that order.
class NameTable {
public:
    struct Entry {
        std::string name;
        NameKind kind;
        void* record;
    };
    static constexpr int kBuckets = 43;

    void* find(const std::string& name, NameKind kind) const;
    void add(const std::string& name, NameKind kind, void* record);
    template <class F>
    void forEach(F f) const {
        for (const auto& bucket : buckets_) {
            for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) f(*it);
        }
    }

private:
    static int hash(const std::string& name);
    std::array<std::vector<Entry>, kBuckets> buckets_;
};

struct Driver {
    double revision = 0.0;
    std::uint32_t flags = 0;
    std::string endOfLine = "\r\n";
    Component* initialize = nullptr;
    Component* error = nullptr;
    Component* recall = nullptr;
    Component* store = nullptr;
    Component* update = nullptr;
    Component* sync = nullptr;
    Component* errorString = nullptr;
    std::uint16_t prefixList = 0, importLibList = 0;

    std::vector<std::unique_ptr<Component>> ownedComponents;
    std::vector<std::unique_ptr<Control>> ownedControls;
    std::vector<std::unique_ptr<ActionList>> ownedLists;
    std::vector<Component*> components;  // declaration order
    std::vector<Component*> saved;
    std::vector<Control*> controls;      // creation order, link records included
    std::vector<ActionList*> lists;      // compilation order
    std::vector<ArrayArea> areas;
    std::uint64_t largestArea = 1;
    std::uint32_t savedTotal = 0;
    NameTable names;
    int upId = 0;
    int downId = 0;

    std::uint16_t nextUpId() { return static_cast<std::uint16_t>(++upId); }
    std::int16_t nextDownId() { return static_cast<std::int16_t>(--downId); }
};

}  // namespace qel::xoidc
