/*
 * Turns one transaction line into a transaction object, without an intermediate tree for the line.
 * The first word selects a clause reader, which creates the object through the builder and stores
 * each setting as soon as its words are read, so the order of the code is the order of the words
 * in the line. Optional parts are found with one token of lookahead. The transaction under
 * construction and the current mode are shared by the clause readers; the object must exist before
 * a setting is stored, and it is handed over at the end.
 */
#include "expr/transactiongrammar.h"

#include <string>

#include "expr/exprnode.h"
#include "expr/exprparser.h"
#include "runtime/errors.h"

namespace qel {

namespace {

// Encodings and kinds of the transaction model.
constexpr int modeRead = 0, modeWrite = 1, modeWait = 4;
// The clause readers below also write the real encoding as a plain 20, so a change of encReal has
// to be made there too.
constexpr int encReal = 20, encTimeStamp = 40;

// One line: the transaction it builds and the settings it gives it.
class LineReader {
public:
    LineReader(ExprParser& parser, TransactionBuilder& builder) : p_(parser), b_(builder) {}

    // Consumes the first word and dispatches on it. SEND is the default branch, so the caller must
    // make sure that the line starts with one of the five transaction words. On return t_ gives up
    // the object and the caller owns it.
    Object* read() {
        switch (p_.next()) {
        case T_READ: head(TransactionBuilder::Kind::IO, modeRead); readClauses(); break;
        case T_WRITE: head(TransactionBuilder::Kind::IO, modeWrite); writeClauses(); break;
        case T_WAIT: head(TransactionBuilder::Kind::IO, modeWait); waitClauses(); break;
        case T_EXECUTE: execute(); break;
        default: sendClauses(); break;
        }
        return t_.release();
    }

private:
    // Consumes the lookahead only if it matches, and otherwise leaves it for the next clause.
    // Optional clauses rely on this.
    bool accept(int token) {
        if (p_.peek() != token) return false;
        p_.next();
        return true;
    }
    // Several words share one token, for instance the command words under T_COMMAND; the keyword
    // number tells which of them was written. value() describes the token just consumed, so
    // expect() has to come first.
    int word(int token) {
        p_.expect(token);
        return p_.value().keyword;
    }
    // Returns a copy, which stays valid when later tokens are read.
    std::string quoted() {
        p_.expect(T_STRING);
        return p_.value().text;
    }
    // Starts a transaction and puts it in t_ in place of any earlier one. Settings stored before
    // the call do not carry over. A builder that returns null for the kind makes the line a syntax
    // error.
    void make(TransactionBuilder::Kind kind) {
        Object* made = b_.newTransaction(kind);
        if (!made) p_.syntaxError();
        t_.reset(made);
    }
    void set(TransInt s, int v) { b_.setInt(t_.get(), s, v); }
    // release() gives the tree away: after the call the builder, not this reader, is responsible
    // for it.
    void set(TransExpr s, Owned<ExprNode> tree) { b_.setExpr(t_.get(), s, tree.release()); }
    void set(TransText s, const std::string& text) { b_.setText(t_.get(), s, text.c_str()); }

    // name, name, ...: NAMECONST nodes in a list.
    Owned<ExprNode> nameList() {
        Owned<ExprNode> list(ExprNode::new_()->op(ExprOp::OP_SEQUENCE));
        // Tail of the chain, so that names keep their written order: for "a, b" the list's child
        // is a and b is the sibling of a. At least one name is required, and a comma must be
        // followed by another.
        ExprNode* last = nullptr;
        do {
            p_.expect(T_NAME);
            ExprNode* name = ExprNode::new_()->op(ExprOp::NAMECONST)->opStr(p_.value().text.c_str());
            if (last) last->sibling(name);
            else list->child(name);
            last = name;
        } while (accept(T_COMMA));
        return list;
    }

