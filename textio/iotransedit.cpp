// The exchange of a transaction's settings with the transaction editor.

#include <string>

#include "expr/symbolicexpr.h"
#include "runtime/namederrors.h"
#include "textio/iotrans.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"
#include "values/cstring.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {

namespace {

// The editor shows prefix, token set and state command as quoted strings, while the transaction
// keeps them plain. Null counts as an empty text; unquoted is the way back.
std::string quoted(const char* text) { return CString::convertToQStr(text ? text : ""); }
std::string unquoted(const std::string& text) { return CString::revertFromQStr(text.c_str()); }

// Picks the encodings that take sign, digits and, apart from INT32, notation. INT16 and REAL32 are
// not among them. Load and unload both ask this, so a change here moves both directions together.
bool isNumericFamily(std::int16_t e) {
    return e == ENCODING_INT32 || e == ENCODING_REAL || e == ENCODING_COORD || e == ENCODING_CPX || e == ENCODING_PCX;
}

// CHAR is left out because it reads by a character count; TOKEN and time stamps have no width when
// read either.
bool readsWithWidth(std::int16_t e) {
    return e == ENCODING_STR || e == ENCODING_QSTR || e == ENCODING_OCT || e == ENCODING_HEX || isNumericFamily(e);
}

// Which of date, time and hour format a time-stamp kind shows.
struct StampParts {
    bool date, time, hour;
};

// A date alone needs no time or hour format, and an elapsed time shows a time but no 12 or 24 hour
// choice. An unknown kind raises an error, and as nothing is returned after that, raiseNamed must
// not come back.
StampParts stampParts(std::int16_t kind, const IOTrans* trans) {
    switch (kind) {
    case STAMP_DATE_TIME:
    case STAMP_TIME_DATE: return {true, true, true};
    case STAMP_DATE: return {true, false, false};
    case STAMP_TIME: return {false, true, true};
    case STAMP_DELTIME: return {false, true, false};
    default: raiseNamed(trans, NamedError::unknownTimeStampEncoding);
    }
}

}  // namespace

// Fills the buffer with starting values. The choice lists must already be set up, because offers()
// decides which codes can be preselected: WRITE is preferred to READ, and with neither the mode
// code stays as it was.
void IOTrans::initTransBuffer(TransBuffer& b) const {
    if (b.mode.offers(IO_WRITE)) b.mode.code = IO_WRITE;
    else if (b.mode.offers(IO_READ)) b.mode.code = IO_READ;
    if (b.command.offers(COMMAND_RESET)) b.command.code = COMMAND_RESET;
    // A command is an expression, so its empty default is a quoted empty string and not empty
    // text.
    b.cmnd = "\"\"";
    if (b.ioStatus.offers(0)) b.ioStatus.code = 0;
    if (b.ioControl.offers(0)) b.ioControl.code = 0;
    b.interval = "1";
    b.mask = "0x1";
    b.spollCondition = WAIT_SET;
    b.waitCondition = WAIT_EQUAL;
    b.equal = "0x1";
    if (b.itemModes()) b.item = "b";
    // One format serves both directions, although only the write list is asked: TEXT if offered
    // there, else BINARY.
    const std::int16_t format = b.writeFormat.offers(FORMAT_TEXT) ? FORMAT_TEXT : FORMAT_BINARY;
    b.writeFormat.code = b.readFormat.code = format;
    b.containerEncoding = ENCODING_DEFAULT;
    b.writeTextEncoding = b.readTextEncoding = ENCODING_REAL;
    b.writeBinaryEncoding = b.readBinaryEncoding = ENCODING_REAL;
    b.writeBinBlockEncoding = b.readBinBlockEncoding = ENCODING_REAL;
    // Zero is the plain choice for each of these: right-justified, standard notation, plain
    // tokens, no prefix and a sign for minus only.
    b.increment = b.justify = b.notation = b.tokenMode = b.prefixMode = b.sign = 0;
    b.digitsFlag = b.widthFlag = b.arrayFlag = b.readToEnd = false;
    // The texts get values although their flags are off, so an option switched on later already
    // has something to store.
    b.digits = "6";
    b.width = "20";
    b.charCount = "1";
    b.tokenChars = "\"123xyz ,*...\"";
    b.prefix = "\"\"";
    b.coordFields = "2";
    // Comes from the running session and not from a constant, so the default can differ between
    // sessions.
    b.angleUnits = runSession().angleUnit;
    b.writeTimeStamp = b.readTimeStamp = STAMP_DATE_TIME;
    b.dateFormat = DATE_WDMY;
    b.timeFormat = TIME_HMS;
    b.hourFormat = HOUR_24;
    b.array.clear();
    b.eolFlag = b.endFlag = true;
    b.caseList = "\"F1\",\"F2\",\"F3\"";
    // Depends on the mode chosen at the top of this method. loadWrite and loadRead replace the
    // text, but for EXECUTE and WAIT it stays as set here.
    b.main = b.mode.code == IO_WRITE ? "a" : b.mode.code == IO_READ ? "x" : "";
}

