#pragma once

// The picture chooser of property pages: the pictures of the install folder's bitmaps
// folder in a list (optionally after "(None)"), a Browse button for a file elsewhere, the
// picture modes a page offers as radio buttons, and a preview. It saves nothing: the
// owning page gives it the file and mode and reads them back on accept.

#include <cstdint>
#include <string>

#include "toolkit/viewgroup.h"

namespace qel {

class Button;
class FixedView;
class GenField;
class ListView;
class PixmapView;
class RadioVG;
class TitledVG;

class SelectPixmapVG : public ViewGroup {
    QEL_CLASS(SelectPixmapVG, ViewGroup)
public:
    // Bits of displayModesAvailable.
    enum ModeBit : int { modeActual = 1, modeCentered = 2, modeScaled = 4, modeTiled = 8, modeSmall = 16 };
    static constexpr const char* noneLine = "(None)";

    Object* initialize() override;
    Object* copy() const override;

    // Settings, given before layoutVG. A file is kept as an absolute path; "" is none.
    SelectPixmapVG* fileName(const char* path);
    const std::string& fileName() const { return file_; }
    SelectPixmapVG* allowChoiceNone(bool flag) { return allowNone_ = flag, this; }
    SelectPixmapVG* displayModesAvailable(int bits) { return modesAvailable_ = bits, this; }
    SelectPixmapVG* displayMode(int mode) { return mode_ = mode, this; }
    int displayMode() const { return mode_; }
    SelectPixmapVG* fileListNumLines(int n) { return listLines_ = n, this; }
    SelectPixmapVG* selectFileVGTitle(const char* text);
    SelectPixmapVG* previewVGTitle(const char* text);
    SelectPixmapVG* layoutVG();

    // The user's steps.
    SelectPixmapVG* fileListChanged();
    SelectPixmapVG* displayModeChanged();
    SelectPixmapVG* filenameDlgBox();
    SelectPixmapVG* fileSelectedFromBrowse(const char* path);
    SelectPixmapVG* updateDisplays();
    SelectPixmapVG* updatePreview();

    bool editEnabled() const { return editEnabled_; }
    View* enableEditing() override;
    View* disableEditing() override;
    SelectPixmapVG* disableFileEditing();

    GenField* nameField() const { return name_; }
    ListView* fileList() const { return list_; }
    RadioVG* modeButtons() const { return modes_; }
    PixmapView* preview() const { return preview_; }

private:
    int modesAvailable_ = 0;
    int mode_ = 1;
    int listLines_ = 8;
    bool allowNone_ = true;
    bool editEnabled_ = true;
    bool settingHighlight_ = false;
    std::string file_;
    TitledVG* pictureGroup_ = nullptr;
    ViewGroup* row_ = nullptr;
    ViewGroup* column_ = nullptr;
    TitledVG* previewGroup_ = nullptr;
    FixedView* previewFrame_ = nullptr;
    GenField* name_ = nullptr;
    ListView* list_ = nullptr;
    Button* browse_ = nullptr;
    RadioVG* modes_ = nullptr;
    PixmapView* preview_ = nullptr;
};

}  // namespace qel
