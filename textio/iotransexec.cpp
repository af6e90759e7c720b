// Running a transaction against an I/O path: which expressions are evaluated, which
// checks are made, and which path operation receives which settings.

#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/list.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "textio/iopath.h"
#include "textio/iotrans.h"
#include "textio/iotranscodes.h"
#include "textio/pollwait.h"
#include "values/complex.h"
#include "values/container.h"
#include "values/coord.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/pcomplex.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {

namespace {

// Raises 404 and does not come back, which the noreturn mark promises to callers. The field text
// has to be added first, because nothing after errNumber would run.
[[noreturn]] void negativeField(const char* field) {
    errAddInfo(field);
    errNumber(404);
}

// A number a field gives; a negative one raises 404 with the field's line.
std::int32_t fieldNumber(SymbolicExpr* e, TermSymTab* symTab, const char* field) {
    // A missing expression and one that yields no value both count as 0, so an empty field passes
    // the check below and only a value under zero raises.
    Container* v = e ? e->evalWith(symTab) : nullptr;
    const std::int32_t n = v ? v->longValue() : 0;
    if (n < 0) negativeField(field);
    return n;
}

// The text of a list that is one text constant ("*IDN?"), else nil.
const char* loneTextConstant(const SymbolicExpr* e) {
    // A list node is looked through only when it holds exactly one child: a first item with a
    // sibling, or an empty list, leaves node null and the answer is nil.
    const ExprNode* node = e ? e->exprTree() : nullptr;
    if (node && (node->op() == ExprOp::OP_SEQUENCE || node->op() == ExprOp::STATEMENT_LIST)) {
        const ExprNode* item = node->childNode();
        node = item && !item->sibling() ? item : nullptr;
    }
    if (!node || node->op() != ExprOp::STRCONST) return nullptr;
    // A constant without stored text answers an empty string, not nil, because the caller reads
    // nil as "not a lone constant" and would go on to evaluate the list.
    return node->opStr() ? node->opStr() : "";
}

// The count list of a read: the values of the dimension expressions, which the
// expression keeps; the list only points at them.
Owned<List> dimensionList(SymbolicExpr* dims, TermSymTab* symTab) {
    // Without a dimension expression the result is an empty owner, so the path operations receive
    // a null list. That differs from an expression that gives no values, which yields a list with
    // no entries.
    if (!dims) return Owned<List>();
    Collection* values = dims->evalListExprWith(symTab);
    Owned<List> list(static_cast<List*>(List::new_()));
    if (values)
        for (int i = 0; i < values->size(); ++i) list->add(values->at(i));
    return list;
}

// The variable names of a READ: letters, digits, "_", "." and bytes of multi-byte
// characters, separated by blanks and commas.
std::vector<std::string> parseReadNames(std::string_view text) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (static_cast<unsigned char>(text[i]) <= ' ' || text[i] == ',')) ++i;
        // Trailing separators end the text here. Without this exit, "a, " would add an empty
        // second name. Runs of separators collapse the same way, so "a, b,,c" gives a, b and c.
        if (i == text.size()) break;
        std::string name;
        for (; i < text.size() && static_cast<unsigned char>(text[i]) > ' ' && text[i] != ','; ++i) {
            // The unsigned form matters: isalnum is undefined for negative values, and with a
            // signed char the bytes of multi-byte characters would compare as below a blank or
            // below 0x80.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80)) errNumberWithStr(624, "READ var names");
            name += static_cast<char>(c);
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Matches NULL in any mix of case. The length is compared first, so the four index reads stay
// inside the string and a name such as NULLS remains an ordinary variable.
bool isNullName(const std::string& name) {
    return name.size() == 4 && std::toupper(static_cast<unsigned char>(name[0])) == 'N' &&
           std::toupper(static_cast<unsigned char>(name[1])) == 'U' &&
           std::toupper(static_cast<unsigned char>(name[2])) == 'L' &&
           std::toupper(static_cast<unsigned char>(name[3])) == 'L';
}

// The class and evaluation type a READ of the encoding fills.
struct TargetType {
    // Used to make a new value when the variable's own cannot be filled, or when the name is NULL.
    ClassRecord* cls;
    // Compared with the evaluation type of the variable's present value to decide whether that
    // value is kept and filled in place.
    std::int16_t evaltype;
};

// Used for the text, binary and binblock formats, before anything is read. An encoding outside the
// table raises here, so such a transaction stops without taking data from the path.
TargetType targetTypeFor(int encoding) {
    switch (encoding) {
    case ENCODING_CHAR: case ENCODING_STR: case ENCODING_QSTR: case ENCODING_TOKEN:
        return {CString::classRecord(), EVAL_TEXT};
    case ENCODING_INT16: case ENCODING_INT32: case ENCODING_OCT: case ENCODING_HEX: case ENCODING_BYTE:
        return {LongInt::classRecord(), EVAL_INT32};
    case ENCODING_REAL: case ENCODING_REAL32: case ENCODING_TIMESTAMP: return {Real::classRecord(), EVAL_REAL};
    case ENCODING_COORD: return {Coord::classRecord(), EVAL_COORD};
    case ENCODING_CPX: return {Complex::classRecord(), EVAL_COMPLEX};
    case ENCODING_PCX: return {PComplex::classRecord(), EVAL_PCOMPLEX};
    default: errNamed(NamedError::dataTypeUnknown);
    }
}

// The fields of one binary element; 999 for an encoding without them.
int binaryFields(int encoding, bool allowStr, int coordFields) {
    switch (encoding) {
    case ENCODING_STR:
        // A string element is accepted for the binary format but not for a binblock; the break
        // leads to the raise at the end.
        if (!allowStr) break;
        return 1;
    case ENCODING_INT16: case ENCODING_INT32: case ENCODING_REAL: case ENCODING_REAL32: case ENCODING_BYTE: return 1;
    // Only a coordinate has a variable number of fields, which the caller evaluates from the
    // transaction. Complex and polar complex elements have two, the other accepted encodings one.
    case ENCODING_COORD: return coordFields;
    case ENCODING_CPX: case ENCODING_PCX: return 2;
    default: break;
    }
    errNamed(NamedError::unknownFieldEncoding);
}

// Values READ reads into, in order; a throw-away value is owned here.
struct ReadTarget {
    Container* value;
    bool discard;
};

}  // namespace