IOTrans* IOTrans::loadTransBuffer(TransBuffer& b) {
    // Defaults come first, and the load methods then overwrite just what the transaction uses, so
    // options of other modes and formats show their starting values.
    initTransBuffer(b);
    b.enabled = isEnabled();
    b.bogus = isBogus();
    b.mode.code = s_.mode;
    // Loading can also change the transaction: it takes the editor's target as its device name
    // when it has none, and loses its device name when the buffer has no target.
    if (b.hasTarget()) {
        // A transaction that names no instrument yet takes the one the editor shows.
        if (!deviceName_) deviceName_ = b.target.name;
        else b.target.name = *deviceName_;
        // The defaults do not include an address, so without an expression the buffer keeps the
        // one it had.
        if (exprs_[AddressExpr]) b.address = exprTextOf(AddressExpr);
    } else {
        deviceName_.reset();
    }
    b.addressType = s_.addressType;
    switch (s_.mode) {
    case IO_WRITE: loadWrite(b); break;
    case IO_READ: loadRead(b); break;
    case IO_EXECUTE:
        b.command.code = s_.command;
        if (exprs_[CommandExpr]) b.cmnd = exprTextOf(CommandExpr);
        break;
    case IO_WAIT: loadWait(b); break;
    default: break;
    }
    // A buffer without item modes has no field for the item, so the expression is removed from the
    // transaction itself and not merely hidden.
    if (!b.itemModes()) dropExpr(ItemExpr);
    return this;
}

