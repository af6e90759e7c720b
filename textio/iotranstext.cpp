// The text form of a transaction: the line that lists show and program files keep, which
// the transaction grammar reads back into the same settings.

#include <string>

#include "expr/symbolicexpr.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "textio/iobuffer.h"
#include "textio/iotrans.h"
#include "textio/iotranscodes.h"

namespace qel {

namespace {

// Only blanks, line feeds and tabs count as empty, so a carriage return is already text. An empty
// string gives false.
bool hasText(const std::string& text) {
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\t') return true;
    return false;
}

// The word is a suffix that joins the PCX word without a space, as in " PCX:DEG". Units outside
// the three codes add nothing.
const char* anglesWord(int units) {
    switch (units) {
    case ANGLE_RAD: return ":RAD";
    case ANGLE_DEG: return ":DEG";
    case ANGLE_GRAD: return ":GRAD";
    default: return "";
    }
}

// The null for other modes is also the caller's test for leaving the SIGN clause out.
const char* signText(int mode) { return mode == SIGN_BLANK ? " /-" : mode == SIGN_PLUS ? "+/-" : nullptr; }

// These encodings share the notation word, digits and sign clauses in writeTextWords.
bool isRealFamily(int e) {
    return e == ENCODING_REAL || e == ENCODING_COORD || e == ENCODING_CPX || e == ENCODING_PCX;
}

// The line grows with what it holds: a long expression makes a long line.
class LineWriter {
public:
    // Only references are kept, so the transaction must outlive the writer.
    explicit LineWriter(const IOTrans& t) : t_(t), s_(t.settings()) {}

    // Appends the parts to out_ in the order of the line and then gives the buffer away, so a
    // writer serves for one call.
    std::string line() {
        // The first test wins: a transaction that is both bogus and disabled is marked /ERR/
        // alone.
        if (s_.bogus) out_ += "/ERR/ ";
        else if (!s_.enabled) out_ += "/NOP/ ";
        const char* mode = ioTransModeWord(s_.mode);
        // Raised before the append, because adding a null pointer to a std::string is undefined.
        if (!mode) errNamed(NamedError::unknownIOMode);
        out_ += mode;
        target();
        switch (s_.mode) {
        case IO_READ: item(); readClauses(); break;
        case IO_WRITE: item(); writeClauses(); break;
        case IO_EXECUTE: executeClauses(); break;
        default: waitClauses(); break;
        }
        // out_ is a member, so a plain return would copy it.
        return std::move(out_);
    }

private:
    // An absent expression gives an empty string, which the array clauses use to tell that there
    // are no dimensions.
    std::string text(IOTrans::ExprSlot slot) const {
        const SymbolicExpr* e = t_.expr(slot);
        return e ? e->textAt(0) : std::string();
    }
    // An absent or blank expression is written as "unknown".
    std::string orUnknown(IOTrans::ExprSlot slot) const {
        std::string s = text(slot);
        return hasText(s) ? s : "unknown";
    }
    // Puts the separating space in itself, while clause() expects it inside w: word("EOL") adds "
    // EOL", and clause(" FW:", ...) with the expression 10 adds " FW:10".
    void word(const char* w) { (out_ += ' ') += w; }
    void clause(const char* w, IOTrans::ExprSlot slot) { (out_ += w) += orUnknown(slot); }
    void quoted(const char* text) { out_ += IOBuffer::convertToQStr(text ? text : ""); }
    // Names are texts like any other: a quote or a backslash in one is escaped.
    void quotedName(const char* w, TransText which) {
        out_ += w;
        quoted(t_.text(which));
    }

    // Without a device name nothing is written, not even the space. Address type 1 is the name
    // alone; other types add the address after a colon, as "unknown" when it is blank.
    void target() {
        const char* device = t_.text(TransText::DeviceName);
        if (!device) return;
        out_ += ' ';
        quoted(device);
        if (s_.addressType != 1) clause(": ", IOTrans::AddressExpr);
    }
    // An absent item drops the whole clause, but one that is present and blank is written as
    // ITEM:unknown.
    void item() {
        if (t_.expr(IOTrans::ItemExpr)) clause(" ITEM:", IOTrans::ItemExpr);
    }
    void exprList(const char* w) {
        word(w);
        clause(" ", IOTrans::ExprList);
    }

    // COORD carries its field list only when reading; a write has the bare word.
    void binaryWords(bool reading) {
        const int e = s_.encoding;
        if (e == ENCODING_COORD) {
            word("COORD");
            if (reading) clause(":", IOTrans::CoordFieldsExpr);
            return;
        }
        // The three excluded encodings get no word here, whatever binaryEncodingWord answers for
        // them.
        if (const char* w = binaryEncodingWord(e); w && e != ENCODING_OCT && e != ENCODING_HEX && e != ENCODING_CHAR)
            word(w);
        if (e == ENCODING_PCX) out_ += anglesWord(s_.angleUnits);
    }

