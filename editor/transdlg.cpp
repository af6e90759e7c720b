/*
 * Edits one I/O transaction by way of record_, which stands between the transaction list and the
 * fields. prepare loads the record from the list and push shows it; pull and putDimSizeToModel
 * read the fields back, and transEditAt stores the record when the edit gives an answer. The
 * fields are built once and used again for later transactions. Those without a super-view belong
 * to no visible line and are freed by the dialog itself.
 */
#include "editor/transdlg.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "expr/exprnode.h"
#include "expr/keywordtable.h"
#include "expr/symbolicexpr.h"
#include "kinds/miostream.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "textio/iotrans.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"
#include "toolkit/dispdriver.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(TransDlg, nullptr, QEL_METHOD("accept", &TransDlg::accept),
                 QEL_METHOD("disableTrans", &TransDlg::disableTrans));

namespace {

// Texts that re-run the layout: all but the quoted texts, whose changes move nothing.
bool transdlgFollows(TransDlg::TextSlot s) {
    return s != TransDlg::LearnCommandText && s != TransDlg::TokenCharsText && s != TransDlg::PrefixText;
}

template <class Field>
Field* transdlgFilled(Field* f, TransChoiceId id) {
    const TransChoiceList& list = transChoiceList(id);
    f->name(list.name);
    for (const TransChoiceEntry& e : list.entries) f->addEnumStrValue(e.label, e.code);
    return f;
}

std::string upper(const char* text) {
    std::string u = text;
    // toupper is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

}  // namespace

Object* TransDlg::initialize() {
    super::initialize();
    // A repeated initialize must not build a second set of fields and buttons.
    if (built_) return this;
    build();
    built_ = true;
    return this;
}

void TransDlg::build() {
    title("I/O Transaction");
    removeAllButtons();
    addOKButton();
    // The button reaches disableTrans by name, so the class definition above must keep that entry.
    addButtonMessage("NOP", Selector("disableTrans"));
    addCancelButton();
    // Choices are stored by their id and texts by their slot, so the enum values serve as indexes
    // everywhere else.
    for (int id = 0; id < numTransChoices; ++id) choices_[std::size_t(id)] = makeChoice(TransChoiceId(id));
    for (int s = 0; s < numTextSlots; ++s) texts_[std::size_t(s)] = makeText(transdlgFollows(TextSlot(s)));
    for (int i = 0; i < maxDimensions; ++i) {
        sizes_[std::size_t(i)] = makeText(true);
        // makeLabel also enters each comma in labels_, which is the list that owns it.
        commas_[std::size_t(i)] = makeLabel(",", true);
    }
    // These fields start without entries; showName fills them for each transaction.
    for (EnumField*& f : names_) {
        f = EnumField::new_();
        f->name("Names");
        initEditFieldDependent(f, true);
    }
    targetField()->name("Instruments");
    // label finds these by their exact text, so a changed text must be changed in its callers too.
    for (const char* t : {"ITEM:", "OF:", "NUM COORD FIELDS:", "NUM FRACT DIGITS:", "ACCESS MODE:", "COMPARE VALUE:",
                          "NUM CHARS:", "COMMAND PREFIX:"})
        makeLabel(t, false);
    for (const char* t : {"(", ")", "*"}) makeLabel(t, true);
}

View* TransDlg::makeChoice(TransChoiceId id) {
    const TransChoiceList& list = transChoiceList(id);
    // The cast gives both arms of the conditional a common type, as they make fields of different
    // classes.
    View* f = list.shown == TransChoiceShown::Cycle ? static_cast<View*>(transdlgFilled(EnumCycField::new_(), id))
                                                    : transdlgFilled(EnumField::new_(), id);
    initEditFieldDependent(f, list.change == TransChoiceChange::Follows);
    return f;
}

Enum* TransDlg::choiceModel(TransChoiceId id) const { return static_cast<Enum*>(choiceField(id)->model()); }

GenField* TransDlg::makeText(bool follow) {
    GenField* f = GenField::new_();
    f->fieldWidth(6);
    initEditFieldDependent(f, follow);
    return f;
}

// A narrow label has no border and a width of one character; the others are as wide as their text,
// so "OF:" gets 3.
GenField* TransDlg::makeLabel(const char* t, bool narrow) {
    GenField* f = GenField::new_();
    f->str(t);
    f->disableEditing();
    if (narrow) {
        f->borderWidth(0);
        f->fieldWidth(1);
    } else {
        f->fieldWidth(int(std::string(t).size()));
    }
    labels_.push_back(f);
    return f;
}

GenField* TransDlg::label(const char* t) const {
    // The null test comes first because a std::string cannot be made from a null pointer. Of
    // several equal labels, such as the commas, the first made is answered.
    for (GenField* f : labels_)
        if (f->str() && std::string(f->str()) == t) return f;
    return nullptr;
}

Object* TransDlg::free() {
    clearLines();
    // Here and below, a field that still has a super-view is left to it; freeing it here as well
    // would free it twice.
    for (View* f : choices_)
        if (f && !f->superView()) f->free();
    for (GenField* f : texts_)
        if (f && !f->superView()) f->free();
    // The commas are labels, freed with them.
    for (GenField* f : sizes_)
        if (f && !f->superView()) f->free();
    for (EnumField* f : names_)
        if (f && !f->superView()) f->free();
    for (GenField* f : labels_)
        if (!f->superView()) f->free();
    labels_.clear();
    return super::free();
}

// ---- The record and the fields

void TransDlg::offer(TransChoiceId id, TransListId listId, std::int16_t code) {
    // The entries are replaced by those the transaction allows. If the code is not among them the
    // first entry is shown, and that is what pull then reads.
    const TransPreparedList& list = transList(listId);
    Enum* e = choiceModel(id);
    e->freeEnumPairs();
    e->name(list.name);
    for (const TransChoiceEntry& entry : list.entries) e->addEnumStrValue(entry.label, entry.code);
    if (e->containsEnumOrdinal(code)) e->enumValue(code);
    else if (e->numEnumPairs() > 0) e->enumValue(e->enumOrdinalAt(0));
}

void TransDlg::setChoice(TransChoiceId id, std::int16_t code) {
    Enum* e = choiceModel(id);
    // A code without an entry leaves the field at the value it had, unlike offer, which falls back
    // to the first entry.
    if (e->containsEnumOrdinal(code)) e->enumValue(code);
}

std::int16_t TransDlg::choice(TransChoiceId id) const {
    return std::int16_t(choiceModel(id)->enumValue());
}

std::string TransDlg::text(TextSlot s) const {
    const char* t = textField(s)->str();
    return t ? t : "";
}

void TransDlg::setText(TextSlot s, const std::string& t) { textField(s)->str(t.c_str()); }

// Swaps the entries of one choice for those of another list, keeping the chosen code where the new
// list has it and trying 0 otherwise.
void TransDlg::useEntries(TransChoiceId into, TransChoiceId from) {
    Enum* e = choiceModel(into);
    const auto& entries = transChoiceList(from).entries;
    // The lists are told apart by their length and first label only, so two lists used for the
    // same field must differ in one of these. A match returns early and leaves the user's choice
    // untouched.
    if (e->numEnumPairs() == std::int16_t(entries.size()) && std::string(e->enumStrAt(0)) == entries[0].label) return;
    // The value is read before the entries are freed, as it decides what is chosen afterwards.
    const std::int32_t shown = e->enumValue();
    e->freeEnumPairs();
    for (const TransChoiceEntry& entry : transChoiceList(from).entries) e->addEnumStrValue(entry.label, entry.code);
    e->enumValue(e->containsEnumOrdinal(shown) ? shown : 0);
}

namespace {

void showName(EnumField* f, const TransNameChoice& names) {
    Enum* e = f->enumModel();
    e->freeEnumPairs();
    // A name's code is its position among the names offered, so it means nothing outside this
    // transaction; pull therefore reads the shown name and not the code.
    for (std::size_t i = 0; i < names.offered.size(); ++i) e->addEnumStrValue(names.offered[i].c_str(), std::int32_t(i));
    if (e->offsetOfEnumStr(names.name.c_str()) >= 0) e->strValue(names.name.c_str());
}

std::string shownName(EnumField* f) { return f->str() ? f->str() : ""; }

// An instrument's list lacks QUOTED STRING FORMAT; a transaction that reads one keeps
// it offered, so opening and closing the dialog changes nothing.
TransListId readTextFormats(const TransBuffer& b) {
    return b.readTextEncoding == ENCODING_QSTR ? TransListId::QuotedReadFormats : b.readTextFormats;
}

}  // namespace

void TransDlg::push() {
    const TransBuffer& b = record_;
    // These choices carry their own list of entries along with the code. The first pair is spelled
    // out to give the braced list its element type, to which the others convert.
    for (auto [id, choice] : {std::pair{ChoiceAction, &b.mode}, {ChoiceWait, &b.waitKind},
                              {ChoiceWriteEncoding, &b.writeFormat}, {ChoiceReadEncoding, &b.readFormat},
                              {ChoiceStatus, &b.ioStatus}, {ChoiceControl, &b.ioControl}, {ChoiceCommand, &b.command}})
        offer(id, choice->list, choice->code);
    setChoice(ChoiceSpollTest, b.spollCondition);
    setChoice(ChoiceMaskTest, b.waitCondition);
    setChoice(ChoiceWriteTextFormat, b.writeTextEncoding);
    offer(ChoiceReadTextFormat, readTextFormats(b), b.readTextEncoding);
    setChoice(ChoiceNotation, b.notation);
    setChoice(ChoiceWriteBinary, b.writeBinaryEncoding);
    setChoice(ChoiceReadBinary, b.readBinaryEncoding);
    setChoice(ChoiceWriteBlock, b.writeBinBlockEncoding);
    setChoice(ChoiceReadBlock, b.readBinBlockEncoding);
    setChoice(ChoiceIncrement, b.increment);
    setChoice(ChoiceJustify, b.justify);
    setChoice(ChoiceToken, b.tokenMode);
    setChoice(ChoicePrefix, b.prefixMode);
    setChoice(ChoiceSign, b.sign);
    setChoice(ChoicePhase, b.angleUnits);
    setChoice(ChoiceReadStamp, b.readTimeStamp);
    setChoice(ChoiceWriteStamp, b.writeTimeStamp);
    setChoice(ChoiceDateFormat, b.dateFormat);
    setChoice(ChoiceTimeFormat, b.timeFormat);
    setChoice(ChoiceTimeBase, b.hourFormat);
    setChoice(ChoiceEol, b.eolFlag);
    setChoice(ChoiceBlockEol, b.endFlag);
    setChoice(ChoiceLearnPrefix, b.stateCommandFlag);
    // arrayModes_ is settled by prepare, which must do so before it calls push.
    offer(ChoiceArrayMode, arrayModes_, b.readToEnd);
    // The flags themselves serve as codes, 0 for false and 1 for true, and pull turns them back by
    // comparing with 0.
    choiceModel(ChoiceDigits)->enumValue(b.digitsFlag);
    choiceModel(ChoiceWidth)->enumValue(b.widthFlag);
    setText(IntervalText, b.interval);
    setText(MaskText, b.mask);
    setText(CompareText, b.equal);
    setText(ItemText, b.item);
    setText(CommandText, b.cmnd);
    setText(LearnCommandText, b.stateCommand);
    setText(DigitsText, b.digits);
    setText(WidthText, b.width);
    setText(NumCharsText, b.charCount);
    setText(TokenCharsText, b.tokenChars);
    setText(PrefixText, b.prefix);
    setText(CoordFieldsText, b.coordFields);
    setText(CaseText, b.caseList);
    setText(MainText, b.main);
    showName(readRegField(), b.readReg);
    showName(writeRegField(), b.writeReg);
    showName(readMemField(), b.readMem);
    showName(writeMemField(), b.writeMem);
    showName(targetField(), b.target);
    setChoice(ChoiceAddressing, b.addressType);
    setText(AddressText, b.address);
}

// The mirror of push: a field added to one needs its line in the other. Fields are read whether or
// not they stand on a line, so a hidden one gives back what it holds. Only the codes of the
// choices with their own lists are replaced, not the lists. Dimension sizes are left to
// putDimSizeToModel.
void TransDlg::pull() {
    TransBuffer& b = record_;
    b.mode.code = choice(ChoiceAction);
    b.waitKind.code = choice(ChoiceWait);
    b.writeFormat.code = choice(ChoiceWriteEncoding);
    b.readFormat.code = choice(ChoiceReadEncoding);
    b.ioStatus.code = choice(ChoiceStatus);
    b.ioControl.code = choice(ChoiceControl);
    b.command.code = choice(ChoiceCommand);
    b.spollCondition = choice(ChoiceSpollTest);
    b.waitCondition = choice(ChoiceMaskTest);
    b.writeTextEncoding = choice(ChoiceWriteTextFormat);
    b.readTextEncoding = choice(ChoiceReadTextFormat);
    b.notation = choice(ChoiceNotation);
    b.writeBinaryEncoding = choice(ChoiceWriteBinary);
    b.readBinaryEncoding = choice(ChoiceReadBinary);
    b.writeBinBlockEncoding = choice(ChoiceWriteBlock);
    b.readBinBlockEncoding = choice(ChoiceReadBlock);
    b.increment = choice(ChoiceIncrement);
    b.justify = choice(ChoiceJustify);
    b.tokenMode = choice(ChoiceToken);
    b.prefixMode = choice(ChoicePrefix);
    b.sign = choice(ChoiceSign);
    b.angleUnits = choice(ChoicePhase);
    b.readTimeStamp = choice(ChoiceReadStamp);
    b.writeTimeStamp = choice(ChoiceWriteStamp);
    b.dateFormat = choice(ChoiceDateFormat);
    b.timeFormat = choice(ChoiceTimeFormat);
    b.hourFormat = choice(ChoiceTimeBase);
    b.eolFlag = choice(ChoiceEol) != 0;
    b.endFlag = choice(ChoiceBlockEol) != 0;
    b.stateCommandFlag = choice(ChoiceLearnPrefix) != 0;
    b.readToEnd = choice(ChoiceArrayMode) != 0;
    b.digitsFlag = choice(ChoiceDigits) != 0;
    b.widthFlag = choice(ChoiceWidth) != 0;
    b.interval = text(IntervalText);
    b.mask = text(MaskText);
    b.equal = text(CompareText);
    b.item = text(ItemText);
    b.cmnd = text(CommandText);
    b.stateCommand = text(LearnCommandText);
    b.digits = text(DigitsText);
    b.width = text(WidthText);
    b.charCount = text(NumCharsText);
    b.tokenChars = text(TokenCharsText);
    b.prefix = text(PrefixText);
    b.coordFields = text(CoordFieldsText);
    b.caseList = text(CaseText);
    b.main = text(MainText);
    b.readReg.show(shownName(readRegField()));
    b.writeReg.show(shownName(writeRegField()));
    b.readMem.show(shownName(readMemField()));
    b.writeMem.show(shownName(writeMemField()));
    b.target.show(shownName(targetField()));
    b.addressType = choice(ChoiceAddressing);
    b.address = text(AddressText);
}

// ---- Dimensions

void TransDlg::getDimSizeFromModel() {
    const TransBuffer& b = record_;
    std::vector<std::string> given;
    // An empty text means no sizes at all; without this test the final push_back would make one
    // empty size of it.
    if (!b.array.empty()) {
        std::string part;
        int depth = 0;
        for (char c : b.array) {
            // Only commas outside brackets separate sizes: "A[1,2],5" gives "A[1,2]" and "5".
            if (c == ',' && depth == 0) {
                given.push_back(part);
                part.clear();
                continue;
            }
            depth += c == '(' || c == '[' ? 1 : c == ')' || c == ']' ? -1 : 0;
            part += c;
        }
        // The last size has no comma after it and is added here.
        given.push_back(part);
    }
    // More sizes than the dialog has fields cannot be shown: the first ten stand.
    if (given.size() > std::size_t(maxDimensions - (b.readToEnd ? 1 : 0)))
        given.resize(std::size_t(maxDimensions - (b.readToEnd ? 1 : 0)));
    // Reading to the end counts as one more dimension that has no size of its own: "5,3" with
    // readToEnd shows 3 dimensions.
    const int n = int(given.size()) + (b.readToEnd ? 1 : 0);
    choiceModel(ChoiceDimension)->enumValue(n);
    // Fields beyond the given sizes are set to 10, so a dimension the user adds starts with that
    // and not with a size from an earlier transaction.
    for (int i = 0; i < maxDimensions; ++i)
        sizeField(i)->str(i < int(given.size()) ? given[std::size_t(i)].c_str() : "10");
}

// Relies on readToEnd being current, so pull has to run first, as both callers see to.
void TransDlg::putDimSizeToModel() {
    TransBuffer& b = record_;
    int n = choice(ChoiceDimension);
    // The dimension read to the end has no size to store: 3 dimensions with readToEnd write two
    // sizes.
    if (n > 0 && b.readToEnd) --n;
    // Without dimensions there is nothing to read to the end.
    if (choice(ChoiceDimension) == 0) b.readToEnd = false;
    std::string joined;
    for (int i = 0; i < n; ++i) {
        if (i) joined += ',';
        const char* t = sizeField(i)->str();
        joined += t ? t : "";
    }
    b.array = joined;
}

// ---- The edit

void TransDlg::prepare(MIOPath* list, int index) {
    transactionOwner_ = list;
    laidOut_ = false;
    lastShown_ = Shown::none;
    clearLines();
    // A fresh record keeps values of the previous transaction from showing through in this one.
    record_ = TransBuffer();
    list->getTransAt(record_, index);
    // An instrument's list has BINBLOCK: where a stream's has TO END:; a saved read to the
    // end keeps TO END: offered, so opening and closing the dialog changes nothing. Decided
    // once per edit: a later layout's TO END: is a block's, which another encoding drops.
    const bool keepsToEnd = record_.readToEnd && record_.readFormat.code != FORMAT_BINBLOCK;
    arrayModes_ = keepsToEnd ? TransListId::SizeOrToEnd : record_.arrayModes;
    lastWriteEncoding_ = record_.writeFormat.code;
    // OK thus turns a disabled transaction back on; disableTrans clears the flag again before it
    // accepts.
    record_.enabled = true;
    push();
    getDimSizeFromModel();
    for (TransChoiceId id : {ChoiceSign, ChoiceWriteTextFormat, ChoiceDigits}) choiceField(id)->setDefaultExtent();
    // A line must hold both a choice and a text field, so the taller of the two sets the height:
    // 20 and 24 give 24.
    const int h = std::max(choiceField(ChoiceDigits)->defaultExtent().y(), textField(DigitsText)->defaultExtent().y());
    const int widths = choiceField(ChoiceSign)->defaultExtent().x() + choiceField(ChoiceWriteTextFormat)->defaultExtent().x() +
                       choiceField(ChoiceDigits)->defaultExtent().x() + 59;
    beginLayout(h + smallGap);
    // Never smaller than a WRITE REAL format line and four lines.
    maxExtent(lineArea()->outsideOrigin() + PackedPoint(widths, 4 * lineHeight()));
    needsResize(true);
    updateDialog();
}

// Stores the record only when edit gives an answer; a null one leaves the list's transaction as it
// was.
Object* TransDlg::transEditAt(MIOPath* list, int index) {
    Object* answer = nullptr;
    escGuard(
        [&] {
            prepare(list, index);
            // Whether the main text stands on a line is known only after prepare has laid the
            // dialog out.
            initialFocusField(isPlaced(textField(MainText)) ? textField(MainText) : nullptr);
            // Where the list put it, beside the list; the edit keeps it on the screen.
            answer = edit();
            if (answer) {
                pull();
                record_.bogus = false;
                // accept works out the sizes for READ only, so they are taken here for the other
                // actions as well.
                putDimSizeToModel();
                list->putTransAt(record_, index);
            }
        },
        [&](int) {
            // The list is let go before the error travels on, so the dialog does not hold on to it
            // after a failed edit.
            transactionOwner_ = nullptr;
            propagateError();
        });
    transactionOwner_ = nullptr;
    return answer;
}

// A READ is checked by making a trial transaction from the record and parsing its text. If that
// fails, the user gets a caution and the method returns without the base class's accept. Other
// actions are accepted without this trial.
DlgBox* TransDlg::accept() {
    record_.bogus = false;
    pull();
    if (record_.mode.code == IO_READ) {
        putDimSizeToModel();
        Owned<IOTrans> t(IOTrans::new_());
        bool parses = true;
        escGuard(
            [&] {
                t->unloadTransBuffer(record_);
                Object* parsed = SymbolicExpr::parseIsIO(t->str(), true);
                // Only whether the text parses matters, so the result is freed at once.
                if (parsed) parsed->free();
            },
            [&](int) {
                // The error ends here: it is reported as a caution and must not stay pending.
                errClear();
                parses = false;
            });
        if (!parses) {
            disableCautionCancel();
            cautionWithStr("Invalid parameter \"%s\" for READ", record_.main.c_str());
            return this;
        }
    }
    return super::accept();
}

TransDlg* TransDlg::disableTrans() {
    // pull does not touch this flag, so it stays cleared through accept until transEditAt stores
    // the record.
    record_.enabled = false;
    accept();
    return this;
}

void TransDlg::transParseTestAt(MIOPath* list, int index) {
    if (!list->transAt(index)->isKindOf(IOTrans::classRecord())) errorNumberWithStr(600, "wrong type of transaction");
    // The scratch record is thrown away; the call is made for the errors it may raise, which go on
    // to the caller.
    TransBuffer scratch;
    list->getTransAt(scratch, index);
}

void TransDlg::transPrintDlgFor(MIOPath* list, int index, PrintLayout* layout) {
    // The index counts from 0 but the printed number from 1, so index 0 prints as 1. A list
    // without a name prints an empty one.
    const std::string caption = "Transaction Name: " + std::string(list->name() ? list->name() : "") +
                                ", Transaction Number: " + std::to_string(index + 1);
    printUnderCaption(caption, layout, [&] { prepare(list, index); }, [&] { transactionOwner_ = nullptr; });
}

// ---- Checks

std::string TransDlg::invalidNamesFor(GenField* field) {
    // A field that is on no line is passed over, so text left in a hidden field raises no
    // complaint.
    if (!field || !isPlaced(field)) return {};
    return reservedNamesIn(field->str());
}

std::string TransDlg::reservedNamesIn(const char* typed) {
    if (!typed || !*typed) return {};
    Object* parsed = nullptr;
    // Text that does not parse yields no names here: the error is cleared and the answer is empty.
    escGuard([&] { parsed = SymbolicExpr::parseIsIO(typed, false); }, [&](int) { errClear(); });
    auto* tree = dynamic_cast<ExprNode*>(parsed);
    std::string names;
    // The function passed in answers true for a permitted name, one that is no I/O keyword. Names
    // are compared in upper case, so abc and ABC are judged alike.
    if (tree)
        names = tree->invalidNamesFor(
            [](const char* name) { return findKeyword(KeywordSet::Io, upper(name).c_str()) == nullptr; });
    // The result is freed even when it is no ExprNode, and only after the names have been copied
    // out of it.
    if (parsed) parsed->free();
    return names;
}

// Gathers the reserved words from the placed fields first, so that one error names them together.
void TransDlg::checkFields() {
    std::string bad;
    for (TextSlot s : {IntervalText, MaskText, CompareText, DigitsText, WidthText, NumCharsText, CoordFieldsText, CaseText,
                       MainText, CommandText, AddressText})
        bad += invalidNamesFor(textField(s));
    for (GenField* f : sizes_) {
        // The search stops at the first size that is not on a line, which relies on sizes being
        // placed in order from the first.
        if (!isPlaced(f)) break;
        bad += invalidNamesFor(f);
    }
    if (!bad.empty()) errorNumberWithStrWithStr(660, bad.c_str(), "which is a reserved word(s)");
}

// The first field of a line, placed after a small gap, stands at the area's left plus that gap.
int TransDlg::myLeftEdge() { return lineArea()->outsideOrigin().x(); }

}  // namespace qel
