#pragma once

// A pop-up panel window that shows nothing and answers as one never shown; a test's
// panel overrides what it watches.

#include <cstdint>

#include "model/popupwindow.h"

namespace qel {

class PopupStub : public PopupWindow {
public:
    void showPanel() override {}
    void hidePanel() override {}
    bool isShowing() override { return false; }
    void showOnExec(bool) override {}
    void originWasSet(bool) override {}
    void placeAt(std::int32_t, std::int32_t) override {}
    std::int32_t packedOrigin() override { return 0; }
    std::int32_t packedExtent() override { return 0; }
    void showingObject(Object*) override {}
    void printObject() override {}

protected:
    ~PopupStub() = default;
};

}  // namespace qel
