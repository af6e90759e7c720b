/*
 * Shows a font as the label of a button and lets the user replace it through a FontDlg. Pressing
 * the button runs myEditSession, which passes the default and current fonts to the dialog and, if
 * a different font is accepted, relabels the field and messages the dependent. Setting a font
 * through fontValue changes the label without sending that message. The default should be set
 * before fontValue, since the label is worded at that moment.
 */
#include "editor/fontfield.h"

#include <algorithm>

#include "editor/fontdlg.h"
#include "editor/fonttypes.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/fonttable.h"

namespace qel {

QEL_DEFINE_CLASS(FontField, nullptr, QEL_METHOD("myEditSession", &FontField::myEditSession));

namespace {

constexpr int widestLabel = 450;

// Room for the longest type name with the widest size and style.
const std::string& sizingText() {
    static std::string text;
    // Built on the first call and kept for all font fields.
    if (text.empty()) {
        std::string longest;
        for (const FontTypeEntry& t : fontTypesOffered())
            if (t.name.size() > longest.size()) longest = t.name;
        text = longest + ", 999, Bold, Italic  ";
    }
    return text;
}

Fonts* fontfieldEntry(FontIndex f) { return currentDispDriver->fontTable()->fontAt(f); }

}  // namespace

Object* FontField::initialize() {
    super::initialize();
    action(Block::new_()->receiverSelector(this, "myEditSession"));
    return this;
}

Object* FontField::copy() const { raiseNamed(this, NamedError::copyNotYetImplemented); }

Object* FontField::free() {
    defaultName_ = static_cast<char*>(sc_free(defaultName_));
    return super::free();
}

int FontField::labelWidth() {
    DispDriver* d = currentDispDriver;
    // The cap applies to the text alone; the margin comes on top. A text 500 wide in a font of
    // height 80 gives 450 + 2 + 3 = 455.
    const int text = std::min(widestLabel, d->widthOfStringInFont(sizingText().c_str(), font()));
    return text + d->heightOf(font()) / 40 + 3;
}

FontField* FontField::defaultFontPropertyName(const char* name) {
    default_ = currentDispDriver->allocFontByPropertyName(name);
    // The field holds its own reference to the name, released in free and removeDefaultValue.
    defaultName_ = sc_strassign(defaultName_, name);
    return this;
}

FontField* FontField::defaultFontIndex(FontIndex f) {
    default_ = f;
    defaultName_ = sc_strassign(defaultName_, currentDispDriver->nameOfFont(f));
    return this;
}

FontField* FontField::removeDefaultValue() {
    default_ = -1;
    defaultName_ = static_cast<char*>(sc_free(defaultName_));
    return this;
}

FontField* FontField::fontValue(FontIndex f) {
    current_ = f;
    const Fonts* e = fontfieldEntry(f);
    // A default that is a property is described by the font it refers to. A property that is not
    // the default is shown under its own name.
    if (f == default_ && e->isProperty() && e->baseFont() >= 0) e = fontfieldEntry(e->baseFont());
    const std::string text = fontDescription(e->name(), e->pointSize(), e->bold(), e->italic());
    label((f == default_ ? "Default (" + text + ")" : text).c_str());
    return this;
}

void FontField::myEditSession() {
    Owned<FontDlg> dialog(FontDlg::new_());
    dialog->defaultFontFontValue(default_, current_);
    dialog->setDefaultExtent();
    dialog->outsideOrigin({outsideLeft() + outsideWidth() / 2, outsideTop() + outsideHeight()});
    // Cancelling, or accepting the font already shown, leaves the field untouched and sends
    // nothing; Owned disposes of the dialog on either way out.
    if (!dialog->edit() || dialog->selectedFont() == current_) return;
    fontValue(dialog->selectedFont());
    // Sent after fontValue, because the message carries current_.
    sendDependentMessage();
}

FontField* FontField::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    message_ = message;
    return this;
}

void FontField::sendDependentMessage() {
    if (dependent_) msgSend(dependent_, message_, Word(current_));
}

}  // namespace qel