void IOTrans::loadWrite(TransBuffer& b) {
    b.writeFormat.code = s_.format;
    if (b.itemModes() && exprs_[ItemExpr]) b.item = exprTextOf(ItemExpr);
    const std::int16_t e = s_.encoding;
    // Copies the digits when they are switched on and an expression exists. With digitsGiven 0 the
    // flag is off and the buffer keeps its default "6".
    auto loadDigits = [&] {
        b.digitsFlag = s_.digitsGiven != 0;
        if (s_.digitsGiven && exprs_[DigitsExpr]) b.digits = exprTextOf(DigitsExpr);
    };
    switch (s_.format) {
    case FORMAT_TEXT:
        b.writeTextEncoding = e;
        if (e == ENCODING_STR || e == ENCODING_QSTR) loadDigits();
        if (e == ENCODING_OCT || e == ENCODING_HEX) {
            b.prefixMode = s_.prefixMode;
            // The prefix text matters for PREFIX_TEXT alone; the other prefix modes leave the
            // default in the buffer.
            if (s_.prefixMode == PREFIX_TEXT) b.prefix = quoted(text(TransText::PrefixText));
            loadDigits();
        }
        if (e == ENCODING_PCX) b.angleUnits = s_.angleUnits;
        if (isNumericFamily(e)) {
            b.sign = s_.signMode;
            b.digitsFlag = s_.digitsGiven != 0;
            // An INT has no notation, so its setting is neither shown here nor written back by
            // unloadWrite.
            if (e != ENCODING_INT32) b.notation = s_.notation;
            // A notation other than standard uses the digits even when the flag is off. For a REAL
            // with NOTATION_FIXED, digitsGiven 0 and digits "3", the buffer shows the flag off but
            // the text "3".
            if ((s_.digitsGiven || (e != ENCODING_INT32 && s_.notation)) && exprs_[DigitsExpr])
                b.digits = exprTextOf(DigitsExpr);
        }
        if (e == ENCODING_TIMESTAMP) {
            // Raises on an unknown kind before the buffer takes it. Formats that the kind does not
            // show keep their defaults: for STAMP_DATE only dateFormat is copied.
            const StampParts parts = stampParts(s_.timeStampKind, this);
            b.writeTimeStamp = s_.timeStampKind;
            if (parts.date) b.dateFormat = s_.dateFormat;
            if (parts.time) b.timeFormat = s_.timeFormat;
            if (parts.hour) b.hourFormat = s_.hourFormat;
        }
        // Width and justification apply to every text encoding when writing; reading limits the
        // width to readsWithWidth.
        b.widthFlag = s_.widthGiven != 0;
        if (s_.widthGiven && exprs_[WidthExpr]) b.width = exprTextOf(WidthExpr);
        b.justify = s_.justify;
        break;
    case FORMAT_BYTE: break;
    case FORMAT_CASE:
        if (exprs_[CaseListExpr]) b.caseList = exprTextOf(CaseListExpr);
        break;
    // BINARY and BINBLOCK have separate encoding fields in the buffer, and the conditional picks
    // which of them is assigned.
    case FORMAT_BINARY:
    case FORMAT_BINBLOCK:
        (s_.format == FORMAT_BINARY ? b.writeBinaryEncoding : b.writeBinBlockEncoding) = e;
        if (e == ENCODING_PCX) b.angleUnits = s_.angleUnits;
        break;
    case FORMAT_CONTAINER:
        b.containerEncoding = e;
        // Containers take digits for waveforms and spectra as well as for the numeric family, but
        // no sign, notation or width.
        if (isNumericFamily(e) || e == ENCODING_WF || e == ENCODING_SPEC) loadDigits();
        break;
    case FORMAT_REG:
    case FORMAT_MEM:
        // The format selects both the stored name and the buffer field. An absent name is null,
        // and then the field is not told to show anything.
        if (const char* n = text(s_.format == FORMAT_REG ? TransText::WriteRegName : TransText::WriteMemName))
            (s_.format == FORMAT_REG ? b.writeReg : b.writeMem).show(n);
        b.increment = s_.increment;
        break;
    case FORMAT_STATE:
        b.stateCommandFlag = s_.stateHasCommand != 0;
        if (s_.stateHasCommand) b.stateCommand = quoted(text(TransText::StateCommand));
        break;
    case FORMAT_IOCONTROL: b.ioControl.code = s_.controlKind; break;
    // A format without a write case, such as IOSTATUS, raises an error instead of loading a
    // partial line.
    default: raiseNamed(this, NamedError::unknownIOFormat);
    }
    // BYTE and STATE take neither dimensions nor EOL, so the buffer keeps its defaults: no array,
    // EOL on.
    if (s_.format != FORMAT_BYTE && s_.format != FORMAT_STATE) {
        b.arrayFlag = s_.isArray != 0;
        // The dimensions are loaded even when isArray is 0, so they can be seen again if the array
        // is switched back on; an absent expression gives empty text.
        b.array = exprTextOf(ArrayExpr);
        b.eolFlag = s_.eol != 0;
    }
    b.main = exprTextOf(ExprList);
}

