/*
 * Shows four write settings of an IOBuffer as a card and writes them back on accept.
 * DataFormatCard drives it for a view: addTo makes the card, gives it the path and the end-of-line
 * flag, and only then calls configurePanel, which builds the fields from both. apply has the card
 * store its fields in the same path and then forgets it. The path pointer is shared with the
 * object, so accept changes the object's own settings.
 */
#include "editor/dataformatvg.h"

#include <string>

#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/propdlg.h"
#include "runtime/classrecord.h"
#include "textio/iobuffer.h"
#include "toolkit/rolodex.h"
#include "toolkit/titledvg.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(DataFormatVG, nullptr);

namespace {

// A null text is treated as an empty one. unquoted undoes the quoting when the card is accepted.
GenField* quotedField(const char* text, ViewGroup* into) {
    GenField* f = GenField::new_();
    f->fieldWidth(10);
    f->str(CString::convertToQStr(text ? text : ""));
    f->attachTo(into);
    return f;
}

// The choices carry the values 0 and 1, so accept gets the flag back by testing for non-zero.
EnumField* twoChoices(const char* off, const char* on, bool value, ViewGroup* into) {
    EnumField* f = EnumField::new_();
    f->addEnumStrValue(off, 0);
    f->addEnumStrValue(on, 1);
    f->enumValue(value ? 1 : 0);
    f->attachTo(into);
    return f;
}

std::string unquoted(GenField* f) { return CString::revertFromQStr(f->str() ? f->str() : ""); }


}  // namespace

Object* DataFormatVG::initialize() {
    super::initialize();
    makeVertical();
    stretchViewsToFill(false);
    spaceViewsEqually(false);
    showsEOL_ = true;
    return this;
}

DataFormatVG* DataFormatVG::formatPath(IOBuffer* path) {
    path_ = path;
    return this;
}

DataFormatVG* DataFormatVG::showEOL(bool flag) {
    showsEOL_ = flag;
    return this;
}

DataFormatVG* DataFormatVG::configurePanel() {
    // Without a path the card stays empty, and accept returns early on the same test.
    if (!path_) return this;
    TitledVG* separators = addTitledGroup("Separator Sequence", this);
    separators->canStretchX(true);
    ViewGroup* row = ViewGroup::horizontal();
    row->edge(false);
    row->attachTo(separators);
    ViewGroup* labels = ViewGroup::vertical();
    labels->edge(false)->leftJustify();
    labels->attachTo(row);
    ViewGroup* fields = ViewGroup::vertical();
    fields->edge(false);
    fields->attachTo(row);
    // Label and field are added under one condition, because the two columns line up only while
    // they hold the same number of rows. The flag must therefore be set before this call.
    if (showsEOL_) {
        addLabel("End Of Line (EOL):", labels);
        eolField_ = quotedField(path_->eolSequence(), fields);
    }
    addLabel("Array Separator:", labels);
    arraySepField_ = quotedField(path_->arraySep(), fields);
    ViewGroup* formats = ViewGroup::horizontal();
    formats->edge(false);
    formats->attachTo(this);
    multiField_ = twoChoices("Data Only", "(...) Syntax", path_->multiFieldSyntax(),
                             addTitledGroup("Multi-Field Format", formats));
    arrayFormat_ = twoChoices("Linear", "Block", path_->arrayFormat(), addTitledGroup("Array Format", formats));
    return this;
}

void DataFormatCard::addTo(PropDlg* dialog, bool wasClaimed, IOBuffer* path, bool eol) {
    // No card is made here, so a later apply answers false.
    if (wasClaimed || !path) return;
    tab_ = DataFormatVG::new_();
    tab_->formatPath(path)->showEOL(eol)->configurePanel();
    dialog->roloDex()->addTabVg(DataFormatVG::defaultTabName(), tab_);
}

bool DataFormatCard::apply() {
    if (!tab_) return false;
    tab_->accept();
    // The dialog owns the card, so the pointer is dropped once the settings are stored; a second
    // apply then does nothing.
    tab_ = nullptr;
    return true;
}

DataFormatVG* DataFormatVG::accept() {
    if (!path_) return this;
    // Both are tested because showEOL may change the flag after the panel was built without this
    // field.
    if (showsEOL_ && eolField_) path_->eolSequence(unquoted(eolField_).c_str());
    // The remaining fields are used untested: with a path set, configurePanel must have run before
    // accept.
    path_->multiFieldSyntax(multiField_->enumValue() != 0);
    path_->arraySep(unquoted(arraySepField_).c_str());
    path_->arrayFormat(arrayFormat_->enumValue() != 0);
    return this;
}

}  // namespace qel
