/*
 * Builds a page of three rows whose fields hold the settings of a number format, and moves those
 * settings between the fields and a Formatter. formatView loads a format through readFormat, the
 * user's changes arrive as messages that clamp digits or rebuild the rows, and accept writes the
 * fields back through setFormat. The fields are the working state: edited_ follows them only in
 * globalChanged and accept. configurePanel decides from the notation, the time stamp layout and
 * the flags which views sit in a row; the others stay alive but detached.
 */
#include "editor/numformatvg.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/stringview.h"
#include "values/enum.h"
#include "values/formatter.h"
#include "values/longint.h"

namespace qel {

// These selectors are the strings that initialize gives to the blocks and to dependentMessage, so
// a name changed here must change there too. "reLayout" leads to reLayoutPage, not to the
// inherited reLayout that it calls.
QEL_DEFINE_CLASS(NumFormatVG, nullptr, QEL_METHOD("reLayout", &NumFormatVG::reLayoutPage),
                 QEL_METHOD("precisionChanged", &NumFormatVG::precisionChanged),
                 QEL_METHOD("globalChanged", &NumFormatVG::globalChanged));

namespace {

// The text is for the list, and the code goes unchanged into the Formatter. List order and codes
// are independent: in bases, Octal comes second and stores 2, Binary comes last and stores 1.
struct Choice {
    const char* text;
    std::int16_t code;
};

// The choices of each setting, in the order the user sees them.
constexpr Choice bases[] = {{"Decimal", 0}, {"Octal", 2}, {"Hexadecimal", 3}, {"Binary", 1}};
constexpr Choice notations[] = {{"Fixed", Formatter::fixed},
                                {"Scientific", Formatter::scientific},
                                {"Engineering", Formatter::engineering},
                                {"Standard", Formatter::standard}};
// Kept apart from notations: configurePanel adds this choice to the list or deletes it, following
// timeStamps_.
constexpr Choice timeStampNotation = {"Time Stamp", Formatter::timeStamp};
constexpr Choice layouts[] = {{"Date:", Formatter::dateOnly},
                              {"Time:", Formatter::timeOnly},
                              {"Date & Time:", Formatter::dateTime},
                              {"Time & Date:", Formatter::timeDate},
                              {"Delta Time:", Formatter::deltaTime}};
constexpr Choice times[] = {{"HH:MM:SS", Formatter::hms}, {"HH:MM", Formatter::hm}};
// Shares the hms and hm codes with times but adds dhms, so delta times need a field of their own;
// timeInUse picks between the two.
constexpr Choice deltaTimes[] = {{"DY/HH:MM:SS", Formatter::dhms}, {"HH:MM:SS", Formatter::hms}, {"HH:MM", Formatter::hm}};
constexpr Choice hours[] = {{"24 HOUR", Formatter::h24}, {"12 HOUR", Formatter::h12}};
constexpr Choice dates[] = {{"DD/Month/YYYY", 3}, {"Weekday DD/Month/YYYY", 1}, {"Month DD, YYYY", 4}, {"Weekday Month DD, YYYY", 2}};

// Upper limits for precisionChanged; the lower one is 0. An entry of 25 significant digits becomes
// 18, and -3 becomes 0.
constexpr int maxSigDigits = 18;
constexpr int maxFracDigits = 310;

// N is deduced from the table, so a choice added there needs no count. The first choice is the
// value until readFormat sets another.
template <std::size_t N>
EnumField* enumField(const char* name, const Choice (&choices)[N]) {
    EnumField* f = EnumField::new_();
    f->name(name);
    for (const Choice& c : choices) f->addEnumStrValue(c.text, c.code);
    f->enumValue(choices[0].code);
    f->centerJustify();
    f->setDefaultExtent();
    return f;
}

// The field edits a LongInt of its own. Both digits functions cast the model back to LongInt
// unchecked, so the model type must not change here alone.
CXField* digitsField() {
    CXField* f = CXField::new_();
    f->privateModel(static_cast<LongInt*>(LongInt::new_())->longValue(0));
    f->centerJustify();
    f->borderWidth(2);
    f->setDefaultExtent();
    return f;
}

std::int32_t digits(CXField* f) { return static_cast<LongInt*>(f->model())->longValue(); }

// Writes into the model behind the field, so the repaint is needed to show the new number.
void digits(CXField* f, std::int32_t v) {
    static_cast<LongInt*>(f->model())->longValue(v);
    f->repaint();
}

// Brings a digit field into [0, high].
void clampDigits(CXField* f, int high) {
    // An entry already in range is left alone, without a write or a repaint.
    const std::int32_t v = digits(f);
    const std::int32_t clamped = std::clamp<std::int32_t>(v, 0, high);
    if (clamped != v) digits(f, clamped);
}

StringView* numformatLabel(const char* text) {
    StringView* s = StringView::new_();
    s->str(text);
    s->rightJustify();
    s->setDefaultExtent();
    return s;
}

ViewGroup* numformatvgRow() { return ViewGroup::horizontal()->edge(false)->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false); }

}  // namespace