    // Adds the encoding's words after the expression list, then the width limit for the encodings
    // that take one.
    void readTextWords() {
        const int e = s_.encoding;
        switch (e) {
        case ENCODING_CHAR: clause(" CHAR:", IOTrans::CharCountExpr); break;
        case ENCODING_TOKEN:
            word("TOKEN");
            // Other token modes write TOKEN alone, and their stored characters do not appear in
            // the line.
            if (s_.tokenMode == TOKEN_INCLUDE || s_.tokenMode == TOKEN_EXCLUDE) {
                out_ += s_.tokenMode == TOKEN_INCLUDE ? " INCLUDE:" : " EXCLUDE:";
                quoted(t_.text(TransText::TokenChars));
            }
            break;
        case ENCODING_COORD: clause(" COORD:", IOTrans::CoordFieldsExpr); break;
        case ENCODING_PCX: word("PCX"); out_ += anglesWord(s_.angleUnits); break;
        case ENCODING_TIMESTAMP:
            if (const char* w = timeStampKindWord(s_.timeStampKind)) word(w);
            break;
        case 14: word("BOOL"); break;
        default:
            // The encodings listed here add no word even if the table has one, so the line shows
            // only TEXT and the expression list for them.
            if (const char* w = transactionEncodingWord(e); w && e != ENCODING_INT16 && e != ENCODING_REAL32 &&
                                                             e != ENCODING_BYTE && e != ENCODING_WF && e != ENCODING_SPEC)
                word(w);
            break;
        }
        const bool widthWord = e == ENCODING_STR || e == ENCODING_QSTR || e == ENCODING_INT32 || e == ENCODING_OCT ||
                               e == ENCODING_HEX || e == ENCODING_REAL || e == 14;
        // A width given for another encoding, TOKEN for instance, is left out of the line.
        if (s_.widthGiven && widthWord) clause(" MAXFW:", IOTrans::WidthExpr);
    }

    void readClauses() {
        const int f = s_.format;
        switch (f) {
        case FORMAT_TEXT: exprList("TEXT"); readTextWords(); break;
        case FORMAT_BINARY: exprList("BINARY"); binaryWords(true); break;
        case FORMAT_BINBLOCK: exprList("BINBLOCK"); binaryWords(true); break;
        case FORMAT_CONTAINER: exprList("CONTAINER"); break;
        case FORMAT_REG: case FORMAT_MEM: registerOrMemory(true); break;
        case FORMAT_IOSTATUS: {
            const char* kind = ioStatusKindWord(s_.statusKind);
            // Checked before anything of the clause is added, since exprList needs a real word to
            // append.
            if (!kind) errNamed(NamedError::unknownIOStatusCase);
            word("IOSTATUS");
            exprList(kind);
            break;
        }
        default: break;
        }
        const bool arrayClause = f == FORMAT_TEXT || f == FORMAT_BINARY || f == FORMAT_BINBLOCK || f == FORMAT_REG ||
                                 f == FORMAT_MEM;
        // The flag alone is not enough: there must be a dimension expression, or read-to-end,
        // which can stand without one.
        if (arrayClause && s_.isArray && (t_.expr(IOTrans::ArrayExpr) || s_.readToEnd)) {
            const std::string dims = text(IOTrans::ArrayExpr);
            // With dimensions "3,4" the clause is " ARRAY:3,4". Read-to-end with no dimensions
            // gives " ARRAY:*", and with "3" it gives " ARRAY:*,3", the star standing first.
            if (!s_.readToEnd) clause(" ARRAY:", IOTrans::ArrayExpr);
            else if (dims.empty()) out_ += " ARRAY:*";
            else clause(" ARRAY:*,", IOTrans::ArrayExpr);
        }
        // Applies to each read format, also those that skipped the array clause above.
        if (!s_.endFlag) word("NOEND");
    }

    // Serves both directions. The transaction keeps separate names for reading and writing, so the
    // flag must match the mode or the other direction's name is written.
    void registerOrMemory(bool reading) {
        const bool reg = s_.format == FORMAT_REG;
        const TransText which = reg ? (reading ? TransText::ReadRegName : TransText::WriteRegName)
                                    : (reading ? TransText::ReadMemName : TransText::WriteMemName);
        quotedName(reg ? " REG:" : " MEM:", which);
        clause(" ", IOTrans::ExprList);
        if (s_.increment == 1) word("INCR");
    }