void IOTrans::loadRead(TransBuffer& b) {
    b.readFormat.code = s_.format;
    if (b.itemModes() && exprs_[ItemExpr]) b.item = exprTextOf(ItemExpr);
    const std::int16_t e = s_.encoding;
    switch (s_.format) {
    case FORMAT_TEXT:
        b.readTextEncoding = e;
        if (e == ENCODING_CHAR && exprs_[CharCountExpr]) b.charCount = exprTextOf(CharCountExpr);
        // Width, coordinate fields, angle units and the quoted-string option are loaded for these
        // encodings alone; for the rest the width flag stays off.
        if (readsWithWidth(e)) {
            b.widthFlag = s_.widthGiven != 0;
            if (s_.widthGiven && exprs_[WidthExpr]) b.width = exprTextOf(WidthExpr);
            if (e == ENCODING_COORD && exprs_[CoordFieldsExpr]) b.coordFields = exprTextOf(CoordFieldsExpr);
            if (e == ENCODING_PCX) b.angleUnits = s_.angleUnits;
            b.readQStr = s_.asQStr != 0;
        }
        if (e == ENCODING_TOKEN) {
            b.tokenMode = s_.tokenMode;
            // Only these two modes use a token set. A plain token read leaves the sample set from
            // the defaults in the buffer.
            if (s_.tokenMode == TOKEN_INCLUDE || s_.tokenMode == TOKEN_EXCLUDE)
                b.tokenChars = quoted(text(TransText::TokenChars));
        }
        if (e == ENCODING_TIMESTAMP) {
            // Called just for its check, which raises on an unknown kind; a read shows no date,
            // time or hour format, so the result is dropped.
            stampParts(s_.timeStampKind, this);
            b.readTimeStamp = s_.timeStampKind;
        }
        break;
    case FORMAT_BINARY:
    case FORMAT_BINBLOCK:
        (s_.format == FORMAT_BINARY ? b.readBinaryEncoding : b.readBinBlockEncoding) = e;
        if (e == ENCODING_COORD && exprs_[CoordFieldsExpr]) b.coordFields = exprTextOf(CoordFieldsExpr);
        if (e == ENCODING_PCX) b.angleUnits = s_.angleUnits;
        // The end flag is an option of BINBLOCK, so BINARY keeps the default of true.
        if (s_.format == FORMAT_BINBLOCK) b.endFlag = s_.endFlag != 0;
        break;
    case FORMAT_REG:
    case FORMAT_MEM:
        if (const char* n = text(s_.format == FORMAT_REG ? TransText::ReadRegName : TransText::ReadMemName))
            (s_.format == FORMAT_REG ? b.readReg : b.readMem).show(n);
        b.increment = s_.increment;
        break;
    case FORMAT_IOSTATUS: b.ioStatus.code = s_.statusKind; break;
    // BYTE, CASE and CONTAINER have no options to load here. Unlike loadWrite, an unknown format
    // passes without an error.
    default: break;
    }
    // A container brings its own shape, so no dimensions are loaded. For the others the
    // read-to-end dimension is shown by its own flag and is not part of the array text.
    if (s_.format != FORMAT_CONTAINER) {
        b.readToEnd = s_.readToEnd != 0;
        b.array = exprTextOf(ArrayExpr);
    }
    b.main = exprTextOf(ExprList);
}

void IOTrans::loadWait(TransBuffer& b) {
    // For a WAIT the format field holds the wait kind, so it is matched against WAIT codes: 2
    // means REG here, not CASE.
    b.waitKind.code = s_.format;
    switch (s_.format) {
    case WAIT_INTERVAL:
        if (exprs_[IntervalExpr]) b.interval = exprTextOf(IntervalExpr);
        break;
    case WAIT_SPOLL:
        if (exprs_[MaskExpr]) b.mask = exprTextOf(MaskExpr);
        b.spollCondition = s_.spollCondition;
        break;
    case WAIT_REG:
    case WAIT_MEM:
        if (exprs_[MaskExpr]) b.mask = exprTextOf(MaskExpr);
        b.waitCondition = s_.waitCondition;
        // The comparison value is used by the EQUAL condition alone; otherwise the default "0x1"
        // stays in the buffer.
        if (s_.waitCondition == WAIT_EQUAL && exprs_[EqualExpr]) b.equal = exprTextOf(EqualExpr);
        // A WAIT on a place uses the same name and buffer field as a READ of it, so one register
        // name serves both modes.
        if (const char* n = text(s_.format == WAIT_REG ? TransText::ReadRegName : TransText::ReadMemName))
            (s_.format == WAIT_REG ? b.readReg : b.readMem).show(n);
        break;
    default: break;
    }
}

// Writes the buffer back into the transaction. The settings are not reset first: only those used
// by the chosen mode and format are written, and the others keep their earlier values.
IOTrans* IOTrans::unloadTransBuffer(const TransBuffer& b) {
    bogus(b.bogus);
    enabled(b.enabled);
    s_.mode = b.mode.code;
    if (b.hasTarget()) {
        deviceName_ = b.target.name;
        // Creates the address expression even for empty text, so after an unload with a target the
        // slot is filled. Without a target, name, address and address type stay as they are.
        exprText(AddressExpr, b.address.c_str());
        s_.addressType = b.addressType;
    }
    if (s_.mode == IO_READ || s_.mode == IO_WRITE) {
        // An empty main field is stored as "unknown", so a READ or WRITE does not get an empty
        // expression list from the editor.
        exprText(ExprList, b.main.empty() ? "unknown" : b.main.c_str());
        if (b.itemModes()) exprText(ItemExpr, b.item.c_str());
        else dropExpr(ItemExpr);
    }
    switch (s_.mode) {
    case IO_WRITE: unloadWrite(b); break;
    case IO_READ: unloadRead(b); break;
    case IO_EXECUTE:
        // The field is set directly because the mode has already come from the buffer. The command
        // text is stored for every command, not just for CMND.
        s_.command = b.command.code;
        exprText(CommandExpr, b.cmnd.c_str());
        break;
    case IO_WAIT: unloadWait(b); break;
    default: break;
    }
    return this;
}