Formatter* NumFormatVG::globalFormatter() { return GenField::defaultFormatter(); }

Object* NumFormatVG::initialize() {
    super::initialize();
    makeVertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    topRow_ = numformatvgRow();
    middleRow_ = numformatvgRow();
    bottomRow_ = numformatvgRow();
    for (ViewGroup* r : {topRow_, middleRow_, bottomRow_}) r->attachTo(this);
    for (ViewGroup*& c : columns_) {
        c = ViewGroup::vertical()->edge(false)->viewsSameSize(true);
        c->attachTo(middleRow_);
    }
    global_ = CheckBox::new_();
    global_->label("Global Format");
    global_->setDefaultExtent();
    // Ticking and clearing send the same message; globalChanged reads the new state from the box.
    global_->onAction(Block::new_()->receiverSelector(this, "globalChanged"));
    global_->offAction(Block::new_()->receiverSelector(this, "globalChanged"));
    intLabel_ = numformatLabel("Integer:");
    realLabel_ = numformatLabel("Real:");
    digitsLabel_ = numformatLabel("Significant Digits:");
    for (StringView*& s : fill_) s = numformatLabel("");
    base_ = enumField("Integer Base", bases);
    notation_ = enumField("Real Format", notations);
    notation_->addEnumStrValue(timeStampNotation.text, timeStampNotation.code);
    // The notation and the layout decide which views are shown, so a change of either rebuilds the
    // page.
    notation_->dependentMessage(this, "reLayout");
    sigDigits_ = digitsField();
    fracDigits_ = digitsField();
    for (CXField* f : {sigDigits_, fracDigits_}) f->dependentMessage(this, "precisionChanged");
    layout_ = enumField("Time Stamp", layouts);
    layout_->dependentMessage(this, "reLayout");
    date_ = enumField("Date Format", dates);
    time_ = enumField("Time Format", times);
    deltaTime_ = enumField("Time Format", deltaTimes);
    hour_ = enumField("Time Base", hours);
    // Comes last because readFormat writes to fields made above. It gives them the shared settings
    // even before formatView is called.
    readFormat(globalFormatter());
    return this;
}

Object* NumFormatVG::copy() const { raiseNamed(this, NamedError::copyOfGroupNotNeeded); }

// Lists the views that move in and out of the rows, not the rows and columns, which stay attached.
// free, the colours and the font walk this list, so a new field must be added here or it would
// miss them while detached.
std::vector<View*> NumFormatVG::ownedViews() const {
    return {global_, intLabel_, realLabel_, digitsLabel_, fill_[0], fill_[1], base_, notation_,
            sigDigits_, fracDigits_, layout_, date_, time_, deltaTime_, hour_};
}

// The views not in a row now are the page's to free.
Object* NumFormatVG::free() {
    GenField::freeFormatter(edited_);
    edited_ = nullptr;
    delete client_;
    client_ = nullptr;
    for (View* v : ownedViews())
        if (v && !v->superView()) v->free();
    return super::free();
}

View3d* NumFormatVG::backgroundColorIndex(ColorIndex c) {
    super::backgroundColorIndex(c);
    for (View* v : ownedViews())
        if (v) v->backgroundColorIndex(c, c, c);
    return this;
}

View* NumFormatVG::foregroundColorIndex(ColorIndex c) {
    super::foregroundColorIndex(c);
    for (View* v : ownedViews())
        if (v) v->foregroundColorIndex(c);
    return this;
}

View* NumFormatVG::font(FontIndex f) {
    super::font(f);
    for (View* v : ownedViews())
        if (v) v->font(f);
    return this;
}

