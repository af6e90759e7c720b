#pragma once

// A reporter that keeps the cautions' texts instead of showing them.

#include <string>
#include <vector>

#include "runtime/classrecord.h"

namespace qel {

class CautionRecorder : public ClassRecord {
public:
    void reportCautionIn(const char* text, Object*) override { cautions.emplace_back(text); }
    std::vector<std::string> cautions;
};

}  // namespace qel
