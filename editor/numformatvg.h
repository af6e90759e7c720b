#pragma once

// The "Number" page of the properties dialogs: the number format with which an object
// shows integers, reals and time stamps. With "Global Format" ticked the object uses the
// shared format; cleared, it gets a format of its own, edited on a copy that becomes the
// object's only when the dialog is accepted. Without a client the page edits the shared
// format itself (the preferences) and shows no check box.

#include <cstdint>
#include <vector>

#include "toolkit/titledvg.h"

namespace qel {

class CheckBox;
class CXField;
class EnumField;
class Formatter;
class StringView;

// What the page edits: an object's own number format, or none while it uses the shared one.
class FormatClient {
public:
    virtual ~FormatClient() = default;
    virtual Formatter* ownFormat() = 0;
    // Takes f over as the own format; nil goes back to the shared one.
    virtual void ownFormat(Formatter* f) = 0;
};

class NumFormatVG : public TitledVG {
    QEL_CLASS(NumFormatVG, TitledVG)
public:
    static Formatter* globalFormatter();
    static const char* defaultTabName() { return "Number"; }

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // Starts editing the client's format (nil: the shared format itself); the page
    // keeps the client until it is freed or given another.
    NumFormatVG* formatView(FormatClient* client);
    // Stores the result into the client (OK).
    NumFormatVG* accept();
    NumFormatVG* readFormat(Formatter* f);
    NumFormatVG* setFormat(Formatter* f);

    NumFormatVG* showInt(bool flag) { return showInt_ = flag, this; }
    NumFormatVG* showReal(bool flag) { return showReal_ = flag, this; }
    NumFormatVG* allowTimeStamp(bool flag) { return timeStamps_ = flag, this; }
    NumFormatVG* allowAlternateBases(bool flag) { return alternateBases_ = flag, this; }
    // Rebuilds the rows from the current settings.
    NumFormatVG* configurePanel();
    NumFormatVG* reLayoutPage();
    // Brings the digit counts back into their ranges.
    NumFormatVG* precisionChanged();
    NumFormatVG* enableFieldEditing();
    NumFormatVG* disableFieldEditing();
    // The check box switched by the user.
    NumFormatVG* globalChanged();
    PackedPoint defaultExtent() override;
    // Every label and field takes them, in a row now or not.
    using TitledVG::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    using TitledVG::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override;
    using TitledVG::font;
    View* font(FontIndex f) override;

    CheckBox* globalBox() const { return global_; }
    EnumField* baseField() const { return base_; }
    EnumField* notationField() const { return notation_; }
    CXField* sigDigitsField() const { return sigDigits_; }
    CXField* fracDigitsField() const { return fracDigits_; }
    StringView* digitsLabel() const { return digitsLabel_; }
    EnumField* layoutField() const { return layout_; }
    EnumField* dateField() const { return date_; }
    EnumField* timeField() const { return time_; }
    EnumField* deltaTimeField() const { return deltaTime_; }
    EnumField* hourField() const { return hour_; }
    // The views the rows hold now, top to bottom and left to right.
    ViewGroup* bottomRow() const { return bottomRow_; }
    ViewGroup* columnAt(int i) const { return columns_[i]; }

private:
    std::vector<View*> ownedViews() const;
    std::int16_t notation() const;
    bool deltaShown() const;
    EnumField* timeInUse() const;

    FormatClient* client_ = nullptr;
    Formatter* edited_ = nullptr;
    bool globalOnly_ = false;
    bool showInt_ = true;
    bool showReal_ = true;
    bool timeStamps_ = true;
    bool alternateBases_ = true;
    ViewGroup* topRow_ = nullptr;
    ViewGroup* middleRow_ = nullptr;
    ViewGroup* bottomRow_ = nullptr;
    ViewGroup* columns_[4] = {};
    CheckBox* global_ = nullptr;
    StringView* intLabel_ = nullptr;
    StringView* realLabel_ = nullptr;
    StringView* digitsLabel_ = nullptr;
    StringView* fill_[2] = {};
    EnumField* base_ = nullptr;
    EnumField* notation_ = nullptr;
    CXField* sigDigits_ = nullptr;
    CXField* fracDigits_ = nullptr;
    EnumField* layout_ = nullptr;
    EnumField* date_ = nullptr;
    EnumField* time_ = nullptr;
    EnumField* deltaTime_ = nullptr;
    EnumField* hour_ = nullptr;
};

}  // namespace qel