NumFormatVG* NumFormatVG::formatView(FormatClient* client) {
    GenField::freeFormatter(edited_);
    edited_ = nullptr;
    // The same client may be passed again to reload its format; deleting it then would leave
    // client_ dangling.
    if (client != client_) delete client_;
    client_ = client;
    globalOnly_ = !client;
    // An own format that is the shared one counts as none, so the page opens with the box ticked.
    if (client && client->ownFormat() && client->ownFormat() != globalFormatter())
        edited_ = static_cast<Formatter*>(client->ownFormat()->copy());
    readFormat(edited_ ? edited_ : globalFormatter());
    // Must precede configurePanel, which reads the box to lock or unlock the fields.
    global_->setState(!edited_);
    return configurePanel();
}

// Ends in one of three ways: without a client the shared format is changed in place; with the box
// ticked the copy is dropped and the client gets nil; otherwise the fields are written into the
// copy and the client receives it.
NumFormatVG* NumFormatVG::accept() {
    if (globalOnly_) {
        setFormat(globalFormatter());
    } else if (global_->isActive() || !edited_) {
        GenField::freeFormatter(edited_);
        edited_ = nullptr;
        if (client_) client_->ownFormat(nullptr);
    } else {
        setFormat(edited_);
        if (client_) client_->ownFormat(edited_);
        // The client owns the format now. A pointer kept here would let free() release it a second
        // time.
        edited_ = nullptr;
    }
    return this;
}

std::int16_t NumFormatVG::notation() const { return static_cast<std::int16_t>(notation_->enumValue()); }

bool NumFormatVG::deltaShown() const {
    return notation() == Formatter::timeStamp && layout_->enumValue() == Formatter::deltaTime;
}

// Two fields stand for the single timeFormat setting of a Formatter; this answers the one that
// counts at present.
EnumField* NumFormatVG::timeInUse() const { return deltaShown() ? deltaTime_ : time_; }

NumFormatVG* NumFormatVG::readFormat(Formatter* f) {
    base_->enumValue(f->intBase());
    notation_->enumValue(f->realNotation());
    digits(sigDigits_, f->realSigDigits());
    digits(fracDigits_, f->realRadixSpec());
    layout_->enumValue(f->tsFormat());
    date_->enumValue(f->dateFormat());
    // timeInUse() looks at notation_ and layout_, so both must be set before this line. For a
    // delta time the code goes to deltaTime_, and time_ keeps what it had.
    timeInUse()->enumValue(f->timeFormat());
    hour_->enumValue(f->hourFormat());
    return this;
}

// Writes hidden settings as well, so both digit counts survive a switch of notation. Counts
// clamped to at most 310 fit the 16 bits.
NumFormatVG* NumFormatVG::setFormat(Formatter* f) {
    auto s16 = [](std::int32_t v) { return static_cast<std::int16_t>(v); };
    f->intBase(s16(base_->enumValue()));
    f->realNotation(notation());
    f->realSigDigits(s16(digits(sigDigits_)));
    f->realRadixSpec(s16(digits(fracDigits_)));
    f->tsFormat(s16(layout_->enumValue()));
    f->dateFormat(s16(date_->enumValue()));
    f->timeFormat(s16(timeInUse()->enumValue()));
    f->hourFormat(s16(hour_->enumValue()));
    return this;
}

NumFormatVG* NumFormatVG::globalChanged() {
    if (global_->isActive()) {
        // Saves the user's values before the shared ones overwrite the fields, so clearing the box
        // again brings them back.
        if (edited_) setFormat(edited_);
        readFormat(globalFormatter());
    } else if (edited_) {
        readFormat(edited_);
    } else {
        // Cleared with no own format yet: the new one takes the values now in the fields, so the
        // user starts from what was on show.
        edited_ = Formatter::new_();
        setFormat(edited_);
    }
    return reLayoutPage();
}