    // "*", "*, exprs" or "exprs".
    Owned<ExprNode> dimensions() {
        if (!accept(T_STAR)) return p_.parseExprList();
        Owned<ExprNode> splat(ExprNode::new_()->op(ExprOp::ARRAY_SPLAT));
        Owned<ExprNode> list = accept(T_COMMA) ? p_.parseExprList() : Owned<ExprNode>(ExprNode::new_()->op(ExprOp::OP_SEQUENCE));
        // The splat goes in front of the parsed dimensions: "*, 10" becomes a list of splat, then
        // 10. The old first child has to be linked before child() makes the splat the head, or the
        // rest of the list would be lost. For a lone "*" there is no child and the splat stands
        // alone.
        splat->sibling(list->childNode());
        list->child(splat.release());
        return list;
    }

    // Builds the same list as dimensions() does for a lone "*".
    Owned<ExprNode> splatOnly() {
        Owned<ExprNode> list(ExprNode::new_()->op(ExprOp::OP_SEQUENCE));
        list->child(ExprNode::new_()->op(ExprOp::ARRAY_SPLAT));
        return list;
    }

    // Reads the optional device and address. A quoted name counts in every mode, a bare name only
    // outside READ and WRITE, because in READ a bare name already starts the variable list. So
    // WAIT dev:7 stores the name dev, address type 2 and the expression 7; without the colon the
    // type stays 1. mode_ must be set before the call.
    void target() {
        if (p_.peek() != T_STRING && !(mode_ != modeRead && mode_ != modeWrite && p_.peek() == T_NAME)) return;
        p_.next();
        set(TransText::DeviceName, p_.value().text);
        set(TransInt::AddressType, 1);
        if (accept(T_COLON)) {
            set(TransInt::AddressType, 2);
            set(TransExpr::AddressExpr, p_.parseExpr());
        }
    }

    // The common start of READ, WRITE and WAIT. The mode is recorded first because target()
    // depends on it, and the object is made before the first setting.
    void head(TransactionBuilder::Kind kind, int mode) {
        mode_ = mode;
        make(kind);
        set(TransInt::Mode, mode);
        // Zero is the starting value; an encoding word later in the line replaces it. A WRITE
        // without such a word after TEXT keeps it.
        if (mode != modeWait) set(TransInt::Encoding, 0);
        if (mode == modeWrite) set(TransInt::Eol, 0);
        target();
        // ITEM belongs to READ and WRITE only and follows the device; once the word is there, the
        // colon and the expression are required.
        if (mode != modeWait && accept(T_ITEM)) {
            p_.expect(T_COLON);
            set(TransExpr::ItemExpr, p_.parseExpr());
        }
    }

    // Without a colon the setting is not touched.
    void angleUnits() {
        if (accept(T_COLON)) set(TransInt::AngleUnits, word(T_ANGLEUNIT));
    }

    // BINARY and BINBLOCK encodings; false when none follows.
    bool binaryEncoding(bool allowStr, bool readTotal) {
        // Zero means that no usable encoding was found. STR after BINBLOCK ends up here as well,
        // since only BINARY allows it.
        int encoding = 0;
        switch (p_.peek()) {
        case T_STR: encoding = allowStr ? 2 : 0; break;
        case T_INT16: encoding = 10; break;
        case T_INT32: encoding = 11; break;
        case T_REAL: case T_REAL64: encoding = 20; break;
        case T_REAL32: encoding = 24; break;
        case T_COORD: encoding = 21; break;
        case T_CPX: encoding = 22; break;
        case T_PCX: encoding = 23; break;
        case T_BYTE: encoding = 50; break;
        default: break;
        }
        // Returns before next(), so a word that is no encoding stays in the lookahead for the
        // clauses that follow.
        if (!encoding) return false;
        p_.next();
        set(TransInt::Encoding, encoding);
        if (encoding == 23) angleUnits();
        // Only a READ names the fields that receive the coordinates; in a WRITE nothing more is
        // read after COORD.
        if (encoding == 21 && mode_ == modeRead) {
            p_.expect(T_COLON);
            set(TransExpr::CoordFieldsExpr, p_.parseExpr());
        }
        // Gives READ BINBLOCK a "*" count by default. It is stored before the ARRAY clause is
        // looked for, so that a written ARRAY sets the count after it.
        if (readTotal) set(TransExpr::CountValue, splatOnly());
        return true;
    }

    // Keeps a line whose encoding is missing or unknown instead of rejecting it: the transaction
    // gets the real encoding and is marked bogus, and reading goes on with the same lookahead.
    void completeBogus() {
        set(TransInt::Encoding, encReal);
        b_.setBogus(t_.get());
    }

