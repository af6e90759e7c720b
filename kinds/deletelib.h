#pragma once

// Delete Library: takes a library that Import Library loaded out of the program and
// frees it with everything it holds (an imported program's functions, the hold on a
// shared library). A name no library has is no error.

#include <string>

#include "model/nportdev.h"

namespace qel {

class Delete : public NPortDevice {
    QEL_CLASS(Delete, NPortDevice)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;
    const char* libraryNameStr() const { return libName_.c_str(); }
    Delete* libraryNameStr(const char* text);

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    // 660 for a name that is not valid.
    void pingLibraryName();
    // 642 without a name; 650 for an imported program's library whose functions run.
    void execute() override;

private:
    std::string libName_ = "myLib";
};

}  // namespace qel
