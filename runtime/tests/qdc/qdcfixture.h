/*
 * Swaps in the test's own Object record hooks before each test and puts the previous ones back
 * after it. Handles passed through own are freed at teardown before that swap back, so their
 * records return through the hooks that made them. The readers turn array contents into vectors
 * for the matchers.
 */
#pragma once

// Containers made by a test and freed after it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/objectrecord.h"
#include "runtime/qdc.h"
#include "runtime/scmemory.h"

namespace qel {

// The record of an Object container as a test makes it: it remembers the record of the
// container it was copied from.
struct TestObjectRecord {
    const void* copiedFrom;
};

inline constexpr ObjectRecordHooks testObjectRecords{
    []() -> void* { return sc_calloc(1, sizeof(TestObjectRecord)); },
    [](QDC* dst, const QDC* src) { static_cast<TestObjectRecord*>(dst->data)->copiedFrom = src->data; },
    [](QDC* qdc) {
        sc_free(qdc->data);
        qdc->data = nullptr;
    }};

class QdcTest : public ::testing::Test {
protected:
    void SetUp() override { hooksBefore_ = installObjectRecordHooks(&testObjectRecords); }
    void TearDown() override {
        for (QDC* qdc : owned_) qdcFree(qdc);
        installObjectRecordHooks(hooksBefore_);
    }
    // Takes over one reference, so a test that frees a handle down to its last holder must not
    // pass it here as well.
    QDC* own(QDC* qdc) {
        owned_.push_back(qdc);
        return qdc;
    }
    static std::vector<std::string> texts(const QDC* qdc) {
        int32_t n = 0;
        char** items = qdcGetString1DArray(qdc, &n);
        std::vector<std::string> all;
        // A null element becomes a visible marker, because a std::string cannot be built from a
        // null pointer.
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
    const ObjectRecordHooks* hooksBefore_ = nullptr;
};

}  // namespace qel
