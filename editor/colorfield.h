#pragma once

// A colour swatch and the colour's name; pressing the swatch opens the colour dialog,
// and a colour chosen there is shown and sent to the field's dependent. A field may
// offer a default colour, named "Default (...)" after the colour it stands for.

#include "runtime/selector.h"
#include "toolkit/viewgroup.h"

namespace qel {

class ColorButton;
class StringView;

class ColorField : public ViewGroup {
    QEL_CLASS(ColorField, ViewGroup)
public:
    Object* initialize() override;
    Object* copy() const override;

    ColorField* enumValue(ColorIndex c);
    ColorIndex enumValue() const;
    ColorField* setDefaultIndex(ColorIndex c);
    ColorField* setDefaultStrValue(const char* name);
    ColorField* removeDefaultValue();
    ColorIndex defaultIndex() const { return default_; }
    StringView* nameText() const { return name_; }
    ColorButton* swatch() const { return swatch_; }
    // Opens the colour dialog at the field's bottom centre.
    void popup();

    View* enableEditing() override;
    View* disableEditing() override;
    ColorField* dependentMessage(Object* dependent, Selector message);
    Object* dependent() const { return dependent_; }
    Selector dependentMessage() const { return message_; }
    void sendDependentMessage();

private:
    void sizeName();

    ColorButton* swatch_ = nullptr;
    StringView* name_ = nullptr;
    ColorIndex default_ = -1;
    Object* dependent_ = nullptr;
    Selector message_ = nullptr;
};

}  // namespace qel