    // The two lambdas write one part each, and the kind decides which run and in what order.
    // STAMP_DATE_TIME with DATE_DMY, TIME_HM and HOUR_24 gives " DATE:DMY TIME:HM:H24".
    void timeStampWords() {
        auto date = [&] {
            if (s_.dateFormat == DATE_WDMY) out_ += " DATE:WDMY";
            else if (s_.dateFormat == DATE_DMY) out_ += " DATE:DMY";
        };
        auto time = [&] {
            if (s_.timeFormat == TIME_HMS) out_ += " TIME:HMS";
            else if (s_.timeFormat == TIME_HM) out_ += " TIME:HM";
            else return;
            if (s_.hourFormat == HOUR_12) out_ += ":H12";
            else if (s_.hourFormat == HOUR_24) out_ += ":H24";
        };
        switch (s_.timeStampKind) {
        case STAMP_DATE_TIME: date(); time(); break;
        case STAMP_TIME_DATE: time(); date(); break;
        case STAMP_DATE: date(); break;
        case STAMP_TIME: time(); break;
        // This kind takes neither a date nor an hour suffix.
        case STAMP_DELTIME:
            if (s_.timeFormat == TIME_HMS) out_ += " DELTIME:HMS";
            else if (s_.timeFormat == TIME_HM) out_ += " DELTIME:HM";
            break;
        default: break;
        }
    }

    void writeTextWords() {
        const int e = s_.encoding;
        // The default encoding ends the clause here, so a width, sign or digits setting is not
        // written with it.
        if (e == ENCODING_DEFAULT) return;
        switch (e) {
        case ENCODING_STR: case ENCODING_QSTR: case ENCODING_INT32: case ENCODING_OCT: case ENCODING_HEX:
        case ENCODING_REAL: case ENCODING_COORD: case ENCODING_CPX:
            word(transactionEncodingWord(e));
            break;
        case ENCODING_PCX: word("PCX"); out_ += anglesWord(s_.angleUnits); break;
        case ENCODING_TIMESTAMP: timeStampWords(); break;
        case 14: word("BOOL"); break;
        default: break;
        }
        const bool stringOrInt = e == ENCODING_STR || e == ENCODING_QSTR || e == ENCODING_INT32 || e == ENCODING_OCT ||
                                 e == ENCODING_HEX || e == 14;
        if (isRealFamily(e)) {
            static const char* const notations[] = {" STD", " FIX", " SCI"};
            // The range test guards the array index; a notation outside 0 to 2 adds no word.
            if (s_.notation >= 0 && s_.notation <= 2) out_ += notations[s_.notation];
            // The standard notation may stand without digits. Any other one gets the clause
            // regardless, as ":unknown" if the expression is missing. Notation 1 with digits 4
            // gives " FIX:4".
            if (s_.notation != NOTATION_STANDARD || s_.digitsGiven) clause(":", IOTrans::DigitsExpr);
        } else if (stringOrInt && s_.digitsGiven) {
            // With no notation word, the digits join the encoding word itself: encoding 14 with
            // digits 3 gives " BOOL:3".
            clause(":", IOTrans::DigitsExpr);
        }
        // Strings, OCT and HEX take no sign clause, and a mode without a sign text drops it for
        // the others.
        if ((e == ENCODING_INT32 || e == 14 || isRealFamily(e)) && signText(s_.signMode)) {
            out_ += " SIGN:";
            quoted(signText(s_.signMode));
        }
        if (e == ENCODING_OCT || e == ENCODING_HEX || e == 14) {
            // The default prefix is the bare word and a custom one adds its quoted text. Other
            // modes write nothing.
            if (s_.prefixMode == PREFIX_DEFAULT) out_ += " PREFIX";
            else if (s_.prefixMode == PREFIX_TEXT) {
                out_ += " PREFIX:";
                quoted(t_.text(TransText::PrefixText));
            }
        }
        if (s_.widthGiven) {
            clause(" FW:", IOTrans::WidthExpr);
            // Justification appears only together with a width, and anything but left is written
            // as RJ.
            out_ += s_.justify == JUSTIFY_LEFT ? " LJ" : " RJ";
        }
    }

