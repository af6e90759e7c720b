#pragma once

// Containers made by a test and freed after it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/qdc.h"

namespace qel {

class QdcTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (QDC* qdc : owned_) qdcFree(qdc);
    }
    QDC* own(QDC* qdc) {
        owned_.push_back(qdc);
        return qdc;
    }
    static std::vector<std::string> texts(const QDC* qdc) {
        int32_t n = 0;
        char** items = qdcGetString1DArray(qdc, &n);
        std::vector<std::string> all;
        for (int32_t i = 0; i < n; ++i) all.emplace_back(items[i] ? items[i] : "<nil>");
        return all;
    }
    static std::vector<int32_t> longs(const QDC* qdc) {
        int32_t n = 0;
        const int32_t* items = qdcGetLong1DArray(qdc, &n);
        return std::vector<int32_t>(items, items + n);
    }
    static std::vector<double> reals(const QDC* qdc) {
        int32_t n = 0;
        const double* items = qdcGetDouble1DArray(qdc, &n);
        return std::vector<double>(items, items + n);
    }

private:
    std::vector<QDC*> owned_;
};

}  // namespace qel