void IOTrans::unloadWrite(const TransBuffer& b) {
    // Must be set before the switch and before the array test at the end, since both read it from
    // s_.
    s_.format = b.writeFormat.code;
    auto unloadDigits = [&] {
        // With the flag off the digits expression is left as it was; the flag decides whether it
        // counts.
        s_.digitsGiven = b.digitsFlag;
        if (b.digitsFlag) exprText(DigitsExpr, b.digits.c_str());
    };
    switch (s_.format) {
    case FORMAT_TEXT: {
        const std::int16_t e = s_.encoding = b.writeTextEncoding;
        if (e == ENCODING_STR || e == ENCODING_QSTR) unloadDigits();
        if (e == ENCODING_OCT || e == ENCODING_HEX) {
            s_.prefixMode = b.prefixMode;
            if (b.prefixMode == PREFIX_TEXT) text(TransText::PrefixText, unquoted(b.prefix).c_str());
            unloadDigits();
        }
        if (e == ENCODING_PCX) s_.angleUnits = b.angleUnits;
        if (isNumericFamily(e)) {
            s_.signMode = b.sign;
            s_.digitsGiven = b.digitsFlag;
            if (e != ENCODING_INT32) s_.notation = b.notation;
            // Mirrors the test in loadWrite: a non-standard notation needs the digits even without
            // the flag. The two tests must stay alike, or digits would be lost on the way through
            // the editor.
            if (b.digitsFlag || (e != ENCODING_INT32 && b.notation)) exprText(DigitsExpr, b.digits.c_str());
        }
        if (e == ENCODING_TIMESTAMP) {
            // The kind is checked before it is stored, so an unknown one raises and leaves
            // timeStampKind as it was.
            const StampParts parts = stampParts(b.writeTimeStamp, this);
            s_.timeStampKind = b.writeTimeStamp;
            if (parts.date) s_.dateFormat = b.dateFormat;
            if (parts.time) s_.timeFormat = b.timeFormat;
            if (parts.hour) s_.hourFormat = b.hourFormat;
        }
        s_.widthGiven = b.widthFlag;
        if (b.widthFlag) exprText(WidthExpr, b.width.c_str());
        s_.justify = b.justify;
        break;
    }
    case FORMAT_CASE: exprText(CaseListExpr, b.caseList.c_str()); break;
    case FORMAT_BINARY:
    case FORMAT_BINBLOCK:
        s_.encoding = s_.format == FORMAT_BINARY ? b.writeBinaryEncoding : b.writeBinBlockEncoding;
        if (s_.encoding == ENCODING_PCX) s_.angleUnits = b.angleUnits;
        break;
    case FORMAT_CONTAINER:
        s_.encoding = b.containerEncoding;
        if (isNumericFamily(s_.encoding) || s_.encoding == ENCODING_WF || s_.encoding == ENCODING_SPEC) unloadDigits();
        break;
    case FORMAT_REG:
        // The name is set even when the field is empty: c_str() is not null, so the transaction
        // then has an empty name and not an absent one.
        text(TransText::WriteRegName, b.writeReg.name.c_str());
        s_.increment = b.increment;
        break;
    case FORMAT_MEM:
        text(TransText::WriteMemName, b.writeMem.name.c_str());
        s_.increment = b.increment;
        break;
    case FORMAT_STATE:
        s_.stateHasCommand = b.stateCommandFlag;
        // The command text goes back to its plain form and is replaced only while the flag is on.
        if (b.stateCommandFlag) text(TransText::StateCommand, unquoted(b.stateCommand).c_str());
        break;
    case FORMAT_IOCONTROL: s_.controlKind = b.ioControl.code; break;
    default: break;
    }
    if (s_.format != FORMAT_BYTE && s_.format != FORMAT_STATE) {
        s_.isArray = b.arrayFlag;
        // Switching the array off leaves the old expression in place, where loadWrite finds it
        // again. A READ works differently and drops it when the text is empty.
        if (s_.isArray) exprText(ArrayExpr, b.array.c_str());
        s_.eol = b.eolFlag;
    }
}

