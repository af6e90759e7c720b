#pragma once

// One topic of the plain-text help: its lines, each with its line feed, and its name.

#include "runtime/strarray.h"

namespace qel {

class HelpNode : public StrArray {
    QEL_CLASS(HelpNode, StrArray)
public:
    const char* name() const override;
    HelpNode* name(const char* text);
    bool hasName() const { return name_ != nullptr; }
    int numberOfNodes() const { return 1; }
    HelpNode* helpNodeAt(int i);
    const char* defaultViewName() const { return "OKBox"; }
    Object* copy() const override;
    Object* free() override;

private:
    char* name_ = nullptr;
};

}  // namespace qel
