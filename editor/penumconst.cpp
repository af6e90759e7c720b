/*
 * Presents an enumerated constant through one of six widgets and lets its entries be edited.
 * selectionFormat_ says which widget is in use, and valueField swaps widgets, wires the new one to
 * autoTrigger and binds it to the object's value. The format must be set before valueField runs,
 * because it decides the cast. Installing, changing the format, copying and reading from a file
 * all go through valueField, so the wiring is done in one place.
 */
#include "editor/penumconst.h"

#include <algorithm>
#include <cstring>

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/enumslider.h"
#include "editor/linesbox.h"
#include "editor/listview.h"
#include "kinds/enumconst.h"
#include "model/context.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/textis.h"
#include "runtime/stream.h"
#include "toolkit/buttonset.h"
#include "toolkit/menuview.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(PEnumConst, nullptr, QEL_METHOD("autoTrigger", &PEnumConst::autoTrigger),
                 QEL_METHOD("editEntriesAllowed", &PEnumConst::editEntriesAllowed),
                 QEL_METHOD("editEnumValues", &PEnumConst::editEnumValues),
                 QEL_METHOD("formatModeChanged", &PEnumConst::formatModeChanged),
                 QEL_METHOD("setButtonsMode", &PEnumConst::setButtonsMode),
                 QEL_METHOD("setCyclicMode", &PEnumConst::setCyclicMode),
                 QEL_METHOD("setScrollListMode", &PEnumConst::setScrollListMode),
                 QEL_METHOD("setDropDownMode", &PEnumConst::setDropDownMode),
                 QEL_METHOD("setPopupMode", &PEnumConst::setPopupMode),
                 QEL_METHOD("setSliderMode", &PEnumConst::setSliderMode));

namespace {

// The presentations' words in a file, by format.
constexpr const char* formatWords[] = {"buttons", "cyclic", "scrollList", "dropDown", "list", "slider"};
// A format number is an index into the words above, running from 0 for buttons to 5 for slider.
// Saving and reading both use it so, and reordering the words would change what a saved word
// means.
constexpr int numFormats = sizeof formatWords / sizeof formatWords[0];

const char* const entriesMenu = R"menu(
("Edit Enum &Values..." [visibleWhen editEntriesAllowed] [desc "Edits list of enumerated values"] editEnumValues)
)menu";

}  // namespace

// A copy comes here with the original's widget, which stays the original's.
void PEnumConst::install() {
    // Cleared before valueField runs, which would otherwise detach and free the widget it finds
    // here.
    valueField_ = nullptr;
    doLayout(true);
    edgeTopBottomLeftRight(0, 0, 0, 0);
    valueField(newWidget(selectionFormat_));
}

View* PEnumConst::newWidget(int format) const {
    switch (format) {
        case cyclic: return EnumCycField::new_()->asCyclic();
        case scrollList: return ListView::new_()->modelIsEnum(true);
        case dropDown: return EnumField::new_()->asDropDown();
        case popUp: return EnumCycField::new_()->asPopUp();
        case slider: return EnumSlider::new_();
        // The buttons format lands here, as does a number that matches no case.
        default: return ButtonSet::new_();
    }
}

// Each widget tells its choice its own way; all of them reach autoTrigger.
PEnumConst* PEnumConst::valueField(View* w) {
    // The old widget is freed, so w must be a different one. It must also be of the class
    // newWidget makes for the current selectionFormat_, as the casts below are unchecked.
    if (valueField_) {
        valueField_->removeFromSuperView();
        valueField_->free();
    }
    valueField_ = w;
    const Selector message("autoTrigger");
    switch (selectionFormat_) {
        case cyclic:
        case popUp: static_cast<EnumCycField*>(w)->dependentMessage(this, message); break;
        case scrollList: {
            auto* list = static_cast<ListView*>(w);
            // The list reports through two separate actions, and both are wired to the same
            // message.
            list->changeAction(Block::new_()->receiverSelector(this, message));
            list->selectedAction(Block::new_()->receiverSelector(this, message));
            break;
        }
        case dropDown: static_cast<EnumField*>(w)->dependentMessage(this, message); break;
        case slider: static_cast<EnumSlider*>(w)->dependentMessage(this, message); break;
        default: static_cast<ButtonSet*>(w)->dependentMessage(this, message); break;
    }
    EnumConst* m = enumConst();
    w->model(m ? m->dataContainer() : nullptr);
    attachField(w);
    // Setting the present size again makes the view fit the new widget into it.
    extent(extent());
    // The old widget is gone, so the list of fields is made anew.
    createFieldList();
    return this;
}

PEnumConst* PEnumConst::selectionFormat(int format) {
    // The present format and numbers outside 0 to 5 are ignored, which keeps selectionFormat_ a
    // valid index into formatWords.
    if (format == selectionFormat_ || format < 0 || format >= numFormats) return this;
    selectionFormat_ = static_cast<std::int16_t>(format);
    valueField(newWidget(format));
    fitFrame();
    return this;
}

MenuView* PEnumConst::defaultMenu() {
    return MenuView::newOn(this, entriesMenu);
}