// Checks the transaction, then hands it to the routine for its mode. The bogus test comes before
// the enabled test, so an invalid transaction raises 600 even when it is switched off, while a
// valid disabled one returns without evaluating an expression or touching the path.
IOTrans* IOTrans::evalWithDeviceState(TermSymTab* symTab, IOPath* path, Object* state) {
    if (s_.bogus) {
        errAddInfo("Invalid transaction found");
        errNumber(600);
    }
    if (!s_.enabled) return this;
    // An interval wait is the one transaction that needs no path, since it only watches the clock.
    // The other modes and waits use the path pointer without testing it again, so this check has
    // to stay ahead of the switch.
    if (!path && !(s_.mode == IO_WAIT && s_.format == WAIT_INTERVAL)) errNamed(NamedError::transactionWithoutPath);
    switch (s_.mode) {
    case IO_READ: readWithDevice(symTab, path); break;
    case IO_WRITE: writeTransaction(symTab, path, state); break;
    case IO_EXECUTE:
        if (s_.command == COMMAND_CMND) {
            // The command text is evaluated on each run; a missing expression or value sends an
            // empty text. Other commands are passed to the path by their code alone.
            Container* text = exprs_[CommandExpr] ? exprs_[CommandExpr]->evalWith(symTab) : nullptr;
            path->executeText(text ? text->str() : "");
        } else {
            path->execute(s_.command);
        }
        break;
    case IO_WAIT: waitWithDevice(symTab, path); break;
    default: errNamed(NamedError::unknownIOMode);
    }
    return this;
}

