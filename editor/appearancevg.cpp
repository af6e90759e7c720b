/*
 * Moves a frame's border, place and size between a registered record and the page's fields. The
 * fields hold positions relative to the panel while the record's share the panel's own
 * coordinates, so the panel's origin is subtracted when filling and added back on accept.
 * registerProperties has to come first: without a record, filling, correcting and accepting do
 * nothing. The fields stand in the order x, y, width, height, so a position at index axis has its
 * size at axis + 2.
 */
#include "editor/appearancevg.h"

#include "editor/cxfield.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "toolkit/buttonset.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "values/enum.h"
#include "values/longint.h"

namespace qel {

// The number fields send these two messages by name, so the names here must match those given to
// dependentMessage in initialize.
QEL_DEFINE_CLASS(AppearanceVG, nullptr, QEL_METHOD("positionChanged", &AppearanceVG::positionChanged),
                 QEL_METHOD("sizeChanged", &AppearanceVG::sizeChanged));

namespace {

constexpr const char* borderNames[AppearanceVG::borderStyles] = {"None", "Flat", "Sunken", "Raised"};
constexpr const char* fieldLabels[4] = {"X:", "Y:", "Width:", "Height:"};
// Below this a side is taken as not meant and made the smallest one that still shows.
constexpr int tooSmall = 4;
constexpr int smallest = 3;

int appearancevgNumber(CXField* f) { return static_cast<LongInt*>(f->model())->longValue(); }

// Writes straight into the field's model, then repaints so that the new number shows. The cast
// relies on the LongInt that initialize gives each field.
void appearancevgNumber(CXField* f, int v) {
    static_cast<LongInt*>(f->model())->longValue(v);
    f->repaint();
}

TitledVG* titled(const char* title, bool horizontal) {
    TitledVG* g = TitledVG::new_();
    g->title(title);
    (horizontal ? g->makeHorizontal() : g->makeVertical())->canStretchX(false);
    return g;
}

}  // namespace

Object* AppearanceVG::initialize() {
    super::initialize();
    makeVertical()->canStretchX(false)->canStretchY(false)->stretchViewsToFill(true)->spaceViewsEqually(false);
    ViewGroup* row = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false);
    row->attachTo(this);
    TitledVG* borderGroup = titled("Border", false);
    borderGroup->attachTo(row);
    // The buttons come from the styles' names; a press writes the chosen one into the
    // model, which is what accept reads.
    borderStyle_ = static_cast<Enum*>(Enum::new_());
    // The number stored with each name is the value the record's border takes, so reordering
    // borderNames would change what existing records mean.
    for (int i = 0; i < borderStyles; ++i) borderStyle_->addEnumStrValue(borderNames[i], i);
    borderStyle_->enumValue(0);
    borderButtons_ = ButtonSet::new_();
    borderButtons_->borderWidth(0);
    borderButtons_->privateModel(borderStyle_);
    borderButtons_->setDefaultExtent();
    borderButtons_->attachTo(borderGroup);
    TitledVG* placeGroup = titled("Size & Position", true);
    placeGroup->attachTo(row);
    ViewGroup* labels = ViewGroup::vertical()->edge(false)->rightJustify();
    ViewGroup* values = ViewGroup::vertical()->edge(false);
    labels->attachTo(placeGroup);
    values->attachTo(placeGroup);
    for (int i = 0; i < 4; ++i) {
        CXField* f = CXField::new_();
        f->privateModel(static_cast<LongInt*>(LongInt::new_())->longValue(0));
        f->centerJustify();
        f->borderWidth(2);
        // The first two fields are x and y, the last two width and height; each pair corrects only
        // itself.
        f->dependentMessage(this, i < 2 ? "positionChanged" : "sizeChanged");
        f->setDefaultExtent();
        f->attachTo(values);
        fields_[i] = f;
        // Each label as high as its field, so that it stands level with it.
        StringView* s = StringView::new_();
        s->str(fieldLabels[i]);
        s->setDefaultExtent();
        s->outsideExtent({s->outsideWidth(), f->outsideHeight()});
        s->attachTo(labels);
    }
    return this;
}

Object* AppearanceVG::copy() const { raiseNamed(this, NamedError::copyOfGroupNotNeeded); }

AppearanceVG* AppearanceVG::registerProperties(FrameAppearance* record) {
    record_ = record;
    return this;
}

// Fills the page from the record: a frame at x 120 in a panel at x 100 shows 20. The border's
// model is changed directly, so the change is announced for the buttons that show it.
AppearanceVG* AppearanceVG::initializeFields() {
    if (!record_) return this;
    borderStyle_->enumValue(record_->border);
    borderStyle_->changed(Change::value);
    appearancevgNumber(fields_[0], record_->origin.x() - record_->parentOrigin.x());
    appearancevgNumber(fields_[1], record_->origin.y() - record_->parentOrigin.y());
    appearancevgNumber(fields_[2], record_->extent.x());
    appearancevgNumber(fields_[3], record_->extent.y());
    return this;
}

int AppearanceVG::border() const { return borderStyle_->enumValue(); }

DiamondBox* AppearanceVG::borderBox(int style) const { return borderButtons_->buttonAt(style); }

// Moves the frame back inside and leaves its size alone. In a panel 200 wide, a frame 60 wide
// typed at x 170 goes to 140, and one typed at -5 goes to 0.
AppearanceVG* AppearanceVG::positionChanged() {
    if (!record_) return this;
    const PackedPoint room = record_->parentExtent;
    for (int axis = 0; axis < 2; ++axis) {
        CXField* at = fields_[axis];
        const int side = appearancevgNumber(fields_[axis + 2]), limit = axis == 0 ? room.x() : room.y();
        if (appearancevgNumber(at) < 0)
            appearancevgNumber(at, 0);
        else if (appearancevgNumber(at) + side > limit)
            appearancevgNumber(at, limit - side);
    }
    return this;
}

// The counterpart for sizes, which keeps the position and cuts the side: at x 150 in a panel 200
// wide, a width of 80 becomes 50.
AppearanceVG* AppearanceVG::sizeChanged() {
    if (!record_) return this;
    const PackedPoint room = record_->parentExtent;
    for (int axis = 0; axis < 2; ++axis) {
        CXField* side = fields_[axis + 2];
        const int at = appearancevgNumber(fields_[axis]), limit = axis == 0 ? room.x() : room.y();
        // The limit itself counts as too small: 4 becomes 3, while 5 is kept.
        if (appearancevgNumber(side) <= tooSmall)
            appearancevgNumber(side, smallest);
        else if (at + appearancevgNumber(side) > limit)
            appearancevgNumber(side, limit - at);
    }
    return this;
}

// Undoes the shift made by initializeFields, so a shown x of 20 in a panel at 100 is stored as
// 120. The panel's own origin and extent in the record are only read.
AppearanceVG* AppearanceVG::accept() {
    if (!record_) return this;
    record_->origin = {appearancevgNumber(fields_[0]) + record_->parentOrigin.x(), appearancevgNumber(fields_[1]) + record_->parentOrigin.y()};
    record_->extent = {appearancevgNumber(fields_[2]), appearancevgNumber(fields_[3])};
    record_->border = static_cast<std::uint8_t>(border());
    return this;
}

}  // namespace qel