    // The caller has consumed SIGN. The text must match exactly, including the blank that starts "
    // /-"; "+/-" gives mode 2, " /-" gives mode 1, and other texts raise error 641.
    void sign() {
        p_.expect(T_COLON);
        const std::string text = quoted();
        if (text == "+/-") set(TransInt::SignMode, 2);
        else if (text == " /-") set(TransInt::SignMode, 1);
        else errNumberWithStrStr(641, "SIGN:", text.c_str());
    }

    // The flag and the expression are stored together; without MAXFW both stay as they were.
    void maxWidth() {
        if (!accept(T_MAXFW)) return;
        p_.expect(T_COLON);
        set(TransInt::WidthGiven, 1);
        set(TransExpr::WidthExpr, p_.parseExpr());
    }

    // The caller has already consumed the colon.
    void digits() {
        set(TransInt::DigitsGiven, 1);
        set(TransExpr::DigitsExpr, p_.parseExpr());
    }

    // Expects the first word to be consumed already. The order of the words decides the kind: DATE
    // TIME is 0, TIME DATE 1, DATE alone 2, TIME alone 3 and DELTIME 4. Formats after DATE and
    // TIME are read in a WRITE only, while DELTIME takes its time format in both modes.
    void timeWords(int first) {
        auto date = [&] {
            if (accept(T_COLON)) set(TransInt::DateFormat, word(T_DATEFORMAT));
        };
        // The hour format can only follow a time format, each after its own colon.
        auto time = [&] {
            if (accept(T_COLON)) {
                set(TransInt::TimeFormat, word(T_TIMEFORMAT));
                if (accept(T_COLON)) set(TransInt::HourFormat, word(T_HOURFORMAT));
            }
        };
        set(TransInt::Encoding, encTimeStamp);
        if (first == T_DELTIME) {
            set(TransInt::TimeStampKind, 4);
            if (accept(T_COLON)) set(TransInt::TimeFormat, word(T_TIMEFORMAT));
        } else if (first == T_DATE) {
            // A format belongs to the word before it, so it is read before looking for the second
            // word.
            if (mode_ == modeWrite) date();
            const bool both = accept(T_TIME);
            if (both && mode_ == modeWrite) time();
            set(TransInt::TimeStampKind, both ? 0 : 2);
        } else {
            if (mode_ == modeWrite) time();
            const bool both = accept(T_DATE);
            if (both && mode_ == modeWrite) date();
            set(TransInt::TimeStampKind, both ? 1 : 3);
        }
    }

    // The encoding is optional here: if no known word follows, the one set by head() stays. The
    // field width is looked for in either case.
    void writeTextEncoding() {
        const int token = p_.peek();
        switch (token) {
        case T_STR: case T_QSTR:
            p_.next();
            set(TransInt::Encoding, token == T_STR ? 2 : 3);
            if (accept(T_COLON)) digits();
            break;
        case T_INT: case T_OCT: case T_HEX: case T_BOOL:
            p_.next();
            set(TransInt::Encoding, token == T_INT ? 11 : token == T_OCT ? 12 : token == T_HEX ? 13 : 14);
            // Digits, SIGN and PREFIX may come in any order, and a repeated one is stored again.
            // HEX:4 PREFIX:"0x" gives encoding 13, digits 4, prefix mode 2 and the text 0x; PREFIX
            // without a text gives mode 1.
            for (;;) {
                if (accept(T_COLON)) digits();
                else if (accept(T_SIGN)) sign();
                else if (accept(T_PREFIX)) {
                    set(TransInt::PrefixMode, 1);
                    if (accept(T_COLON)) {
                        set(TransInt::PrefixMode, 2);
                        set(TransText::PrefixText, quoted());
                    }
                } else break;
            }
            break;
        case T_REAL: case T_COORD: case T_CPX: case T_PCX:
            p_.next();
            set(TransInt::Encoding, token == T_REAL ? 20 : token == T_COORD ? 21 : token == T_CPX ? 22 : 23);
            if (token == T_PCX) angleUnits();
            for (;;) {
                // Digits belong to the notation word here. Each notation clears the flag first, so
                // that digits given with an earlier one no longer count; digits() sets it again if
                // a colon follows.
                if (p_.peek() == T_NOTATION) {
                    set(TransInt::Notation, word(T_NOTATION));
                    set(TransInt::DigitsGiven, 0);
                    if (accept(T_COLON)) digits();
                } else if (accept(T_SIGN)) {
                    sign();
                } else {
                    break;
                }
            }
            break;
        case T_DATE: case T_TIME: case T_DELTIME: p_.next(); timeWords(token); break;
        default: break;
        }
        // A justification is read only after a width.
        if (accept(T_FW)) {
            p_.expect(T_COLON);
            set(TransInt::WidthGiven, 1);
            set(TransExpr::WidthExpr, p_.parseExpr());
            if (p_.peek() == T_JUSTIFY) set(TransInt::Justify, word(T_JUSTIFY));
        }
    }