// Handles the formats that bypass the general writer, learned state and raw bytes, and passes the
// rest to writeWithDevice. The item text is set on the path first, so it is in place for each of
// the three routes.
void IOTrans::writeTransaction(TermSymTab* symTab, IOPath* path, Object* state) {
    if (exprs_[ItemExpr])
        if (Container* item = exprs_[ItemExpr]->evalWith(symTab)) path->itemStr(item->str());
    if (s_.format == FORMAT_STATE) {
        // The state object is needed by this format alone, so a null one is an error only here.
        // The hint is added before the raise so that it goes with error 642.
        if (!state) {
            errAddInfo("Need to \"Upload State\" ?");
            errNumberWithStr(642, "state (learn string)");
        }
        path->downloadLearnedState(state, s_.stateHasCommand ? text(TransText::StateCommand) : nullptr);
        return;
    }
    if (s_.format == FORMAT_BYTE) {
        Collection* values = exprs_[ExprList] ? exprs_[ExprList]->evalListExprWith(symTab) : nullptr;
        for (int i = 0; values && i < values->size(); ++i) {
            auto* v = static_cast<Container*>(values->at(i));
            // One byte goes out per list value, its low 8 bits: 321 is 0x141 and is sent as 0x41.
            // A null entry is sent as a zero byte, not skipped, so later bytes keep their
            // positions.
            const unsigned char byte = static_cast<unsigned char>(v ? v->shortValue() : 0);
            path->writeBytesCount(&byte, 1);
        }
        path->writeBufferContents(false);
        return;
    }
    writeWithDevice(symTab, path);
}