NumFormatVG* NumFormatVG::configurePanel() {
    // middleRow_ is not in this list, since emptying it would detach the columns themselves.
    for (ViewGroup* g : {topRow_, bottomRow_, columns_[0], columns_[1], columns_[2], columns_[3]})
        g->removeAllSubViews();
    if (!globalOnly_) global_->attachTo(topRow_);
    if (!globalOnly_ && global_->isActive())
        disableFieldEditing();
    else
        enableFieldEditing();
    if (showInt_) {
        intLabel_->attachTo(columns_[0]);
        base_->attachTo(columns_[1]);
        // Two empty labels fill the integer line of the right-hand columns, so that the digits or
        // layout field lands on the real line, beside the notation.
        fill_[0]->attachTo(columns_[2]);
        fill_[1]->attachTo(columns_[3]);
    }
    if (showReal_) {
        Enum* e = notation_->enumModel();
        if (timeStamps_ && !e->containsEnumOrdinal(timeStampNotation.code))
            e->addEnumStrValue(timeStampNotation.text, timeStampNotation.code);
        if (!timeStamps_ && e->containsEnumOrdinal(timeStampNotation.code)) {
            // The selection must leave the choice before its entry is deleted, so the field falls
            // back to Standard.
            if (notation() == timeStampNotation.code) notation_->enumValue(Formatter::standard);
            e->deleteEnumOrdinal(timeStampNotation.code);
        }
        realLabel_->attachTo(columns_[0]);
        notation_->attachTo(columns_[1]);
        const std::int16_t n = notation();
        // Relies on the digit notations having codes from fixed to standard, with timeStamp
        // outside that range.
        if (n >= Formatter::fixed && n <= Formatter::standard) {
            const bool standard = n == Formatter::standard;
            digitsLabel_->str(standard ? "Significant Digits:" : "Fractional Digits:");
            digitsLabel_->setDefaultExtent();
            digitsLabel_->attachTo(columns_[2]);
            (standard ? sigDigits_ : fracDigits_)->attachTo(columns_[3]);
        } else if (n == Formatter::timeStamp) {
            layout_->attachTo(columns_[2]);
            // The order of this list is the order on screen: "Time & Date:" gives time, hour base,
            // date. A delta time has neither a date nor an hour base.
            std::vector<View*> detail;
            switch (layout_->enumValue()) {
            case Formatter::dateTime: detail = {date_, time_, hour_}; break;
            case Formatter::timeDate: detail = {time_, hour_, date_}; break;
            case Formatter::dateOnly: detail = {date_}; break;
            case Formatter::timeOnly: detail = {time_, hour_}; break;
            case Formatter::deltaTime: detail = {deltaTime_}; break;
            default: break;
            }
            for (View* v : detail) v->attachTo(bottomRow_);
        }
    }
    // The fields' widths follow the font the page has now, with room beside the longest
    // choice so that centred text is not cut at the border.
    constexpr int choiceRoom = 8;
    // A label width of 90 gives a default width of 98, which setDefaultExtent then applies.
    for (EnumField* f : {base_, notation_, layout_, date_, time_, deltaTime_, hour_}) {
        f->defaultWidth(f->labelWidth() + choiceRoom);
        f->setDefaultExtent();
    }
    superViewNotifyCode(this, notifyFieldsChanged);
    return this;
}

NumFormatVG* NumFormatVG::reLayoutPage() {
    configurePanel();
    // Without a superview only the rows are rebuilt. Otherwise the page is erased while it still
    // has its old extent, then sized, laid out and shown.
    if (superView()) {
        erase();
        setDefaultExtent();
        reLayout();
        show();
    }
    return this;
}

NumFormatVG* NumFormatVG::precisionChanged() {
    clampDigits(sigDigits_, maxSigDigits);
    clampDigits(fracDigits_, maxFracDigits);
    return this;
}

NumFormatVG* NumFormatVG::enableFieldEditing() {
    if (alternateBases_)
        base_->enableEditing();
    else
        base_->disableEditing();
    // Covers just the time field in use. A change of layout passes through reLayoutPage and
    // configurePanel, so the other one gets its turn when it appears.
    for (View* v : std::initializer_list<View*>{notation_, fracDigits_, sigDigits_, layout_, date_, timeInUse(), hour_})
        v->enableEditing();
    return this;
}

NumFormatVG* NumFormatVG::disableFieldEditing() {
    for (View* v : std::initializer_list<View*>{base_, notation_, fracDigits_, sigDigits_, layout_, date_, timeInUse(), hour_})
        v->disableEditing();
    return this;
}

PackedPoint NumFormatVG::defaultExtent() {
    // Adds a quarter to the width for time stamps, whose bottom row holds up to three fields, and
    // otherwise to the height: 400 by 200 becomes 500 by 200, or 400 by 250.
    const PackedPoint e = super::defaultExtent();
    if (notation() == Formatter::timeStamp) return {e.x() + e.x() / 4, e.y()};
    return {e.x(), e.y() + e.y() / 4};
}

}  // namespace qel