    // Serves both directions: a READ stores into a list of names, a WRITE takes expressions, and
    // each has its own setting for the space name. Increment is stored either way, as 0 when INCR
    // is absent.
    void registerOrMemory(int token, bool reading) {
        p_.expect(T_COLON);
        const std::string name = quoted();
        const bool reg = token == T_REG;
        set(TransInt::Format, reg ? 6 : 7);
        set(reading ? (reg ? TransText::ReadRegName : TransText::ReadMemName)
                    : (reg ? TransText::WriteRegName : TransText::WriteMemName),
            name);
        if (reading) set(TransInt::IsArray, 1);
        set(TransExpr::ExprList, reading ? nameList() : p_.parseExprList());
        set(TransInt::Increment, accept(T_INCR) ? 1 : 0);
    }

    void writeClauses() {
        const int token = p_.next();
        // Tells whether ARRAY, COUNT and EOL may follow. The formats that clear it end with their
        // own clauses.
        bool trailing = true;
        switch (token) {
        case T_TEXT:
            set(TransInt::Format, 0);
            set(TransExpr::ExprList, p_.parseExprList());
            writeTextEncoding();
            break;
        case T_BYTE:
            set(TransInt::Format, 1);
            set(TransExpr::ExprList, p_.parseExprList());
            break;
        // Two lists separated by a required OF: first the selecting expressions, then the cases.
        case T_CASE:
            set(TransInt::Format, 2);
            set(TransExpr::ExprList, p_.parseExprList());
            p_.expect(T_OF);
            set(TransExpr::CaseListExpr, p_.parseExprList());
            break;
        case T_BINARY: case T_BINBLOCK:
            set(TransInt::Format, token == T_BINARY ? 3 : 4);
            set(TransInt::Encoding, 0);
            set(TransExpr::ExprList, p_.parseExprList());
            // Reading goes on after a bogus encoding, so ARRAY and EOL are still taken from the
            // line.
            if (!binaryEncoding(token == T_BINARY, false)) completeBogus();
            break;
        case T_CONTAINER:
            set(TransInt::Format, 5);
            set(TransExpr::ExprList, p_.parseExprList());
            // Words written after CONTAINER by older versions change nothing.
            for (int w = p_.peek(); w == T_STR || w == T_INT || w == T_REAL || w == T_COORD || w == T_CPX ||
                                    w == T_PCX || w == T_WF || w == T_SPEC || w == T_NOTATION;
                 w = p_.peek()) {
                p_.next();
                // The expression has to be parsed to get past it, and its tree is dropped.
                if (accept(T_COLON)) p_.parseExpr().reset();
            }
            trailing = false;
            break;
        case T_REG: case T_MEM: registerOrMemory(token, false); trailing = false; break;
        case T_STATE:
            set(TransInt::Format, 10);
            // The command is optional; the flag is stored only when there is one.
            if (p_.peek() == T_STRING) {
                set(TransInt::StateHasCommand, 1);
                set(TransText::StateCommand, quoted());
            }
            trailing = false;
            break;
        case T_IOCONTROL: {
            const int kind = p_.next();
            const int code = kind == T_CTL ? 0 : kind == T_PCTL ? 1 : kind == T_RTS ? 2 : kind == T_DTR ? 3 : -1;
            // The lines below rely on syntaxError() not returning, as they would otherwise store
            // -1.
            if (code < 0) p_.syntaxError();
            set(TransInt::Format, 12);
            set(TransInt::ControlKind, code);
            set(TransExpr::ExprList, p_.parseExprList());
            trailing = false;
            break;
        }
        default: p_.syntaxError();
        }
        if (!trailing) return;
        // A WRITE treats ARRAY and COUNT alike and stores both as CountValue, unlike a READ, which
        // keeps COUNT apart as OldCountValue.
        if (p_.peek() == T_ARRAY || p_.peek() == T_COUNT) {
            p_.next();
            p_.expect(T_COLON);
            set(TransInt::IsArray, 1);
            set(TransExpr::CountValue, p_.parseExprList());
        }
        // EOL is looked for last, so it has to come after ARRAY or COUNT; head() has set it to 0
        // for the lines without it.
        if (accept(T_EOL)) set(TransInt::Eol, 1);
    }