void IOTrans::unloadRead(const TransBuffer& b) {
    // Set before the switch so that only BINBLOCK can clear it: a NOEND is gone once the line is
    // changed to TEXT.
    s_.endFlag = 1;
    s_.format = b.readFormat.code;
    switch (s_.format) {
    case FORMAT_TEXT: {
        const std::int16_t e = s_.encoding = b.readTextEncoding;
        if (e == ENCODING_CHAR) exprText(CharCountExpr, b.charCount.c_str());
        if (readsWithWidth(e)) {
            s_.widthGiven = b.widthFlag;
            if (b.widthFlag) exprText(WidthExpr, b.width.c_str());
            if (e == ENCODING_COORD) exprText(CoordFieldsExpr, b.coordFields.c_str());
            if (e == ENCODING_PCX) s_.angleUnits = b.angleUnits;
            // Follows from the encoding: 1 for QSTR and 0 for the other encodings read with a
            // width.
            s_.asQStr = e == ENCODING_QSTR;
        }
        if (e == ENCODING_TOKEN) {
            s_.tokenMode = b.tokenMode;
            if (b.tokenMode == TOKEN_INCLUDE || b.tokenMode == TOKEN_EXCLUDE)
                text(TransText::TokenChars, unquoted(b.tokenChars).c_str());
        }
        if (e == ENCODING_TIMESTAMP) {
            // Checks the kind before it is stored; the parts it returns are not needed for a read.
            stampParts(b.readTimeStamp, this);
            s_.timeStampKind = b.readTimeStamp;
        }
        break;
    }
    case FORMAT_BINARY:
    case FORMAT_BINBLOCK:
        s_.encoding = s_.format == FORMAT_BINARY ? b.readBinaryEncoding : b.readBinBlockEncoding;
        if (s_.encoding == ENCODING_COORD) exprText(CoordFieldsExpr, b.coordFields.c_str());
        if (s_.encoding == ENCODING_PCX) s_.angleUnits = b.angleUnits;
        if (s_.format == FORMAT_BINBLOCK) s_.endFlag = b.endFlag;
        break;
    case FORMAT_REG:
        text(TransText::ReadRegName, b.readReg.name.c_str());
        s_.increment = b.increment;
        break;
    case FORMAT_MEM:
        text(TransText::ReadMemName, b.readMem.name.c_str());
        s_.increment = b.increment;
        break;
    case FORMAT_IOSTATUS: s_.statusKind = b.ioStatus.code; break;
    default: break;
    }
    // Works out isArray from the two inputs. With readToEnd off and no text it is 0 and the
    // dimensions are dropped; with readToEnd on and no text it is 1 and numDimsInReadEntry gives
    // 1; with readToEnd on and the text "3" it is 1 and the count is 2. A container leaves all
    // three as they were.
    if (s_.format != FORMAT_CONTAINER) {
        s_.isArray = 0;
        s_.readToEnd = b.readToEnd;
        if (b.readToEnd) s_.isArray = 1;
        if (b.array.empty()) {
            dropExpr(ArrayExpr);
        } else {
            s_.isArray = 1;
            exprText(ArrayExpr, b.array.c_str());
        }
    }
}

void IOTrans::unloadWait(const TransBuffer& b) {
    s_.format = b.waitKind.code;
    switch (s_.format) {
    case WAIT_INTERVAL: exprText(IntervalExpr, b.interval.c_str()); break;
    case WAIT_SPOLL:
        exprText(MaskExpr, b.mask.c_str());
        s_.spollCondition = b.spollCondition;
        break;
    case WAIT_REG:
    case WAIT_MEM:
        exprText(MaskExpr, b.mask.c_str());
        s_.waitCondition = b.waitCondition;
        // Another condition leaves the old comparison expression in its slot, where waitCondition
        // keeps loadWait from showing it.
        if (b.waitCondition == WAIT_EQUAL) exprText(EqualExpr, b.equal.c_str());
        if (s_.format == WAIT_REG) text(TransText::ReadRegName, b.readReg.name.c_str());
        else text(TransText::ReadMemName, b.readMem.name.c_str());
        break;
    default: break;
    }
}

}  // namespace qel
