#pragma once

// Hears which transaction a list tells its views is running.

#include <vector>

#include "runtime/change.h"
#include "runtime/depobject.h"

namespace qel {

class HeardRunningLines : public DepObject {
    QEL_CLASS(HeardRunningLines, DepObject)
public:
    void updateBecauseChangedAt(Object*, Change change, int index) override {
        if (change == Change::currentTransaction) heard.push_back(index);
    }
    std::vector<int> heard;
};

}  // namespace qel
