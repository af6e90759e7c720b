#pragma once

// Saving and reading an object's block: the parts of it a kind writes and reads
// itself. The base writes and reads the rest (properties, pins) and sends these.

#include <cstdint>

namespace qel {

class OutputTerm;
class Stream;

class DeviceFiling {
public:
    virtual void saveOutputToLevel(std::int16_t n, Stream* writer, int level) = 0;
    virtual void saveImplementationToLevel(Stream*, int) {}
    virtual OutputTerm* getOutputFrom(Stream* reader) = 0;
    virtual void getInterfaceComponentFrom(const char* key, Stream* reader) = 0;
    virtual void getImplementationFrom(Stream* reader) = 0;
    virtual void getComponentFrom(const char* name, Stream* reader) = 0;
    virtual void getAttributeFrom(const char* word, Stream* reader) = 0;
    virtual void getProcedureFrom(const char* key, Stream* reader) = 0;
    // The main program's type-library blocks; other objects give a caution.
    virtual void getTypeLibInfoFromName(Stream* reader, const char* name) = 0;

protected:
    ~DeviceFiling() = default;
};

}  // namespace qel