// Evaluates the settings fields first, then the value list, then makes one path call for each
// value. A negative count, width or precision therefore raises before any value is written.
IOTrans* IOTrans::writeWithDevice(TermSymTab* symTab, IOPath* path) {
    if (s_.format == FORMAT_IOCONTROL) {
        // The kinds are tested as a range, so this relies on the valid control codes lying between
        // CONTROL_CTL and CONTROL_DTR. A kind added outside those two would be rejected.
        if (s_.controlKind < CONTROL_CTL || s_.controlKind > CONTROL_DTR)
            errNamed(NamedError::unknownIOControlEncoding);
        Container* v = exprs_[ExprList] ? exprs_[ExprList]->evalWith(symTab) : nullptr;
        // A control line takes a single number, 0 when there is none, and the buffer is not
        // involved, hence the early return.
        path->assertValue(s_.controlKind, v ? v->longValue() : 0);
        return this;
    }
    // The count field is evaluated only for an array transaction. Otherwise n stays 0 and is not
    // used, because each value's own size serves as its count.
    const std::int32_t n = s_.isArray ? fieldNumber(exprs_[ArrayExpr], symTab, "Count transaction field") : 0;
    std::int32_t w = 0, p = 0;
    const char* prefix = nullptr;
    if (s_.encoding != ENCODING_DEFAULT && s_.format == FORMAT_TEXT) {
        // An unset width leaves w at 0. The path calls also receive widthGiven, which tells that 0
        // apart from a width field that was given as 0.
        if (s_.widthGiven) w = fieldNumber(exprs_[WidthExpr], symTab, "Field Width transaction field");
        // Precision is also needed when a notation other than the standard one is chosen, even
        // without given digits. The negative test runs before the cap: 250 becomes 100, while -1
        // raises 404.
        if (s_.digitsGiven || s_.notation != NOTATION_STANDARD)
            p = std::min(fieldNumber(exprs_[DigitsExpr], symTab, "Precision transaction field"), 100);
        // The prefix text is fetched only for the mode that uses it; for the others prefix stays
        // null and the path goes by prefixMode.
        if (s_.prefixMode == PREFIX_TEXT) prefix = text(TransText::PrefixText);
    } else if (s_.encoding != ENCODING_DEFAULT && s_.format == FORMAT_CONTAINER) {
        p = std::min(fieldNumber(exprs_[DigitsExpr], symTab, "Precision transaction field"), 100);
    }
    // A lone text constant goes out as it stands: no value is made for it each time.
    if (s_.format == FORMAT_TEXT && s_.encoding == ENCODING_DEFAULT && !s_.isArray)
        if (const char* constant = loneTextConstant(exprs_[ExprList])) {
            // As a scalar text holding it is written: its bytes, no separator.
            path->writeStrBytes(constant);
            // This shortcut must flush for itself, since it returns before the common flush at the
            // end of the method.
            path->writeBufferContents(s_.eol != 0);
            return this;
        }
    // The list is evaluated once, and the loop below uses its values in order. A null entry is
    // skipped here, unlike in the byte format, where it becomes a zero.
    Collection* values = exprs_[ExprList] ? exprs_[ExprList]->evalListExprWith(symTab) : nullptr;
    for (int i = 0; values && i < values->size(); ++i) {
        auto* v = static_cast<Container*>(values->at(i));
        if (!v) continue;
        // For an array transaction the same n applies to every value in the list, whatever its
        // size. With n = 3, a value of 10 elements is passed with a count of 3; without an array
        // it is passed with 10.
        const std::int32_t c = s_.isArray ? n : v->size();
        const int e = s_.encoding;
        switch (s_.format) {
        case FORMAT_TEXT:
            if (e == ENCODING_DEFAULT) {
                path->writeValueCount(v, c);
            } else if (!v->isNumeric() && e != ENCODING_CHAR && e != ENCODING_STR && e != ENCODING_QSTR) {
                // A value that is not numeric cannot be formatted as a number or time stamp, so it
                // is written as it stands. Its own size replaces the count here, even when the
                // transaction gives one.
                path->writeValueCount(v, v->size());
            } else if (e == ENCODING_CHAR || e == ENCODING_STR || e == ENCODING_QSTR) {
                // The order of these tests matters: by now a non-numeric value can only have one
                // of the three text encodings, so the integer, real and time stamp branches below
                // see numeric values alone.
                path->writeStrValueEncodeFieldWidthPrecisionJustifyCount(v, e, s_.widthGiven, w, s_.digitsGiven, p,
                                                                         s_.justify, c);
            } else if (e == ENCODING_INT32 || e == ENCODING_OCT || e == ENCODING_HEX) {
                path->writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(
                    v, e, s_.signMode, s_.prefixMode, prefix, s_.widthGiven, w, s_.digitsGiven, p, s_.justify, c);
            } else if (e == ENCODING_REAL || e == ENCODING_COORD || e == ENCODING_CPX || e == ENCODING_PCX) {
                path->writeRealValueEncodePrefixAngleUnitsFieldWidthPrecisionJustifyCount(
                    v, e, s_.notation, s_.signMode, s_.angleUnits, s_.widthGiven, w, s_.digitsGiven, p, s_.justify, c);
            } else if (e == ENCODING_TIMESTAMP) {
                path->writeTimeStampEncodeDateFormatTimeFormatFieldWidthJustifyCount(
                    v, s_.timeStampKind, s_.dateFormat, s_.timeFormat, s_.hourFormat, s_.widthGiven, w, s_.justify, c);
            } else {
                errNamed(NamedError::unknownDatatypeEncoding);
            }
            break;
        case FORMAT_CASE:
            if (v->isNumeric() || v->evaltype() == EVAL_ENUM) {
                // The case texts are evaluated and gathered anew for each numeric or enum value.
                // They go into one text array, made one-dimensional before the first append, and
                // the value then selects from it. A missing case list leaves the array without
                // appended texts.
                Collection* cases = exprs_[CaseListExpr] ? exprs_[CaseListExpr]->evalListExprWith(symTab) : nullptr;
                Owned<CString> texts(static_cast<CString*>(CString::new_()));
                texts->numDims(1);
                for (int k = 0; cases && k < cases->size(); ++k)
                    texts->appendStr(static_cast<Container*>(cases->at(k))->str());
                path->writeEnumValuesCount(v, texts.get(), c);
            } else {
                // A value that cannot select a case is written itself, with its own size as the
                // count.
                path->writeValueCount(v, v->size());
            }
            break;
        case FORMAT_BINARY: path->writeBinaryEncodingAngleUnitsCount(v, e, s_.angleUnits, c); break;
        case FORMAT_BINBLOCK: path->writeBinBlockEncodingAngleUnitsCount(v, e, s_.angleUnits, c); break;
        case FORMAT_CONTAINER: path->writeObjectEncodePrecision(v, e, s_.digitsGiven, p); break;
        case FORMAT_REG:
            path->writeRegisterCountIncrementName(v, c, s_.increment, text(TransText::WriteRegName));
            break;
        case FORMAT_MEM:
            path->writeMemoryCountIncrementName(v, c, s_.increment, text(TransText::WriteMemName));
            break;
        default: break;
        }
    }
    // The flush comes after the whole list, so the end-of-line setting applies once per
    // transaction and not once per value. Containers flush without it; register and memory writes
    // do not flush here.
    if (s_.format == FORMAT_CONTAINER) path->writeBufferContents(false);
    else if (s_.format != FORMAT_REG && s_.format != FORMAT_MEM) path->writeBufferContents(s_.eol != 0);
    return this;
}