    void writeClauses() {
        const int f = s_.format;
        switch (f) {
        case FORMAT_TEXT: exprList("TEXT"); writeTextWords(); break;
        case FORMAT_BYTE: exprList("BYTE"); break;
        // Both lists belong to the clause: the selector expressions, then OF and the choices, as
        // in " CASE a OF b,c".
        case FORMAT_CASE: exprList("CASE"); clause(" OF ", IOTrans::CaseListExpr); break;
        case FORMAT_BINARY: exprList("BINARY"); binaryWords(false); break;
        case FORMAT_BINBLOCK: exprList("BINBLOCK"); binaryWords(false); break;
        case FORMAT_CONTAINER:
            exprList("CONTAINER");
            containerWords();
            break;
        case FORMAT_REG: case FORMAT_MEM: registerOrMemory(false); break;
        case FORMAT_STATE:
            word("STATE");
            if (s_.stateHasCommand) {
                out_ += ' ';
                quoted(t_.text(TransText::StateCommand));
            }
            break;
        case FORMAT_IOCONTROL: {
            const char* kind = ioControlKindWord(s_.controlKind);
            // As for the status kinds, an unknown kind raises before its null word could be
            // appended.
            if (!kind) errNamed(NamedError::unknownIOControlCase);
            word("IOCONTROL");
            exprList(kind);
            break;
        }
        default: break;
        }
        // The remaining formats end here, so an array or EOL setting they may hold is not written.
        if (f != FORMAT_TEXT && f != FORMAT_CASE && f != FORMAT_BINARY && f != FORMAT_BINBLOCK) return;
        if (s_.isArray) {
            const std::string dims = text(IOTrans::ArrayExpr);
            bool visible = false;
            // Blank dimensions drop the clause instead of becoming "unknown". The unsigned type
            // matters: bytes from 0x80 up would compare as negative where char is signed, and so
            // count as invisible.
            for (unsigned char c : dims) visible = visible || c > ' ';
            if (visible) (out_ += " ARRAY:") += dims;
        }
        if (s_.eol) word("EOL");
    }

    // Encodings outside the list add nothing. STR and INT32 are a bare word; the others also name
    // the STD notation, with digits 6 as " STD:6".
    void containerWords() {
        const int e = s_.encoding;
        switch (e) {
        case ENCODING_STR: case ENCODING_INT32: case ENCODING_REAL: case ENCODING_COORD: case ENCODING_CPX:
        case ENCODING_PCX: case ENCODING_WF: case ENCODING_SPEC:
            word(transactionEncodingWord(e));
            break;
        default: return;
        }
        if (e == ENCODING_STR || e == ENCODING_INT32) return;
        if (!s_.digitsGiven) word("STD");
        else clause(" STD:", IOTrans::DigitsExpr);
    }

    void executeClauses() {
        // The one command that carries an expression, so it is written apart from the fixed words.
        if (s_.command == COMMAND_CMND) {
            clause(" CMND:", IOTrans::CommandExpr);
            return;
        }
        const char* w = executeCommandWord(s_.command);
        // A command without a word leaves the line at its mode and target.
        if (!w) return;
        // A targeted LOCK or UNLOCK is written without DEVICE, which reads back only
        // without a target.
        if (t_.text(TransText::DeviceName) &&
            (s_.command == COMMAND_LOCK_DEVICE || s_.command == COMMAND_UNLOCK_DEVICE))
            w = s_.command == COMMAND_LOCK_DEVICE ? "LOCK" : "UNLOCK";
        word(w);
    }

    // In this mode the format field holds one of the WAIT_ codes rather than a FORMAT_ one.
    void waitClauses() {
        switch (s_.format) {
        case WAIT_INTERVAL: clause(" INTERVAL:", IOTrans::IntervalExpr); break;
        case WAIT_SPOLL:
            clause(" SPOLL:", IOTrans::MaskExpr);
            word(s_.spollCondition ? "SET" : "CLEAR");
            break;
        case WAIT_REG: case WAIT_MEM: {
            const bool reg = s_.format == WAIT_REG;
            const char* name = t_.text(reg ? TransText::ReadRegName : TransText::ReadMemName);
            out_ += reg ? " REG:" : " MEM:";
            // A blank name is replaced by a quoted "unknown" here, while quotedName keeps a blank
            // name as it is.
            quoted(name && hasText(name) ? name : "unknown");
            clause(" MASK:", IOTrans::MaskExpr);
            // The condition follows the mask, and only EQUAL brings an expression of its own.
            if (s_.waitCondition == WAIT_CLEAR) word("CLEAR");
            else if (s_.waitCondition == WAIT_SET) word("SET");
            else if (s_.waitCondition == WAIT_EQUAL) clause(" EQUAL:", IOTrans::EqualExpr);
            break;
        }
        default: break;
        }
    }

    const IOTrans& t_;
    const IOTransSettings& s_;
    std::string out_;
};

}  // namespace

// A fresh writer is made for each call, because line() empties the one it runs on.
std::string IOTrans::line() const { return LineWriter(*this).line(); }

// One buffer serves all transactions: the pointer holds only until the next str() on any of them,
// so a caller that needs two lines at once should use line().
const char* IOTrans::str() const {
    static std::string shared;
    shared = line();
    return shared.c_str();
}

}  // namespace qel
