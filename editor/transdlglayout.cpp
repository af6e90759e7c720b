// The transaction dialog's layout: which fields stand on which line for the chosen
// action, encoding and format. Each line is described whole and put in place; a line
// whose views differ from what it holds is cleared first, so a layout run again with
// unchanged choices moves nothing and repaints nothing.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/transdlg.h"
#include "kinds/miostream.h"
#include "runtime/errors.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"
#include "values/enum.h"

namespace qel {

namespace {

// Turns the record into rows of views. A run pulls the fields into the record, settles settings
// that depend on each other, collects the rows in a local list and hands that list to placeLines
// at the end. Choices shared by several formats get their entries exchanged just before they are
// placed. An action or encoding without a case returns early, and an empty register or memory list
// for READ or WRITE raises, so neither reaches placeLines. What the last run showed is kept in
// members, because some defaults change only on a transition. The reserved-word check runs last,
// once the fields are in place.
bool equalsNoCase(const std::string& a, const char* b) {
    // Equal lengths are settled first, so the loop can index both strings by the size of a.
    if (a.size() != std::char_traits<char>::length(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The layout's lines as it builds them.
struct Lines {
    std::vector<LineDlg::Line> lines;
    // There is no line to return until next() has been called once; updateDialog therefore calls
    // it before any add.
    LineDlg::Line& current() { return lines.back(); }
    void add(View* v, bool big = false, int minChars = -1) { current().push_back({v, big, minChars}); }
    void addLocked(View* v) { current().push_back({v, false, -1, true}); }
    void next() { lines.emplace_back(); }
};

}  // namespace

void TransDlg::updateDialog() {
    if (!transactionOwner_) return;
    TransBuffer& b = record_;
    // The record must match the fields before anything below branches on it; later changes to the
    // record have to be written back to the fields, or the next pull would undo them.
    pull();
    // The owner's lists may follow the instrument picked.
    if (b.hasTarget() && laidOut_) {
        // Skipped on the first layout, when laidOut_ is still false. The pull above comes first,
        // so the owner sees the instrument just picked.
        transactionOwner_->transOptions(b);
        push();
        // A choice the new instrument lacks now shows the list's first entry: lay that out.
        pull();
        lineDirty(true);
    }
    // EOL follows the write encoding: off for BINARY, on again when leaving it.
    if (b.writeFormat.code != lastWriteEncoding_) {
        // Acts only when the encoding changed since the last run, so an EOL setting the user
        // toggles within one encoding survives. From TEXT to BINARY the flag goes off; from BINARY
        // to TEXT it goes on; from TEXT to CASE it keeps its value.
        if (b.writeFormat.code == FORMAT_BINARY) b.eolFlag = false;
        else if (lastWriteEncoding_ == FORMAT_BINARY) b.eolFlag = true;
        choiceModel(ChoiceEol)->enumValue(b.eolFlag);
        lastWriteEncoding_ = b.writeFormat.code;
    }
    // The default names follow the action: a READ into "x" writes "a", and back.
    if (b.mode.code == IO_READ && lastShown_ == Shown::write && equalsNoCase(b.main, "a")) b.main = "x";
    // Only the bare default name is exchanged, in either letter case; any other text the user
    // typed stays. lastShown_ is not touched by EXECUTE or WAIT, so READ, then WAIT, then WRITE
    // still turns "x" into "a".
    if (b.mode.code == IO_WRITE && lastShown_ == Shown::read && equalsNoCase(b.main, "x")) b.main = "a";
    // The field is written only when its text differs, with a null text counted as empty.
    if (b.main != (textField(MainText)->str() ? textField(MainText)->str() : "")) textField(MainText)->str(b.main.c_str());
    if (b.mode.code == IO_READ) lastShown_ = Shown::read;
    if (b.mode.code == IO_WRITE) lastShown_ = Shown::write;

    beginLayout(lineHeight());
    Lines out;
    out.next();
    auto instrumentGroup = [&] {
        // Adds nothing when the record has no target. The address text appears only for address
        // type 2.
        if (!b.hasTarget()) return;
        out.add(targetField());
        out.add(choiceField(ChoiceAddressing));
        if (b.addressType == 2) out.add(textField(AddressText));
    };
    auto leadIn = [&](bool dde) {
        out.add(choiceField(ChoiceAction));
        // In item modes the ITEM text takes the place of the instrument fields. Callers pass false
        // for the formats that keep the instrument fields even then.
        if (dde && b.itemModes()) {
            out.add(label("ITEM:"), true);
            out.add(textField(ItemText));
        } else {
            instrumentGroup();
        }
    };
    auto mainText = [&] { out.add(textField(MainText), true, 20); };
    // Serves the binary and block reads, where COORD needs a field count and PCX a phase unit;
    // other formats stand alone on the line.
    auto withUnits = [&](View* format, std::int16_t code) {
        out.add(format);
        if (code == ENCODING_COORD) {
            out.add(label("NUM COORD FIELDS:"), true);
            out.add(textField(CoordFieldsText));
        }
        if (code == ENCODING_PCX) out.add(choiceField(ChoicePhase), true);
    };
    // READ and WRITE of a register or memory: its name after the encoding, the access
    // mode below; without configured names the encoding goes back to TEXT and 801.
    auto registerLines = [&](TransChoiceId encoding, EnumField* names, const TransNameChoice& list,
                             const char* missing) {
        if (!nameListUpToDate(names, list.offered, list.name)) {
            // The encoding is set back before raising because the raise leaves updateDialog:
            // otherwise the next layout would meet the same empty list and raise again.
            setChoice(encoding, FORMAT_TEXT);
            raiseNotConfigured(missing);
        }
        leadIn(false);
        out.add(choiceField(encoding), true);
        out.add(names, true);
        mainText();
        out.next();
        out.add(label("ACCESS MODE:"), true);
        out.add(choiceField(ChoiceIncrement), true);
    };
    // Style 1 is the ordinary read, with 0 to 10 dimensions; style -1 is the block read, with 1 to
    // 10 and no scalar. The dimension choice is shared, so its entries are rebuilt when the style
    // changes.
    auto countLine = [&](int style) {
        // The READ dimension line: the dimensions, then "(", the sizes, ")".
        View* dims = choiceField(ChoiceDimension);
        Enum* e = choiceModel(ChoiceDimension);
        if (style < 0) {
            // The number of entries tells which list is loaded: 10 for a block, 11 otherwise.
            // Rebuilding only on a mismatch keeps the user's choice between runs; entering the
            // block form starts at 1.
            if (e->numEnumPairs() != 10) {
                e->freeEnumPairs();
                for (int k = 1; k <= 10; ++k) e->addEnumStrValue(transChoiceLabel(ChoiceDimension, std::int16_t(k)), k);
                e->enumValue(1);
            }
            // A block read always takes its first dimension to the end, so the record and the
            // array mode choice are both forced; no mode choice is placed for it.
            b.readToEnd = true;
            choiceModel(ChoiceArrayMode)->enumValue(1);
        } else if (e->numEnumPairs() != 11) {
            // The value is saved before the entries are freed and set again afterwards, so a block
            // read of 3 dimensions stays at 3 when the encoding changes.
            const std::int32_t n = e->enumValue();
            e->freeEnumPairs();
            for (const TransChoiceEntry& d : transChoiceList(ChoiceDimension).entries) e->addEnumStrValue(d.label, d.code);
            e->enumValue(std::clamp(n, 0, 10));
        }
        // Only a block gives an instrument's first dimension; any other read gives them all.
        const bool sizesOnly = style > 0 && arrayModes_ == TransListId::SizeOrBlock;
        if (sizesOnly) {
            // Both the flag and the choice are set, so that toEnd below and the locked choice
            // agree on explicit sizes.
            b.readToEnd = false;
            choiceModel(ChoiceArrayMode)->enumValue(0);
        }
        // Read after the entries are settled, since both branches above may change the value. Zero
        // is a scalar and gets neither mode nor parentheses.
        const int n = int(e->enumValue());
        const bool toEnd = b.readToEnd;
        out.add(dims);
        if (n > 0) {
            if (sizesOnly) out.addLocked(choiceField(ChoiceArrayMode));
            else if (style > 0) out.add(choiceField(ChoiceArrayMode));
            out.add(label("("));
            if (toEnd) {
                out.add(label("*"));
                // commas_[0] is kept for the place after the star; the loop uses commas_[1]
                // onwards, so no comma view is placed twice on the line.
                if (n > 1) out.add(commas_[0]);
            }
            // The star stands for one dimension. With n = 3 to the end the line reads ( * , size 0
            // , size 1 ); with explicit sizes it reads ( size 0 , size 1 , size 2 ); with n = 1 to
            // the end it is just ( * ).
            const int given = toEnd ? n - 1 : n;
            for (int i = 0; i < given; ++i) {
                if (i > 0) out.add(commas_[std::size_t(i)]);
                out.add(sizeField(i));
            }
            out.add(label(")"));
        }
        if (style < 0) out.add(choiceField(ChoiceBlockEol));
    };

    switch (b.mode.code) {
    case IO_READ: {
        const std::int16_t enc = b.readFormat.code;
        switch (enc) {
        case FORMAT_TEXT: {
            leadIn(true);
            out.add(choiceField(ChoiceReadEncoding), true);
            mainText();
            out.next();
            View* format = choiceField(ChoiceReadTextFormat);
            const std::int16_t f = b.readTextEncoding;
            out.add(format);
            switch (f) {
            case ENCODING_CHAR:
                out.add(label("NUM CHARS:"), true);
                out.add(textField(NumCharsText));
                break;
            case ENCODING_STR:
            case ENCODING_QSTR:
            case ENCODING_INT32:
            case ENCODING_OCT:
            case ENCODING_HEX:
            case ENCODING_REAL:
                // The width choice is shared with WRITE, so the read entries are loaded before its
                // value is tested. Here any nonzero choice shows the width text, while WRITE shows
                // it only for 1.
                useEntries(ChoiceWidth, ChoiceReadWidth);
                out.add(choiceField(ChoiceWidth), true);
                if (choice(ChoiceWidth)) out.add(textField(WidthText));
                break;
            case ENCODING_TOKEN:
                out.add(choiceField(ChoiceToken), true);
                if (b.tokenMode == TOKEN_INCLUDE || b.tokenMode == TOKEN_EXCLUDE) out.add(textField(TokenCharsText));
                break;
            case ENCODING_COORD:
                out.add(label("NUM COORD FIELDS:"), true);
                out.add(textField(CoordFieldsText));
                break;
            case ENCODING_PCX: out.add(choiceField(ChoicePhase), true); break;
            case ENCODING_TIMESTAMP: out.add(choiceField(ChoiceReadStamp), true); break;
            default: break;
            }
            out.next();
            countLine(1);
            break;
        }
        case FORMAT_BINARY:
        case FORMAT_BINBLOCK: {
            leadIn(enc == FORMAT_BINARY);
            out.add(choiceField(ChoiceReadEncoding), true);
            mainText();
            out.next();
            const bool block = enc == FORMAT_BINBLOCK;
            withUnits(choiceField(block ? ChoiceReadBlock : ChoiceReadBinary),
                      block ? b.readBinBlockEncoding : b.readBinaryEncoding);
            out.next();
            countLine(block ? -1 : 1);
            break;
        }
        case FORMAT_REG:
        case FORMAT_MEM:
            if (enc == FORMAT_REG)
                registerLines(ChoiceReadEncoding, readRegField(), b.readReg, "Read Registers not configured completely");
            else
                registerLines(ChoiceReadEncoding, readMemField(), b.readMem, "Read Memory not configured completely");
            out.next();
            countLine(1);
            break;
        case FORMAT_IOSTATUS:
            leadIn(false);
            out.add(choiceField(ChoiceReadEncoding), true);
            out.add(choiceField(ChoiceStatus), true);
            mainText();
            break;
        case FORMAT_CONTAINER:
            leadIn(false);
            out.add(choiceField(ChoiceReadEncoding), true);
            mainText();
            break;
        default: return;
        }
        break;
    }
    case IO_WRITE: {
        const std::int16_t enc = b.writeFormat.code;
        auto eolAtEnd = [&] { out.add(choiceField(ChoiceEol)); };
        switch (enc) {
        case FORMAT_TEXT: {
            leadIn(true);
            out.add(choiceField(ChoiceWriteEncoding), true);
            mainText();
            out.next();
            const std::int16_t f = b.writeTextEncoding;
            // The default format has no width or number settings, so EOL follows on the same line
            // and the break leaves the encoding switch.
            if (f == ENCODING_DEFAULT) {
                out.add(choiceField(ChoiceWriteTextFormat));
                eolAtEnd();
                break;
            }
            // The format line: the format, then its field width.
            out.add(choiceField(ChoiceWriteTextFormat));
            if (f == ENCODING_PCX) out.add(choiceField(ChoicePhase));
            // Brings back the choice's own entries, which a READ layout may have replaced.
            useEntries(ChoiceWidth, ChoiceWidth);
            out.add(choiceField(ChoiceWidth), true);
            if (choice(ChoiceWidth) == 1) {
                out.add(textField(WidthText));
                out.add(choiceField(ChoiceJustify), true);
            }
            out.next();
            // One choice and one text field serve maximum characters, minimum digits and
            // precision; the caller names the entry list that fits the format. The text is placed
            // only when the choice is not zero.
            auto digits = [&](TransChoiceId entries, bool big) {
                useEntries(ChoiceDigits, entries);
                out.add(choiceField(ChoiceDigits), big);
                if (choice(ChoiceDigits)) out.add(textField(DigitsText));
            };
            switch (f) {
            case ENCODING_STR:
            case ENCODING_QSTR: digits(ChoiceMaxChars, false); break;
            case ENCODING_INT32:
                out.add(choiceField(ChoiceSign));
                digits(ChoiceMinDigits, true);
                break;
            case ENCODING_OCT:
            case ENCODING_HEX:
                // One prefix choice serves both OCT and HEX, so its name is set at each layout.
                static_cast<EnumField*>(choiceField(ChoicePrefix))->name(f == ENCODING_OCT ? "Octal Prefix" : "Hex Prefix");
                out.add(choiceField(ChoicePrefix));
                if (b.prefixMode == PREFIX_TEXT) out.add(textField(PrefixText));
                digits(ChoiceMinDigits, true);
                break;
            case ENCODING_REAL:
            case ENCODING_COORD:
            case ENCODING_CPX:
            case ENCODING_PCX:
                out.add(choiceField(ChoiceSign));
                out.add(choiceField(ChoiceNotation), true);
                // Standard notation lets the user choose how digits are counted; other notations
                // always need a number, so the same digits text is placed directly behind a label.
                if (b.notation == NOTATION_STANDARD) {
                    digits(ChoiceDigits, true);
                } else {
                    out.add(label("NUM FRACT DIGITS:"), true);
                    out.add(textField(DigitsText));
                }
                break;
            case ENCODING_TIMESTAMP: {
                View* date = choiceField(ChoiceDateFormat);
                View* time = choiceField(ChoiceTimeFormat);
                View* base = choiceField(ChoiceTimeBase);
                out.add(choiceField(ChoiceWriteStamp));
                // The time base follows the time in whichever order date and time are shown; a
                // date alone has none.
                switch (b.writeTimeStamp) {
                case STAMP_DATE_TIME:
                    out.add(date, true), out.add(time, true), out.add(base);
                    break;
                case STAMP_TIME_DATE:
                    out.add(time, true), out.add(base), out.add(date, true);
                    break;
                case STAMP_DATE: out.add(date, true); break;
                case STAMP_TIME:
                    out.add(time, true), out.add(base);
                    break;
                default: out.add(time, true); break;
                }
                break;
            }
            default: break;
            }
            eolAtEnd();
            break;
        }
        case FORMAT_BYTE:
        case FORMAT_CONTAINER:
            leadIn(enc == FORMAT_BYTE);
            out.add(choiceField(ChoiceWriteEncoding), true);
            mainText();
            break;
        case FORMAT_CASE:
            leadIn(true);
            out.add(choiceField(ChoiceWriteEncoding), true);
            mainText();
            out.next();
            out.add(label("OF:"));
            out.add(textField(CaseText), false, 20);
            out.next();
            eolAtEnd();
            break;
        case FORMAT_BINARY:
        case FORMAT_BINBLOCK: {
            const bool block = enc == FORMAT_BINBLOCK;
            leadIn(!block);
            out.add(choiceField(ChoiceWriteEncoding), true);
            mainText();
            out.next();
            const std::int16_t code = block ? b.writeBinBlockEncoding : b.writeBinaryEncoding;
            out.add(choiceField(block ? ChoiceWriteBlock : ChoiceWriteBinary));
            if (code == ENCODING_PCX) out.add(choiceField(ChoicePhase));
            eolAtEnd();
            break;
        }
        case FORMAT_REG:
        case FORMAT_MEM:
            if (enc == FORMAT_REG)
                registerLines(ChoiceWriteEncoding, writeRegField(), b.writeReg,
                              "Write Registers not configured completely");
            else
                registerLines(ChoiceWriteEncoding, writeMemField(), b.writeMem, "Write Memory not configured completely");
            break;
        case FORMAT_STATE: {
            out.add(choiceField(ChoiceAction));
            out.add(choiceField(ChoiceWriteEncoding), true);
            out.next();
            GenField* prefix = textField(LearnCommandText);
            const bool own = b.stateCommandFlag;
            // An existing prefix is shown even when it is not the transaction's own, but then it
            // cannot be edited. Editing is switched only when its state differs.
            if (own || !b.stateCommand.empty()) {
                out.add(label("COMMAND PREFIX:"));
                out.add(choiceField(ChoiceLearnPrefix));
                out.add(prefix);
                if (own != prefix->editEnabled()) own ? prefix->enableEditing() : prefix->disableEditing();
            } else {
                out.add(label("COMMAND PREFIX:"));
                out.add(choiceField(ChoiceLearnPrefix));
            }
            break;
        }
        case FORMAT_IOCONTROL:
            leadIn(false);
            out.add(choiceField(ChoiceWriteEncoding), true);
            out.add(choiceField(ChoiceControl), true);
            mainText();
            break;
        default: return;
        }
        break;
    }
    case IO_EXECUTE:
        leadIn(false);
        out.add(choiceField(ChoiceCommand), true);
        if (b.command.code == COMMAND_CMND) out.add(textField(CommandText));
        break;
    case IO_WAIT: {
        View* kind = choiceField(ChoiceWait);
        std::int16_t w = b.waitKind.code;
        // Without configured registers WAIT falls back to memory, then to an interval.
        if (w == WAIT_REG && b.readReg.offered.empty()) w = WAIT_MEM;
        if (w == WAIT_MEM && b.readMem.offered.empty()) w = WAIT_INTERVAL;
        if (w != b.waitKind.code) setChoice(ChoiceWait, w);
        leadIn(false);
        out.add(kind, true);
        switch (w) {
        case WAIT_INTERVAL: out.add(textField(IntervalText)); break;
        case WAIT_SPOLL:
            out.add(textField(MaskText));
            out.add(choiceField(ChoiceSpollTest), true);
            break;
        default: {
            const bool reg = w == WAIT_REG;
            // The result can be ignored: the fallback above has already left any kind whose list
            // is empty.
            nameListUpToDate(reg ? readRegField() : readMemField(), (reg ? b.readReg : b.readMem).offered,
                             (reg ? b.readReg : b.readMem).name);
            out.add(textField(MaskText));
            out.add(reg ? readRegField() : readMemField(), true);
            out.add(choiceField(ChoiceMaskTest), true);
            out.next();
            if (b.waitCondition == WAIT_EQUAL) {
                out.add(label("COMPARE VALUE:"));
                out.add(textField(CompareText));
            }
            break;
        }
        }
        break;
    }
    default: return;
    }

    placeLines(out.lines);
    laidOut_ = true;
    // Must follow placeLines, because a field that is not placed yields no invalid names. laidOut_
    // is set before it, so an error raised here still leaves the layout counted as done.
    checkFields();
}

bool TransDlg::nameListUpToDate(EnumField* field, const std::vector<std::string>& names, const std::string& shown) {
    // An empty list leaves the field untouched; the caller decides whether that is an error.
    if (names.empty()) return false;
    Enum* e = field->enumModel();
    // Count and every name in order must match. An unchanged list returns early, which keeps the
    // selection and avoids marking the line dirty.
    bool same = e->numEnumPairs() == std::int16_t(names.size());
    for (std::size_t i = 0; same && i < names.size(); ++i) same = names[i] == e->enumStrAt(std::int32_t(i));
    if (same) return true;
    // On the first layout the saved name from the record is used, afterwards what the field shows.
    // It is copied before the entries are freed.
    const std::string carried = laidOut_ && field->str() ? field->str() : shown;
    e->freeEnumPairs();
    for (std::size_t i = 0; i < names.size(); ++i) e->addEnumStrValue(names[i].c_str(), std::int32_t(i));
    // The name is selected again only if the new list still has it, so a name that was dropped is
    // not forced into the field.
    if (e->offsetOfEnumStr(carried.c_str()) >= 0) e->strValue(carried.c_str());
    lineDirty(true);
    return true;
}

void TransDlg::raiseNotConfigured(const char* what) {
    // Takes the encoding just set back to TEXT into the record. The pull and the added hint must
    // both come before the error call, since control does not return from it.
    pull();
    errAddInfo("Need to use Configure I/O");
    errorNumberWithStr(801, what);
}

}  // namespace qel