// Works in two passes: the first finds or makes a target for each name, the second reads into them
// in the same order. An unknown name or bad encoding thus raises before data is taken from the
// path.
IOTrans* IOTrans::readWithDevice(TermSymTab* symTab, IOPath* path) {
    path->consumeFieldTerminators(true);
    if (exprs_[ItemExpr])
        if (Container* item = exprs_[ItemExpr]->evalWith(symTab)) path->itemStr(item->str());
    const int f = s_.format;
    const bool place = f == FORMAT_REG || f == FORMAT_MEM;
    int placeEncoding = 0;
    std::int32_t placeOffset = 0;
    const char* placeName = place ? text(f == FORMAT_REG ? TransText::ReadRegName : TransText::ReadMemName) : nullptr;
    // The named place has to be resolved before the targets are chosen, because its encoding
    // decides whether a variable becomes a real or an integer. The encoding and offset filled in
    // here are reused for every read below.
    if (place) path->readPlace(placeName ? placeName : "", f == FORMAT_MEM, placeEncoding, placeOffset);
    int e = s_.encoding;
    std::int32_t m = 20, k = 0;
    if (f == FORMAT_TEXT && e != ENCODING_DEFAULT) {
        // With no width given, m keeps its default of 20 and is passed along with widthGiven as
        // false. For the CHAR encoding the character count k is passed in place of m.
        if (s_.widthGiven) m = fieldNumber(exprs_[WidthExpr], symTab, "Max Num Chars (MAXFW) transaction field");
        if (e == ENCODING_CHAR) k = fieldNumber(exprs_[CharCountExpr], symTab, "Num Chars transaction field");
    }
    Owned<List> dims = f == FORMAT_CONTAINER ? Owned<List>() : dimensionList(exprs_[ArrayExpr], symTab);
    // For these three formats the encoding picks the target type. Register and memory reads go by
    // the place's encoding instead, and an I/O status goes into an integer.
    const bool typed = f == FORMAT_TEXT || f == FORMAT_BINARY || f == FORMAT_BINBLOCK;
    auto coordFields = [&] {
        return static_cast<int>(fieldNumber(exprs_[CoordFieldsExpr], symTab, "Num Coord Fields transaction field"));
    };

    // Every target is found or made before anything is read. Most READs name one or two
    // variables: their targets stay off the heap.
    const std::vector<std::string>& names = readNames();
    std::vector<Owned<Container>> discards;
    Container* few[4];
    // The heap array is sized only when there are more than four names; with four or fewer it
    // stays empty, and that emptiness selects the local array. Each name adds exactly one entry,
    // so neither array can overflow and targets[i] belongs to names[i].
    std::vector<Container*> many(names.size() > std::size(few) ? names.size() : 0);
    Container** targets = many.empty() ? few : many.data();
    std::size_t count = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (f == FORMAT_CONTAINER) {
            // NULL discards the value; a name that holds no value yet takes it.
            if (isNullName(name)) {
                // The null entry keeps the targets in step with the names. The object is still
                // read later, so the next name receives the next object.
                targets[count++] = nullptr;
                continue;
            }
            const int at = readNamePlace(symTab, i);
            if (at < 0) errNumberWithStr(603, name.c_str());
            targets[count++] = static_cast<Container*>(symTab->valueAtKnownOffset(at));
            continue;
        }
        const TargetType type = typed                              ? targetTypeFor(e)
                                : place && placeEncoding == ENCODING_REAL32 ? TargetType{Real::classRecord(), EVAL_REAL}
                                                                            : TargetType{LongInt::classRecord(), EVAL_INT32};
        if (isNullName(name)) {
            // The read needs somewhere to put data that is thrown away. The list owns this value
            // until the method returns; the target is a plain pointer to the object itself, so it
            // survives growth of the list.
            discards.emplace_back(static_cast<Container*>(type.cls->new_()));
            targets[count++] = discards.back().get();
        } else {
            const int at = readNamePlace(symTab, i);
            if (at < 0) errNumberWithStr(603, name.c_str());
            auto* t = static_cast<Container*>(symTab->valueAtKnownOffset(at));
            // A value of the right evaluation type is filled in place. Otherwise a fresh one is
            // put into the variable: a text variable read as REAL gets a new Real. The table then
            // owns it, and the target only points at it.
            if (!t || t->evaltype() != type.evaltype) {
                t = static_cast<Container*>(type.cls->new_());
                symTab->atNamePutValueOwnedDirty(name.c_str(), t, 1, 1);
            }
            targets[count++] = t;
        }
        // The number of coordinate fields is set on the target before the read, for discarded
        // values as well.
        if (e == ENCODING_COORD && typed) targets[count - 1]->numExplicitFields(static_cast<std::int16_t>(coordFields()));
    }
    // Reading to the end leaves nothing for a second variable, so more than one name is refused
    // before the first read. NULL counts as a name here: "a, NULL" gives a count of 2 and raises
    // 640.
    if (s_.readToEnd && count > 1) {
        errAddInfo("Multiple output variables not allowed in ");
        errAddInfo("Read to End operation.");
        errNumberWithStrStr(640, "1 variable", std::to_string(count).c_str());
    }

    for (std::size_t i = 0; i < count; ++i) {
        Container* t = targets[i];
        if (place) {
            if (f == FORMAT_REG)
                path->readRegisterCountIncrementEncodingOffsetName(t, dims.get(), s_.increment, placeEncoding, placeOffset,
                                                                   placeName);
            else
                path->readMemoryCountIncrementEncodingOffsetName(t, dims.get(), s_.increment, placeEncoding, placeOffset,
                                                                 placeName);
            continue;
        }
        switch (f) {
        case FORMAT_TEXT:
            switch (e) {
            case ENCODING_CHAR:
                path->readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
                    t, 1, 1, 0, 0, k, "", dims.get(), s_.readToEnd, s_.asQStr);
                break;
            case ENCODING_STR: case ENCODING_QSTR: case ENCODING_INT32: case ENCODING_OCT: case ENCODING_HEX:
            case ENCODING_REAL:
                path->readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
                    t, e, 1, 0, s_.widthGiven, m, "", dims.get(), s_.readToEnd, s_.asQStr);
                break;
            case ENCODING_TOKEN: {
                const char* set = text(TransText::TokenChars);
                path->readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
                    t, ENCODING_TOKEN, 1, 0, s_.tokenMode, 0, set ? set : "", dims.get(), s_.readToEnd, s_.asQStr);
                break;
            }
            case ENCODING_COORD:
                path->readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
                    t, e, coordFields(), s_.angleUnits, s_.widthGiven, m, "", dims.get(), s_.readToEnd, s_.asQStr);
                break;
            case ENCODING_CPX: case ENCODING_PCX:
                path->readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
                    t, e, 2, s_.angleUnits, s_.widthGiven, m, "", dims.get(), s_.readToEnd, s_.asQStr);
                break;
            case ENCODING_TIMESTAMP:
                path->readTimeStampFormatCountToEnd(t, s_.timeStampKind, dims.get(), s_.readToEnd);
                break;
            default: break;
            }
            break;
        case FORMAT_BINARY:
            // The field count is worked out as an argument, so an encoding without a binary form
            // raises before this read starts. HEX, for example, passes the target table above but
            // is refused here.
            path->readBinaryEncodingNumFieldsAngleUnitsCountToEnd(
                t, e, binaryFields(e, true, e == ENCODING_COORD ? coordFields() : 1), s_.angleUnits, dims.get(),
                s_.readToEnd);
            break;
        case FORMAT_BINBLOCK:
            path->readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(
                t, e, binaryFields(e, false, e == ENCODING_COORD ? coordFields() : 1), s_.angleUnits, dims.get(),
                s_.endFlag != 0);
            break;
        case FORMAT_CONTAINER: {
            // The object is read before the NULL test so that a discarded one is still taken from
            // the path; the owner then frees it at the end of this case.
            Owned<Container> read(path->readObject());
            if (isNullName(names[i])) break;
            // When the classes match, the contents are copied and the variable keeps its value
            // object. Otherwise, or when the variable was empty, the object just read is released
            // into the table, which takes over ownership.
            if (t && read && read->class_() == t->class_()) {
                t->copyFrom(read.get());
            } else {
                symTab->atNamePutValueOwnedDirty(names[i].c_str(), read.release(), 1, 1);
            }
            break;
        }
        case FORMAT_IOSTATUS: path->getStatusPara(t, s_.statusKind); break;
        default: break;
        }
    }
    return this;
}

