#pragma once

// The push button that stands for an array or record field of a record: its label tells
// the field's type and shape, and it carries the number format the field's data is shown
// in when opened.

#include "toolkit/button.h"

namespace qel {

class Formatter;

class AryBtn : public Button {
    QEL_CLASS(AryBtn, Button)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    Formatter* formatter() const { return formatter_; }
    // The button owns the formatter; the shared default is never freed.
    AryBtn* formatter(Formatter* f);

private:
    Formatter* formatter_ = nullptr;
};

}  // namespace qel
