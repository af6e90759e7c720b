/*
 * Stacks pairs of label and value in a line area and aligns them as a column. addLineLabelArg puts
 * each label below the last line and sizes both views, layoutLines then evens out the widths and
 * sets the values beside their labels, and nextColumn forgets those lines and moves the starting
 * place to the right. labels_ and args_ run in parallel, so a change to one must be made to the
 * other.
 */
#include "editor/nvdialog.h"

#include <algorithm>

#include "editor/linearea.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/simpletext.h"
#include "toolkit/stringview.h"

namespace qel {

QEL_DEFINE_CLASS(NVDialog, nullptr);

namespace {

// The width of a character of the view's text; 0 for a view without text.
int charWidthOf(View* v) {
    if (auto* text = dynamic_cast<SimpleText*>(v)) return text->charWidth();
    if (auto* label = dynamic_cast<StringView*>(v)) return label->charWidth();
    return 0;
}

}  // namespace

Object* NVDialog::initialize() {
    super::initialize();
    addOKButton();
    addCancelButton();
    area_ = LineArea::make(firstLineX);
    area_->attachTo(fieldVG());
    return this;
}

Object* NVDialog::free() {
    // The lists hold plain pointers, so clearing them frees no view.
    labels_.clear();
    args_.clear();
    return super::free();
}

NVDialog* NVDialog::addLineLabeledArg(const char* text, View* arg, bool editable) {
    // Tested before the label is made, so that a refused line leaves no unused StringView behind.
    if (!arg) raiseNamed(this, NamedError::nullLineView);
    StringView* label = StringView::new_();
    label->str(text);
    return addLineLabelArg(label, arg, editable);
}

NVDialog* NVDialog::addLineLabelArg(View* label, View* arg, bool editable) {
    if (!label || !arg) raiseNamed(this, NamedError::nullLineView);
    // The first line starts at the fixed offset, except after nextColumn, whose place in next_
    // must survive.
    if (labels_.empty() && args_.empty() && !columnJustStarted_) next_ = {firstLineX, firstLineY};
    labels_.push_back(label);
    args_.push_back(arg);
    editable ? arg->enableEditing() : arg->disableEditing();
    label->attachTo(area_);
    addField(label);
    if (arg != label) {
        arg->attachTo(area_);
        addField(arg);
    }
    const int height = std::max(label->defaultExtent().y(), arg->defaultExtent().y());
    label->outsideOrigin(area_->outsideOrigin() + next_);
    label->outsideExtent({label->defaultExtent().x(), height});
    const int charWidth = charWidthOf(arg);
    // With characters 7 pixels wide the least width is 70; without a character width it is 80.
    const int width = std::max<int>(arg->defaultExtent().x(), charWidth > 0 ? minimumArgChars * charWidth : minimumArgWidth);
    // The value has a size but no place yet; layoutLines sets that.
    if (arg != label) arg->outsideExtent({width, height});
    next_ += PackedPoint(0, height + lineGap);
    columnJustStarted_ = false;
    return this;
}

NVDialog* NVDialog::layoutLines() {
    int labelWidth = 0, argWidth = 0;
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        // A view spanning the line must not widen either column.
        if (labels_[i] == args_[i]) continue;
        labelWidth = std::max<int>(labelWidth, labels_[i]->outsideWidth());
        argWidth = std::max<int>(argWidth, args_[i]->outsideWidth());
    }
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        View* label = labels_[i];
        View* arg = args_[i];
        if (label == arg) {
            label->outsideExtent({argWidth + 30 + labelWidth, label->outsideHeight()});
            continue;
        }
        label->outsideExtent({labelWidth, label->outsideHeight()});
        // A label at 20, 25 high, has its middle at 32; a value equally high then starts at 32 -
        // 12 = 20.
        const int middle = label->outsideTop() + label->outsideHeight() / 2;
        arg->outsideOrigin({label->outsideLeft() + labelWidth + labelGap, middle - arg->outsideHeight() / 2});
        arg->outsideExtent({argWidth, arg->outsideHeight()});
    }
    return this;
}

NVDialog* NVDialog::nextColumn() {
    if (!args_.empty()) {
        // Needs layoutLines to have run, as it places the values. A value at 160, 80 wide, in an
        // area at 20 gives 160 + 80 + 50 - 20 = 270.
        const View* first = args_.front();
        next_ = PackedPoint(first->outsideLeft() + first->outsideWidth() + columnGap, first->outsideTop()) -
                area_->outsideOrigin();
    }
    labels_.clear();
    args_.clear();
    columnJustStarted_ = true;
    return this;
}

NVDialog* NVDialog::removeAllLines() {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        removeField(labels_[i]);
        labels_[i]->removeFromSuperView();
        if (args_[i] == labels_[i]) continue;
        removeField(args_[i]);
        args_[i]->removeFromSuperView();
    }
    labels_.clear();
    args_.clear();
    return this;
}

NVDialog* NVDialog::setDefaultOnscreenExtent() {
    setDefaultExtent();
    DispDriver* d = currentDispDriver;
    if (!d) return this;
    const PackedPoint screen = d->outsideOrigin(), room = d->outsideExtent(), size = outsideExtent();
    const PackedPoint at = outsideOrigin();
    // The corner of the display is applied last, so a dialog too large for it keeps its top left
    // in view. On a display from 0 to 1280, a dialog 400 wide at 1000 moves to 880, one 1400 wide
    // to 0.
    outsideOrigin(PackedPoint::max(PackedPoint::min(at, screen + room - size), screen));
    return this;
}

}  // namespace qel