// Parses the name list only when its text differs from the last one, so repeated runs reuse the
// names. The known flag is needed because an empty text would otherwise equal the initial cache
// and look already parsed.
const std::vector<std::string>& IOTrans::readNames() {
    const std::string_view text = exprs_[ExprList] ? exprs_[ExprList]->textAt(0) : "";
    if (!readNames_.known || text != readNames_.text) {
        // Parsed in full before the old names go: a bad name raises and keeps nothing.
        std::vector<std::string> names = parseReadNames(text);
        readNames_.text.assign(text);
        readNames_.names = std::move(names);
        readNames_.known = true;
        // The places are indexed like the names, so a new name list makes the old offsets
        // meaningless and the next lookup must resolve them again.
        readNames_.placed = false;
    }
    return readNames_.names;
}

// Gives the table offset of name i; callers treat a negative one as an unknown variable. readNames
// must have run first, and i must be below the number of names.
int IOTrans::readNamePlace(const TermSymTab* symTab, std::size_t i) {
    ReadNames& r = readNames_;
    // Offsets hold for one table layout only. The layout is compared on each call, so running
    // against a differently laid out table resolves all the names again, not just name i.
    if (!r.placed || r.placedIn != symTab->layout()) {
        r.places.resize(r.names.size());
        for (std::size_t k = 0; k < r.names.size(); ++k) r.places[k] = symTab->offsetOfName(r.names[k].c_str());
        r.placedIn = symTab->layout();
        r.placed = true;
    }
    return r.places[i];
}