    // Unlike a WRITE, a READ of text needs an encoding word. For a line such as READ TEXT x
    // ARRAY:10 the default branch marks the transaction bogus and leaves ARRAY unread, and
    // readClauses() then takes it.
    void readTextEncoding() {
        const int token = p_.peek();
        switch (token) {
        case T_CHAR:
            p_.next();
            p_.expect(T_COLON);
            set(TransInt::Encoding, 1);
            set(TransExpr::CharCountExpr, p_.parseExpr());
            return;
        case T_STR: case T_QSTR:
            p_.next();
            set(TransInt::Encoding, token == T_STR ? 2 : 3);
            if (token == T_QSTR) set(TransInt::AsQStr, 1);
            maxWidth();
            return;
        case T_TOKEN:
            p_.next();
            set(TransInt::Encoding, 4);
            set(TransInt::WidthGiven, 0);
            // The token characters are optional; the mode is stored only with them, 2 for INCLUDE
            // and 3 for EXCLUDE.
            if (p_.peek() == T_INCLUDE || p_.peek() == T_EXCLUDE) {
                set(TransInt::TokenMode, p_.next() == T_INCLUDE ? 2 : 3);
                p_.expect(T_COLON);
                set(TransText::TokenChars, quoted());
            }
            return;
        case T_INT: case T_OCT: case T_HEX: case T_BOOL: case T_REAL:
            p_.next();
            set(TransInt::Encoding, token == T_INT ? 11 : token == T_OCT ? 12 : token == T_HEX ? 13 : token == T_BOOL ? 14 : 20);
            maxWidth();
            return;
        case T_COORD:
            p_.next();
            p_.expect(T_COLON);
            set(TransInt::Encoding, 21);
            set(TransExpr::CoordFieldsExpr, p_.parseExpr());
            return;
        case T_CPX: p_.next(); set(TransInt::Encoding, 22); return;
        case T_PCX: p_.next(); set(TransInt::Encoding, 23); angleUnits(); return;
        case T_DATE: case T_TIME: case T_DELTIME: p_.next(); timeWords(token); return;
        default: completeBogus();
        }
    }

