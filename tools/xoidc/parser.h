#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tools/xoidc/diagnostics.h"
#include "tools/xoidc/driver.h"
#include "tools/xoidc/sourcereader.h"

namespace qel::xoidc {

// Reads a whole driver source into a Driver: the statements, the component, panel and
// control declarations and the action lists, then the checks at the end of the input.
// Every error throws CompileError after its report.
class Parser {
public:
    Parser(SourceReader& reader, Diagnostics& diagnostics, Driver& driver);

    void run();

private:
    // An open structure of the list being compiled.
    struct Nest {
        int kind = 0;
        std::size_t position = 0;
        std::size_t slot = 0;   // IF's pending slot, SELECT's next-case slot, FOR's slot
        std::size_t chain = 0;  // SELECT's end chain, LOOP's exit chain (0: none)
        const Component* component = nullptr;
        bool caseElse = false;
        int cases = 0;
    };

    // One level of nesting (a panel in a panel, a factor in a factor) for as long as it
    // lives: deeper than a parser's stack of 150 is message 64, before the machine's
    // stack runs out.
    class Nesting {
    public:
        Nesting(Parser& p) : depth_(p.depth_) {
            if (++depth_ > kMaxDepth) p.diagnostics_.error(64, {"Parser stack overflow"});
        }
        ~Nesting() { --depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        static constexpr int kMaxDepth = 150;
        int& depth_;
    };

    // A syntax error in the driver's statements, on its way to the nearest rule that takes
    // an error in place of a NAME.
    struct Recovery {};

    // Tokens.
    void advance();
    const Token& peek(std::size_t n);  // the nth token after the current one
    // Message 63 in an action list, or for a fresh error at a token that is no keyword; in
    // the statements a keyword that fits nowhere, even as a name, throws Recovery.
    [[noreturn]] void syntaxError();
    // The rule goes on from its NAME with the next identifier; the tokens before it are
    // dropped, and the end of the input ends the compilation with message 63.
    std::string recoveredName();
    // A NAME and what follows it up to its ';'; a Recovery from `rest` comes back to the NAME.
    void afterName(const std::function<void(const std::string&)>& rest);
    [[noreturn]] void expected(const char* what) { diagnostics_.error(56, {what}); }
    void expect(Tok kind);
    void expectKeyword(Kw kw);
    std::string name();  // an identifier, string or keyword taken as a name
    double number();
    int integer();  // a number truncated to an integer
    bool accept(Tok kind);
    bool accept(Kw kw);

    // Driver statements (parser.cpp).
    void statement();
    Component*& settingFor(Kw kw);
    void componentSetting(Component*& setting);
    void endOfLine();
    void finalChecks();

    // Names and ids (names.cpp).
    Component* findComponent(const std::string& n);        // found or referenced
    Component* existingComponent(const std::string& n);    // message 5 when unknown
    ActionList* findList(const std::string& n);            // found or referenced
    ActionList* newList(const std::string& n);
    Control* findPanel(const std::string& n);              // found or referenced
    Operand valueOperand();                                 // NUMBER or NAME
    std::uint16_t discreteIndex(Component* c, std::string text);
    void needRevision2();

    // Components (components.cpp).
    void component();
    void componentBody(Component* c);
    void typeLine(Component* c);
    void valuesLine(Component* c);
    void rangeDefaults(std::uint8_t* range, bool integer);
    void initialLine(Component* c);
    void traceSetting(Component* c);
    ValueRef traceValue(Component* c);
    ValueRef traceName(const char* const* names, int count);
    std::uint16_t access();
    void endComponent(Component* c);
    void clone(Component* c);

    // Action lists (actions.cpp, actionforms.cpp, structures.cpp and expressions.cpp).
    ActionList* compileActions(ActionList* list);
    bool actionStatement();  // false after END ACTIONS
    std::string statementWord();
    void lineMarker();
    Bytes capture(const std::function<void()>& f);
    void emitComponent(const Component* c) { code_->u16(c->id); }
    void emitSlot(std::size_t& slot);
    void patch(std::size_t slot, std::size_t value);
    void patchChain(std::size_t chain, std::size_t value);
    Nest& top(int kind);
    void push(const Nest& n);
    void expression(bool single = false, bool stringsAsNames = false);
    void sum();
    void term();
    void factor();
    bool discreteLiteralAhead();
    int indexExpressions();
    bool special(const char* const* words, int count, const std::uint8_t* opcodes);
    void discreteLiteral(std::uint8_t plainOp, std::uint8_t atOp);
    void functionCall(std::uint8_t opcode, int form);
    void componentValue(std::uint8_t plainOp, std::uint8_t atOp);
    void statementOperand(bool stringsAsNames = false);
    void componentRef(const std::string& first);
    void storeTarget();
    void assignment();
    void output();
    void enter();
    void ifStatement(int form);
    void selectStatement(int form);
    void caseStatement();
    void caseValue(bool withPrefix);
    void loopStatement(int form);
    void forStatement(int form);
    void simpleStatement(int form, std::uint8_t opcode);

    // Panels and controls (panels.cpp and controlitems.cpp).
    void panel();
    Control* newControl(std::uint8_t type);
    void control();
    void xyGraph();
    bool controlItem(Control* c);
    void step(Control* c);
    void graticule(Control* c);
    void endControl(Control* c);
    void finishControl(Control* c);
    void linkControl(Control* c, Component* comp);
    Colour colour();
    void scale(std::uint8_t* into);
    void trace();
    void traceRef(Control* t, int at);
    void marker();
    void defaultSize(Control* c);
    void showComponent(Control* c);  // the component named by the current token
    Control* containingGraph(Control* c);

    SourceReader& reader_;
    Diagnostics& diagnostics_;
    Driver& d_;
    Token tok_;
    Control* currentControl_ = nullptr;
    int panelNesting_ = 0;
    int depth_ = 0;  // nested panels and parenthesised expressions, bounded as a parser stack
    int errorShifts_ = 0;  // tokens still to be taken after a recovery before an error is a fresh one

    // The list being compiled.
    Bytes* code_ = nullptr;
    std::vector<Nest> nests_;
    int markedLine_ = 0;
    bool waitingForCase_ = false;
    bool stringsAsNames_ = false;
    const Component* lastComponent_ = nullptr;  // of the last component operand
    std::deque<Token> ahead_;
};

}  // namespace qel::xoidc
