#pragma once

// An object's properties: the kind's descriptions, extending the list the base builds.
// A property's handlers are sent by selector: texts and words by value; a real's getter
// fills a double* and its setter takes a const double*, a pair's getter fills two
// out-pointers and its setter takes two values (pointers for reals).

namespace qel {

class PropertyList;

class DeviceProperties {
public:
    virtual PropertyList* createPropertyList() = 0;

protected:
    ~DeviceProperties() = default;
};

}  // namespace qel