IOTrans* IOTrans::waitWithDevice(TermSymTab* symTab, IOPath* path) {
    switch (s_.format) {
    case WAIT_INTERVAL: {
        Container* v = exprs_[IntervalExpr] ? exprs_[IntervalExpr]->evalWith(symTab) : nullptr;
        const double t = v ? v->realValue() : 0;
        // Written as a negated comparison so that a NaN, which compares false with everything,
        // returns at once along with zero and negative times.
        if (!(t > 0)) return this;
        const double end = clockUnixSeconds() + t;
        while (clockUnixSeconds() < end) pollWait(-1, 0, end);
        return this;
    }
    case WAIT_SPOLL: {
        Container* v = exprs_[MaskExpr] ? exprs_[MaskExpr]->evalWith(symTab) : nullptr;
        // Only the low 8 bits can match a serial poll status, so the mask is reduced before the
        // zero test: 256 becomes 0 and raises 402. A zero mask could match no bit.
        const int mask = (v ? v->longValue() : 0) % 256;
        if (mask == 0) errNumberWithStrStr(402, "Mask", "non-zero");
        for (;;) {
            const int status = path->serialPoll() % 256;
            const bool set = (status & mask) != 0;
            // A nonzero condition waits until at least one masked bit is set, a zero one until all
            // of them are clear. With mask 0x41 and status 0x40, the first is done and the second
            // polls again.
            if (set == (s_.spollCondition != 0)) return this;
            // Between polls the wait yields a millisecond, and a Stop ends it.
            pollWait(-1, 0, clockUnixSeconds() + 0.001);
        }
    }
    default: return waitForPlace(symTab, path);
    }
}

