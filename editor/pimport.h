#pragma once

// The open view of Import Library: the library's kind and name, and below them only the
// settings that kind needs (the file, the C header, or the remote host and its service's
// display), as labels in one column beside their controls in another. Choosing another
// kind lays the rows out again. Its menu loads or deletes the library at once.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/pvalueview.h"

namespace qel {

class Button;
class CheckBox;
class CXField;
class EnumField;
class Import;
class StringView;
class ViewGroup;

class PImport : public PValueView {
    QEL_CLASS(PImport, PValueView)
public:
    Object* free() override;
    MenuView* defaultMenu() override;

    // Handlers of the controls.
    PImport* setLibraryType();
    PImport* setLibName(Object* text, int element);
    PImport* setLibraryFile();
    PImport* setHFile();
    PImport* setRemoteText(Object* text, int element);
    PImport* setTimeout(Object* value, int element);
    PImport* setDebug();

    // The object menu.
    bool libNeedsLoading();
    bool libLoaded();
    PImport* loadLib();
    PImport* deleteLib();

    // The rows shown, top to bottom, by their labels.
    std::vector<const char*> shownLabels() const;
    EnumField* typeField() const { return type_; }
    CXField* nameField() const { return name_; }
    Button* fileButton() const { return file_; }
    Button* hFileButton() const { return hFile_; }
    CXField* timeoutField() const { return timeout_; }
    CheckBox* debugBox() const { return debug_; }

    // The rows the kind hides take the settings too, so that they show alike once shown.
    using PValueView::backgroundColorIndex;
    using PValueView::font;
    using PValueView::foregroundColorIndex;
    View* font(FontIndex f) override;
    View3d* backgroundColorIndex(ColorIndex c) override;
    View* foregroundColorIndex(ColorIndex c) override;

protected:
    void install() override;
    void refresh() override;

private:
    struct Row {
        StringView* label = nullptr;
        View* control = nullptr;
    };
    enum { typeRow, nameRow, fileRow, hFileRow, hostRow, remoteFileRow, timeoutRow, displayRow, geometryRow, debugRow,
           rowCount };

    static bool rowShown(int row, std::int32_t kind);
    Import* import() const;
    // Detaches every row and attaches those of the kind, in table order.
    void layout(std::int32_t kind);
    void chooseFileFor(Button* button, const char* title);
    template <class Apply>
    void applyToHiddenRows(Apply apply);

    std::array<Row, rowCount> rows_{};
    ViewGroup* labels_ = nullptr;
    ViewGroup* controls_ = nullptr;
    EnumField* type_ = nullptr;
    CXField* name_ = nullptr;
    Button* file_ = nullptr;
    Button* hFile_ = nullptr;
    CXField* host_ = nullptr;
    CXField* remoteFile_ = nullptr;
    CXField* timeout_ = nullptr;
    CXField* display_ = nullptr;
    CXField* geometry_ = nullptr;
    CheckBox* debug_ = nullptr;
    std::int32_t laidOutKind_ = -1;
};

}  // namespace qel