// Entries are fixed while the object is imported, locked, running or paused. The menu item uses
// this test for its visibility; editEnumValues does not repeat it.
bool PEnumConst::editEntriesAllowed() const {
    const EnumConst* m = enumConst();
    return m && !m->isImported() && !m->isLocked() && !m->isRunning() && !m->isPaused();
}

// The entries one per line; the texts accepted become the entries, and the context's
// window brings its panel's copies up to date.
PEnumConst* PEnumConst::editEnumValues() {
    EnumConst* m = enumConst();
    auto* value = m ? dynamic_cast<Enum*>(m->dataContainer()) : nullptr;
    if (!value) return this;
    std::vector<std::string> lines;
    for (int i = 0; i < value->numEnumPairs(); ++i) lines.emplace_back(value->enumStrAt(i));
    // The box is placed at this view's top right corner, worked out before it opens; the position
    // offered to the callback is ignored.
    const PackedPoint topRight = screenOrigin() + PackedPoint(static_cast<std::int16_t>(width()), 0);
    const auto edited = editLinesInBox("Edit Enum Values", lines, [&](PackedPoint) { return topRight; });
    // An empty result means the box was cancelled, and the entries stay untouched.
    if (!edited) return this;
    Owned<CString> texts(static_cast<CString*>(CString::new_()));
    // One dimension makes the string an array, so each line appended becomes an element of its
    // own.
    texts->numDims(1);
    for (const std::string& line : *edited) texts->appendStr(line.c_str());
    m->enumValues(texts.get());
    // Colours and font are given to the widget again after the entries change, and before fitFrame
    // so that the frame is fitted with the right font.
    valueField_->backgroundColorIndex(backgroundColorIndex(), 0, 0);
    valueField_->foregroundColorIndex(foregroundColorIndex());
    valueField_->font(font());
    fitFrame();
    m->setModified();
    auto* context = dynamic_cast<Context*>(m->context());
    // Without a context or a window carrying it there are no panel copies to update, and the
    // message is not sent.
    if (Object* window = context ? context->contextCarrier() : nullptr) msgSend(window, "syncUpCarbonCopies");
    return this;
}

// The widget's copy has no dependent and no actions: the copy wires its own.
Object* PEnumConst::copy() const {
    auto* twin = static_cast<PEnumConst*>(super::copy());
    // Calling valueField on the twin directs the new widget's messages to the twin instead of this
    // view. An original without a widget gives the twin a new one of the same format.
    twin->valueField(valueField_ ? static_cast<View*>(valueField_->copy()) : twin->newWidget(selectionFormat_));
    twin->refresh();
    return twin;
}

EnumConst* PEnumConst::enumConst() const { return dynamic_cast<EnumConst*>(device()); }

PEnumConst* PEnumConst::autoTrigger() {
    if (EnumConst* m = enumConst()) {
        // The modified mark is dealt with before the trigger, which may set other work going.
        m->setModifiedIfNotInitialized();
        m->autoTrigger();
    }
    return this;
}

DepObject* PEnumConst::watchedPart() { return enumConst() ? enumConst()->dataContainer() : nullptr; }

void PEnumConst::refresh() {
    EnumConst* m = enumConst();
    if (!valueField_ || !m) return;
    // The object may have a different value container by now. After rebinding, the size is applied
    // again so the widget is laid out for the new value.
    if (valueField_->model() != m->dataContainer()) {
        valueField_->model(m->dataContainer());
        extent(extent());
    }
    if (m->editingEnabled())
        valueField_->enableEditing();
    else
        valueField_->disableEditing();
    valueField_->repaint();
}

void PEnumConst::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    // The layout has to be written ahead of the format: getFrom builds the slider on reading
    // "format" and looks at the remembered layout at that moment.
    if (selectionFormat_ == slider) {
        auto* s = static_cast<EnumSlider*>(valueField_);
        writer->atPutNameValue(n, "layout", s->isVertical() ? "vertical" : "horizontal");
    }
    writer->atPutNameValue(n, "format", formatWords[selectionFormat_]);
}

void PEnumConst::getFrom(const char* keyword, Stream* reader) {
    if (textIs(keyword, "layout")) {
        // Only remembered here, since the slider does not exist yet. Any other layout word leaves
        // the slider as it is created.
        if (textIs(reader->nextArg(), "horizontal")) horizontalLayoutRead_ = true;
    } else if (textIs(keyword, "format")) {
        const char* word = reader->nextArg();
        int k = 0;
        while (k < numFormats && !textIs(formatWords[k], word)) ++k;
        // The search stops at the matching index, so "dropDown" gives 3; reaching 6 means no word
        // matched, and the error is raised.
        if (k == numFormats) raiseNamed(this, NamedError::unknownFormatWord);
        // Set before valueField, which picks its cast and wiring by this format.
        selectionFormat_ = static_cast<std::int16_t>(k);
        View* w = newWidget(k);
        if (k == slider && horizontalLayoutRead_) static_cast<EnumSlider*>(w)->makeHorizontal();
        valueField(w);
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
