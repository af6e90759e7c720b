#pragma once

// The "Select Font" dialog: the font type, the size, the character set, Bold and Italic,
// and a sample in the font chosen; with a default font, a box that returns to it. A
// font chosen that the font table lacks is added to it.

#include <string>
#include <vector>

#include "toolkit/dlgbox.h"

namespace qel {

class CheckBox;
class EnumField;
class Fonts;
class StringView;
class TextView;
struct FontStyles;

class FontDlg : public DlgBox {
    QEL_CLASS(FontDlg, DlgBox)
public:
    Object* initialize() override;

    // def: the font offered as default, -1 for none.
    FontDlg* defaultFontFontValue(FontIndex def, FontIndex font);
    FontIndex selectedFont() const { return current_; }

    void changeToDefault();
    void changeFromDefault();
    void fontTypeChanged();
    void fontSizeChanged();
    void boldChanged();
    void italicChanged();
    void setBoldFieldState(bool exists, bool varies, const Fonts* font);
    void setItalicFieldState(bool exists, bool varies, bool boldItalicExists, const Fonts* font);
    void setCharSetField();

    CheckBox* defaultBox() const { return defaultBox_; }
    EnumField* typeField() const { return typeField_; }
    EnumField* sizeField() const { return sizeField_; }
    CheckBox* boldBox() const { return boldBox_; }
    CheckBox* italicBox() const { return italicBox_; }
    TextView* sample() const { return sample_; }
    StringView* charSetText() const { return charSetValue_; }
    // The sizes the size field offers, in order.
    std::vector<int> sizesOffered() const;

protected:
    void startEdit() override;

private:
    void setCurrentFontAndRepaint();
    void fillSizes(const std::vector<int>& sizes, int selected);
    std::vector<int> sizesOfType(int type) const;
    const FontStyles& stylesAt(int type, int size) const;
    void showSample();

    FontIndex current_ = -1;
    FontIndex default_ = -1;
    CheckBox* defaultBox_ = nullptr;
    EnumField* typeField_ = nullptr;
    EnumField* sizeField_ = nullptr;
    CheckBox* boldBox_ = nullptr;
    CheckBox* italicBox_ = nullptr;
    TextView* sample_ = nullptr;
    StringView* charSetLabel_ = nullptr;
    StringView* charSetValue_ = nullptr;
    int defaultType_ = -1;
    int currentType_ = -1;
    int defaultSize_ = -1;
};

// The words a font field or the default box shows for a font: "name, size" with
// ", bold" and ", italic" as they apply.
std::string fontDescription(const char* name, int size, bool bold, bool italic);

}  // namespace qel
