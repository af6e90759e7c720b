#pragma once

// A button that names a font ("name, size" with its style); pressing it opens the
// font dialog, and a different font chosen there is shown and sent to the field's
// dependent. A field may offer a default font, shown as "Default (...)".

#include <string>

#include "runtime/selector.h"
#include "toolkit/button.h"

namespace qel {

class FontField : public Button {
    QEL_CLASS(FontField, Button)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    int labelWidth() override;
    FontField* defaultFontPropertyName(const char* name);
    FontField* defaultFontIndex(FontIndex f);
    FontField* removeDefaultValue();
    FontIndex defaultFont() const { return default_; }
    FontField* fontValue(FontIndex f);
    FontIndex fontValue() const { return current_; }
    // Opens the font dialog at the field's bottom centre.
    void myEditSession();

    FontField* dependentMessage(Object* dependent, Selector message);
    Object* dependent() const { return dependent_; }
    Selector dependentMessage() const { return message_; }
    void sendDependentMessage();

private:
    FontIndex current_ = 0;
    char* defaultName_ = nullptr;
    FontIndex default_ = -1;
    Object* dependent_ = nullptr;
    Selector message_ = nullptr;
};

}  // namespace qel
