#pragma once

// Reporters that keep the cautions' texts instead of showing them.

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/strarray.h"

namespace qel {

class CautionRecorder : public ClassRecord {
public:
    void reportCautionIn(const char* text, Object*) override { cautions.emplace_back(text); }
    void errorBeep() override { ++beeps; }
    std::vector<std::string> cautions;
    int beeps = 0;
};

// Keeps each caution's text with the lines added to it, each after a "|".
class CautionLineRecorder : public ClassRecord {
public:
    void reportCautionIn(const char* text, Object*) override {
        std::string s = text;
        StrArray*& info = errorState.cautionInfo;
        for (int i = 0; info && i < info->size(); ++i) s += std::string("|") + info->strAt(i);
        errReleaseLines(info);
        cautions.push_back(s);
    }
    std::vector<std::string> cautions;
};

}  // namespace qel
