#pragma once

// A dialog of labelled lines: on each line a label and, to its right, the view of its
// value, the labels of a column aligned and the values after them. A dialog may hold
// several columns side by side; it aligns and removes only the lines of the last one.
// A line whose label is its value view spans both columns.

#include <vector>

#include "toolkit/dlgbox.h"

namespace qel {

class LineArea;

class NVDialog : public DlgBox {
    QEL_CLASS(NVDialog, DlgBox)
public:
    // Pixels: the first line's offset in the area, the gap below each line, the gap
    // between label and value, and between columns.
    static constexpr int firstLineX = 10;
    static constexpr int firstLineY = 7;
    static constexpr int lineGap = 7;
    static constexpr int labelGap = 10;
    static constexpr int columnGap = 50;
    // A value view is at least this wide, or ten of its characters when it has them.
    static constexpr int minimumArgWidth = 80;
    static constexpr int minimumArgChars = 10;

    Object* initialize() override;
    Object* free() override;

    NVDialog* addLineLabeledArg(const char* text, View* arg, bool editable = true);
    // Nil views are refused (999).
    NVDialog* addLineLabelArg(View* label, View* arg, bool editable = true);
    NVDialog* layoutLines();
    NVDialog* nextColumn();
    NVDialog* removeAllLines();
    // The default size, moved as little as needed to lie on the display.
    NVDialog* setDefaultOnscreenExtent();

    int lineCount() const { return static_cast<int>(labels_.size()); }
    View* labelAt(int i) const { return labels_[static_cast<std::size_t>(i)]; }
    View* argAt(int i) const { return args_[static_cast<std::size_t>(i)]; }
    LineArea* lineArea() const { return area_; }

private:
    LineArea* area_ = nullptr;
    std::vector<View*> labels_;
    std::vector<View*> args_;
    // The next label's place, from the area's origin.
    PackedPoint next_;
    bool columnJustStarted_ = false;
};

}  // namespace qel