    void readClauses() {
        // A bare name in place of a format word means TEXT. It is not consumed, because it is the
        // first entry of the name list: READ "dev" x REAL gives format 0, the list x and encoding
        // 20.
        int format = p_.peek();
        if (format == T_NAME) format = T_TEXT;
        else p_.next();
        switch (format) {
        case T_TEXT:
            set(TransInt::Format, 0);
            set(TransInt::IsArray, 1);
            set(TransExpr::ExprList, nameList());
            readTextEncoding();
            break;
        case T_CONTAINER:
            set(TransInt::Format, 5);
            set(TransInt::Encoding, 0);
            set(TransInt::IsArray, 0);
            set(TransExpr::ExprList, nameList());
            // Returns at once, so neither COUNT nor ARRAY is read after CONTAINER; the same holds
            // for IOSTATUS.
            return;
        case T_BINARY: case T_BINBLOCK:
            set(TransInt::Format, format == T_BINARY ? 3 : 4);
            set(TransInt::IsArray, 1);
            set(TransExpr::ExprList, nameList());
            // BINBLOCK differs from BINARY in two ways: STR is refused, and the count starts as
            // "*".
            if (!binaryEncoding(format == T_BINARY, format == T_BINBLOCK)) completeBogus();
            break;
        case T_REG: case T_MEM: registerOrMemory(format, true); break;
        case T_IOSTATUS: {
            const int kind = p_.next();
            const int code = kind == T_STS ? 0 : kind == T_DATAREADY ? 1 : kind == T_RTS ? 2 : kind == T_DTR ? 3
                             : kind == T_DSR ? 4 : kind == T_CTS ? 5 : -1;
            if (code < 0) p_.syntaxError();
            set(TransInt::Format, 11);
            set(TransInt::StatusKind, code);
            set(TransExpr::ExprList, nameList());
            return;
        }
        default: p_.syntaxError();
        }
        // COUNT is not accepted after BINBLOCK and stays unread there; ARRAY is accepted with
        // every format that reaches this point.
        if (p_.peek() == T_COUNT && format != T_BINBLOCK) {
            p_.next();
            p_.expect(T_COLON);
            set(TransInt::IsArray, 1);
            set(TransExpr::OldCountValue, dimensions());
        } else if (accept(T_ARRAY)) {
            p_.expect(T_COLON);
            set(TransInt::IsArray, 1);
            set(TransExpr::CountValue, dimensions());
            // NOEND is looked for only behind the ARRAY clause of a BINBLOCK; without ARRAY the
            // end flag is not stored.
            if (format == T_BINBLOCK) set(TransInt::EndFlag, accept(T_NOEND) ? 0 : 1);
        }
    }

    // Maps the keyword number of the command word to the condition: 1 gives 0, 4 gives 1 and 15
    // gives 15, the last with an optional value after a colon. Other command words raise error 641
    // with the clause text passed in.
    void waitCondition(const char* clause) {
        if (p_.peek() != T_COMMAND) p_.syntaxError();
        const int command = word(T_COMMAND);
        constexpr int clear = 1, setWord = 4, equal = 15;
        if (command == clear) set(TransInt::WaitCondition, 0);
        else if (command == setWord) set(TransInt::WaitCondition, 1);
        else if (command == equal) {
            set(TransInt::WaitCondition, 15);
            if (accept(T_COLON)) set(TransExpr::EqualExpr, p_.parseExpr());
        } else errNumberWithStr(641, clause);
    }

    void waitClauses() {
        const int token = p_.next();
        switch (token) {
        case T_INTERVAL:
            p_.expect(T_COLON);
            set(TransInt::Format, 0);
            set(TransExpr::IntervalExpr, p_.parseExpr());
            break;
        case T_SPOLL: {
            p_.expect(T_COLON);
            set(TransInt::Format, 1);
            Owned<ExprNode> mask = p_.parseExpr();
            // The text is copied before the mask is moved away, because the error message below
            // still needs it.
            const std::string maskText = mask->text();
            set(TransExpr::MaskExpr, std::move(mask));
            const int command = word(T_COMMAND);
            constexpr int clear = 1, setWord = 4;
            // A serial poll knows only these two conditions; the comparison that waitCondition()
            // accepts is an error here.
            if (command != clear && command != setWord)
                errNumberWithStrStrStr(641, "WAIT SPOLL:", maskText.c_str(), " ??");
            set(TransInt::SpollCondition, command == setWord ? 1 : 0);
            break;
        }
        case T_REG: case T_MEM: {
            p_.expect(T_COLON);
            const bool reg = token == T_REG;
            set(TransInt::Format, reg ? 2 : 3);
            set(reg ? TransText::ReadRegName : TransText::ReadMemName, quoted());
            // MASK is required for registers and memory and must stand between the space name and
            // the condition.
            p_.expect(T_MASK);
            p_.expect(T_COLON);
            set(TransExpr::MaskExpr, p_.parseExpr());
            waitCondition(reg ? "WAIT REG:" : "WAIT MEM:");
            break;
        }
        default: p_.syntaxError();
        }
    }