namespace {

// A register's value as WAIT compares it: bytes on their low 8 bits, words on 16, long
// words as 32-bit integers.
std::int64_t placeValue(Container* v, int encoding) {
    // A missing mask or comparison value counts as 0.
    if (!v) return 0;
    switch (encoding) {
    case ENCODING_BYTE: return v->longValue() & 0xFF;
    case ENCODING_WORD16: return v->longValue() & 0xFFFF;
    // Going through 64 bits keeps unsigned long words in range before they are cut to 32, so
    // 4294967295 becomes -1. Masks, reads and comparison values all pass through this function and
    // so agree on sign.
    default: return static_cast<std::int32_t>(static_cast<std::int64_t>(v->realValue()));
    }
}

}  // namespace

// Polls one register or memory location until its masked value meets the condition. The place and
// the mask are settled once before the loop; the comparison value is evaluated again after each
// read, so it may change during the wait.
IOTrans* IOTrans::waitForPlace(TermSymTab* symTab, IOPath* path) {
    const bool memory = s_.format == WAIT_MEM;
    const char* name = text(memory ? TransText::ReadMemName : TransText::ReadRegName);
    int encoding = 0;
    std::int32_t offset = 0;
    path->readPlace(name ? name : "", memory, encoding, offset);
    // A 32-bit real place is read and compared as a 32-bit integer, so the mask works on whole
    // bits. The change has to come before the access check, which does not list REAL32.
    if (encoding == ENCODING_REAL32) encoding = ENCODING_WORD32;
    // No other access type has a comparison: such a wait could never end.
    if (encoding != ENCODING_BYTE && encoding != ENCODING_WORD16 && encoding != ENCODING_WORD32)
        errNumberWithStrStr(313, memory ? "WAIT MEM" : "WAIT REG", " for this access type");
    const std::int64_t mask = placeValue(exprs_[MaskExpr] ? exprs_[MaskExpr]->evalWith(symTab) : nullptr, encoding);
    // One integer serves all the polls, and its owner frees it whether the wait ends normally or
    // by an error.
    Owned<LongInt> read(static_cast<LongInt*>(LongInt::new_()));
    for (;;) {
        if (memory)
            path->readMemoryCountIncrementEncodingOffsetName(read.get(), nullptr, false, encoding, offset, name);
        else
            path->readRegisterCountIncrementEncodingOffsetName(read.get(), nullptr, false, encoding, offset, name);
        // The mask applies to the value read: 0x35 under mask 0x0F gives 0x05. That is nonzero, so
        // a wait for set ends and a wait for clear goes on, while an equality wait ends if the
        // comparison value is 5.
        const std::int64_t masked = placeValue(read.get(), encoding) & mask;
        bool done = false;
        if (s_.waitCondition == WAIT_CLEAR) {
            done = masked == 0;
        } else if (s_.waitCondition == WAIT_SET) {
            done = masked != 0;
        } else {
            Container* equal = exprs_[EqualExpr] ? exprs_[EqualExpr]->evalWith(symTab) : nullptr;
            done = masked == placeValue(equal, encoding);
        }
        if (done) return this;
        // Between reads the wait yields a millisecond, and a Stop ends it.
        pollWait(-1, 0, clockUnixSeconds() + 0.001);
    }
}

}  // namespace qel
