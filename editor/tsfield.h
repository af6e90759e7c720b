#pragma once

// A number of seconds shown as a date and time, and a typed date and time read back
// into seconds.

#include "editor/homofield.h"

namespace qel {

class TSField : public HomoField {
    QEL_CLASS(TSField, HomoField)
public:
    Object* initialize() override;
    Container* defaultModel() const override;
    std::string strAt(int i) const override;
    HomoField* strAtPut(const char* t, int i) override;
    void initializeEditBuffer() override;

private:
    std::string dateAt(int i) const;
};

}  // namespace qel