    // EXECUTE: a command word, PASS_CONTROL, or a trigger line.
    void execute() {
        // Neither READ nor WRITE, which lets target() accept a bare device name.
        mode_ = -1;
        make(TransactionBuilder::Kind::Execute);
        target();
        // PASS_CONTROL and the trigger line have tokens of their own, so they must be checked
        // before word() insists on a T_COMMAND.
        if (accept(T_PASS_CONTROL)) {
            set(TransInt::OperationKind, 2);
            set(TransInt::Command, 20);
            set(TransExpr::ExprList, p_.parseExpr());
            return;
        }
        if (p_.peek() == T_TRIGLINE) return triggerForm();
        set(TransInt::Command, word(T_COMMAND));
        // The line may follow the command word, as the operation's own text writes it.
        if (p_.peek() == T_TRIGLINE) return triggerForm();
        if (accept(T_COLON)) set(TransExpr::CommandExpr, p_.parseExpr());
        // One name at the end of the line is consumed and ignored.
        accept(T_NAME);
    }

    // The trigger forms are interface operations, whatever the class of EXECUTE.
    void triggerForm() {
        // Line, expressions and action are read into locals first, since the make() below replaces
        // the transaction that execute() started; the settings can be stored only after it.
        const int line = word(T_TRIGLINE);
        Owned<ExprNode> lines;
        if (accept(T_COLON)) lines = p_.parseExprList();
        const int action = word(T_TRIGACTION);
        make(TransactionBuilder::Kind::Interface);
        set(TransInt::OperationKind, 2);
        set(TransInt::Command, 10);
        set(TransInt::TriggerLine, line);
        set(TransInt::TriggerAction, action);
        // The expressions are optional; without a colon after the line word ExprList is not
        // stored.
        if (lines) set(TransExpr::ExprList, std::move(lines));
    }

    // SEND and its clauses; each sets the bus message again, so the last one counts.
    void sendClauses() {
        make(TransactionBuilder::Kind::Interface);
        set(TransInt::OperationKind, 3);
        // Runs until a token that starts no clause. For SEND MTA LISTEN 5 DATA "x" EOI the kind
        // goes through 16 and 11 to 3, and the expression list ends as "x".
        for (;;) {
            const int token = p_.peek();
            int kind = 0;
            switch (token) {
            case T_CMD: kind = 1; break;
            case T_DATA: kind = 2; break;
            case T_TALK: kind = 10; break;
            case T_LISTEN: kind = 11; break;
            case T_SEC: kind = 12; break;
            case T_UNL: kind = 13; break;
            case T_UNT: kind = 14; break;
            case T_MLA: kind = 15; break;
            case T_MTA: kind = 16; break;
            case T_MSG: kind = 4; break;
            default: return;
            }
            p_.next();
            if (token == T_MSG) set(TransInt::MessageCode, word(T_BUSMSG));
            if (token == T_TALK) set(TransExpr::ExprList, p_.parseExpr());
            if (token == T_CMD || token == T_LISTEN || token == T_SEC) set(TransExpr::ExprList, p_.parseExprList());
            // DATA may stand without expressions, before the end of the line or another clause,
            // and then leaves the list of an earlier clause in place. EOI is looked for only after
            // expressions and turns kind 2 into 3.
            if (token == T_DATA && p_.peek() != T_NEWLINE && binaryFree(p_.peek())) {
                set(TransExpr::ExprList, p_.parseExprList());
                if (accept(T_EOI)) kind = 3;
            }
            set(TransInt::BusMessageKind, kind);
        }
    }

    // True when the token can start the expressions of DATA (not another clause).
    static bool binaryFree(int token) {
        // Lists the same words as the switch in sendClauses(). A new clause word has to be added
        // to both, or DATA would try to parse it as an expression.
        switch (token) {
        case T_CMD: case T_DATA: case T_TALK: case T_LISTEN: case T_SEC: case T_UNL: case T_UNT: case T_MLA:
        case T_MTA: case T_MSG: return false;
        default: return true;
        }
    }

    ExprParser& p_;
    TransactionBuilder& b_;
    // Owns the transaction from make() until read() releases it.
    Owned<Object> t_;
    // Set by head() for READ, WRITE and WAIT; it stays -1 for EXECUTE and SEND.
    int mode_ = -1;
};

}  // namespace

// A new reader for each line, so neither the mode nor an unfinished transaction carries over from
// the line before.
Object* TransactionGrammar::parseTransaction(ExprParser& parser) { return LineReader(parser, builder_).read(); }

}  // namespace qel
