/*
 * Feeds faulty driver texts to the compiler and checks the number, message and position of what it
 * reports, both in the returned diagnostic and in the text written to the error stream. The
 * sources are built from shared openings with a fixed number of lines, so the expected positions
 * depend on those openings: adding a line to one of them shifts the cases built on it. Errors stop
 * the compile and arrive as Outcome::error, while warnings collect in the compiled result. Two
 * further tests cover resuming after a syntax error and the source line shown with a caret.
 */
#include <gtest/gtest.h>

#include <string>

#include "instio/cidformat.h"
#include "tools/xoidc/tests/compiling.h"

namespace qel::xoidc {
namespace {

const std::string kHead = "REVISION 2.0;\n";
// A DISCRETE, an INTEGER, a CONTINUOUS, a STRING and an array component to refer to.
const std::string kDeclared = kHead +
                              "COMPONENT MODE; TYPE DISCRETE; VALUES OFF ON; END COMPONENT;\n"
                              "COMPONENT N; TYPE INTEGER; END COMPONENT;\n"
                              "COMPONENT V; TYPE CONTINUOUS; END COMPONENT;\n"
                              "COMPONENT S; TYPE STRING 300; END COMPONENT;\n"
                              "COMPONENT A; TYPE RARRAY 2 8; END COMPONENT;\n";  // lines 2 to 6

std::string actions(const std::string& body) { return kDeclared + "ACTIONS L;\n" + body + "\nEND ACTIONS;\n"; }
// Panels nested n deep, one a line from line 2.
std::string nestedPanels(int n) {
    std::string text = kHead;
    for (int i = 0; i < n; ++i) text += "PANEL Q" + std::to_string(i) + ";\n";
    return text;
}

std::string panel(const std::string& body) { return kDeclared + "PANEL P;\n" + body + "\nEND PANEL;\n"; }

// One expected report, used for errors and for warnings alike. The message is given without the
// full stop that the printed report adds.
struct BadSource {
    std::string source;
    // Line and column count from 1. Both are 0 when the report has no position, as for a component
    // that is used but never declared; there the message itself names the line of the reference.
    int line, column, number;
    std::string message;
};

TEST(XoidcErrors, EachBadSourceIsReportedAtItsPlace) {
    const BadSource cases[] = {
        {"REVISION 3.2;", 1, 10, 42, "Invalid revision number"},
        {"REVISION 0.5;", 1, 10, 42, "Invalid revision number"},
        {"COMPONENT X;", 1, 1, 63, "Syntax error, unrecognized keyword"},
        {"REVISION 1.0;\nUPDATE COMPONENT X;", 2, 1, 62, "Feature not available in REVISION 1.0"},
        {"REVISION 1.5;\nSYNC COMPONENT X;", 2, 1, 82, "This feature available with REVISION 2.0 or greater"},
        {"REVISION 1.5;\nCOMPONENT X; TYPE RTRACE 4; END COMPONENT;", 2, 19, 82,
         "This feature available with REVISION 2.0 or greater"},
        {kDeclared + "COMPONENT N; TYPE INTEGER; END COMPONENT;", 7, 11, 6, "Component already defined"},
        {kHead + "COMPONENT X; TYPE FLOAT; END COMPONENT;", 2, 19, 77, "Type not recognized"},
        {kHead + "COMPONENT X; TYPE STRING 0; END COMPONENT;", 2, 27, 43, "String length must be between 1 and 32000"},
        {kHead + "COMPONENT X; TYPE STRING 32001; END COMPONENT;", 2, 31, 43,
         "String length must be between 1 and 32000"},
        {kHead + "COMPONENT X; TYPE IARRAY; END COMPONENT;", 2, 25, 80, "Dimensions required for this component type"},
        {kHead + "COMPONENT X; TYPE INTEGER 3; END COMPONENT;", 2, 28, 78,
         "No dimensions allowed for this component type"},
        {kHead + "COMPONENT X; TYPE RARRAY 2 0; END COMPONENT;", 2, 29, 44, "Array bounds must be greater than zero"},
        {kHead + "COMPONENT X; TYPE STRING 4 4; END COMPONENT;", 2, 29, 79, "Component must be of type IARRAY or RARRAY"},
        {kHead + "COMPONENT X; TYPE RARRAY 30000 30000; END COMPONENT;", 2, 39, 8,
         "Array too big, limited to '4294967295' bytes"},
        {kHead + "COMPONENT X; TYPE INTEGER; VALUES A B; END COMPONENT;", 2, 35, 45, "Allowed only with TYPE DISCRETE"},
        {kHead + "COMPONENT X; TYPE STRING 4; VALUES RANGE 1 2; END COMPONENT;", 2, 42, 46,
         "Not allowed with TYPE STRING or DISCRETE"},
        {kHead + "COMPONENT X; TYPE INTEGER; INITIAL INF; END COMPONENT;", 2, 36, 45,
         "Allowed only with TYPE CONTINUOUS or DISCRETE"},
        {kHead + "COMPONENT X; TYPE STRING 2; INITIAL 'abc'; END COMPONENT;", 2, 37, 47, "String too long"},
        {kHead + "COMPONENT X; TYPE DISCRETE; VALUES A B; INITIAL C; END COMPONENT;", 2, 49, 7,
         "Discrete value not found"},
        {kHead + "COMPONENT X; TYPE INTEGER; XUNIT 's'; END COMPONENT;", 2, 28, 81,
         "Component must be of type ITRACE, RTRACE or CTRACE"},
        {kHead + "COMPONENT X CLONE Y;", 2, 19, 5, "Component 'Y' not found"},
        {kDeclared + "COMPONENT X CLONE A;", 7, 19, 86, "Can't clone array components"},
        {kDeclared + "RECALL COMPONENT V;", 0, 0, 70, "RECALL COMPONENT must be of type INTEGER"},
        {kDeclared + "SYNC COMPONENT MODE;", 0, 0, 70, "SYNC COMPONENT must be of type INTEGER"},
        {kDeclared + "INITIALIZE V;", 0, 0, 72, "INITIALIZE component must be of type INTEGER or DISCRETE"},
        {kDeclared + "ERROR COMPONENT S;", 0, 0, 71, "ERROR component must be of type INTEGER or CONTINUOUS"},
        {kDeclared + "ERROR STRING COMPONENT S;", 0, 0, 88,
         "The ERROR STRING COMPONENT must be a STRING of 256 or fewer characters"},
        // A keyword that fits nowhere: the nearest rule with a NAME takes it as that name,
        // and a second error within three tokens drops tokens up to an identifier.
        {kHead + "TRACE X;", 2, 1, 63, "Syntax error, unrecognized keyword"},
        {kDeclared + "INITIALIZE N 5;", 7, 14, 63, "Syntax error, unrecognized keyword"},
        {kDeclared + "INITIALIZE N ON;", 0, 0, 10, "Component 'ON' referenced at line 7 but not defined"},
        {kDeclared + "INITIALIZE N ON OFF;", 0, 0, 63, "Syntax error, unrecognized keyword"},
        {panel("XY; TRACE A; STATE N ON; END TRACE; END XY;"), 0, 0, 10,
         "Component 'ON' referenced at line 8 but not defined"},
        {kDeclared + "ACTIONS L;\nX = 1;\nEND ACTIONS;", 0, 0, 10, "Component 'X' referenced at line 8 but not defined"},
        {kDeclared + "ACTIONS L;\nGOSUB M;\nEND ACTIONS;", 0, 0, 11, "Action 'M' referenced but not defined"},
        {kDeclared + "ACTIONS L;\nSHOW Q;\nEND ACTIONS;", 0, 0, 9, "Panel 'Q' referenced but not defined"},
        {kDeclared + "ACTIONS L; END ACTIONS;\nACTIONS L; END ACTIONS;", 8, 9, 24, "Action list already defined"},
        {kHead + "PREFIX 'DD.Z';", 2, 8, 12, "Invalid image specifier"},
        // Action lists.
        {actions("N = 1"), 9, 1, 50, "Missing semicolon"},
        {actions("= 1;"), 8, 1, 16, "Identifier expected"},
        {actions("IF N THEN;"), 9, 12, 26, "Improper nesting"},
        {actions("LOOP; END IF;"), 8, 13, 26, "Improper nesting"},
        {actions("EXIT IF N;"), 8, 9, 26, "Improper nesting"},
        {actions("FOR N = 1 TO 3; NEXT V;"), 8, 23, 26, "Improper nesting"},
        {actions(std::string("LOOP;\n").append(20, ' ') + "LOOP; LOOP; LOOP; LOOP; LOOP; LOOP; LOOP; LOOP; LOOP; LOOP; "
                                                          "LOOP; LOOP; LOOP; LOOP; LOOP; LOOP; LOOP; LOOP; LOOP; LOOP;"),
         9, 139, 25, "Maximum nesting exceeded"},
        {actions("IF N > 1; END IF;"), 8, 9, 56, "Syntax error, expected THEN"},
        {actions("N 1;"), 8, 3, 56, "Syntax error, expected '='"},
        {actions("FOR N 1 TO 3;"), 8, 7, 56, "Syntax error, expected '='"},
        {actions("FOR N = 1, 3;"), 8, 12, 56, "Syntax error, expected TO"},
        {actions("N = SIN 1;"), 8, 9, 56, "Syntax error, expected '('"},
        {actions("N = ABS(1;"), 8, 10, 56, "Syntax error, expected ')'"},
        {actions("OUTPUT N HEX;"), 8, 10, 56, "Syntax error, expected a valid output specifier"},
        {actions("ENTER N FORMAT;"), 8, 15, 56, "Syntax error, expected a string"},
        {actions("ENTER N 'D';"), 8, 9, 56, "Syntax error, expected FORMAT"},
        {actions("ENTER N WORD;"), 8, 9, 63, "Syntax error, unrecognized keyword"},
        {actions("CODEGEN MOVE N;"), 8, 9, 56, "Syntax error, expected a codegen operator"},
        {actions("OUTPUT N FORMAT 'Q';"), 8, 17, 12, "Invalid image specifier"},
        {actions("SELECT S; CASE 5;"), 8, 16, 28, "Does not match SELECT component type"},
        {actions("SELECT MODE; CASE 5;"), 8, 19, 29, "Invalid literal type"},
        {actions("SELECT S; CASE RANGE 'a' 'b';"), 8, 22, 34, "CASE RANGE illegal with STRING components"},
        {actions("SELECT N; N = 1; CASE 1;"), 8, 23, 33, "No actions allowed before first CASE statement"},
        {actions("SELECT N; END SELECT;"), 8, 21, 35, "At least one CASE required within SELECT group"},
        {actions("SELECT A; CASE 1;"), 8, 9, 31, "Illegal component type"},
        {actions("N = (N) OFF;"), 8, 12, 76, "Component N must be of type DISCRETE and previously declared"},
        {actions("N = (Q) OFF;"), 8, 7, 5, "Component 'Q' not found"},
        {actions("ENABLE Q;"), 8, 9, 5, "Component 'Q' not found"},
        // Reported at the token the compiler stands on, not at the tokens it looked ahead to.
        {actions("N = (Q)\nOFF;"), 8, 7, 5, "Component 'Q' not found"},
        {actions("N = CALL_LIBRARY('lib' 'f');"), 8, 17, 50, "Missing semicolon"},
        {actions("DOWNLOAD N;").replace(0, 13, "REVISION 1.5;"), 8, 10, 82,
         "This feature available with REVISION 2.0 or greater"},
        // Panels and controls.
        {panel("DISPLAY Q; END DISPLAY;"), 8, 9, 5, "Component 'Q' not found"},
        {panel("TOGGLE N; END TOGGLE;"), 8, 8, 36, "Component type invalid in current control"},
        {panel("DISPLAY A; END DISPLAY;"), 8, 9, 36, "Component type invalid in current control"},
        {panel("INPUT S; FORMAT 'K'; END INPUT;"), 8, 31, 39, "Cannot compute default SIZE with given FORMAT"},
        {panel("COLOR_ALARM V; END COLOR_ALARM;"), 8, 31, 40, "No size specified in current control"},
        {panel("END PANEL;\nPANEL P;"), 9, 7, 41, "Panel already defined"},
        {panel("BUTTON N; STYLE 'ROUND'; END BUTTON;"), 8, 17, 48, "Unknown style"},
        {panel("BUTTON N; STYLE 'FILESELECT'; END BUTTON;").replace(0, 13, "REVISION 1.5;"), 8, 17, 82,
         "This feature available with REVISION 2.0 or greater"},
        {panel("BUTTON N; BACKGROUND PINK; END BUTTON;"), 8, 22, 89, "Unknown color"},
        {panel("DISCRETE MODE; LABEL 'a' 'b' 'c'; END DISCRETE;"), 8, 47, 83,
         "Too many LABELs defined in this widget"},
        {panel("XY; MARKER V; END MARKER; END XY;"), 8, 25, 49, "Can only be used inside of a trace"},
        {panel("XY; GRATICULE GRID 1 2 3 4 5 6 7; END XY;"), 8, 32, 56, "Syntax error, expected ';'"},
        {panel("XY; TRACE A[1:8]; END TRACE; END XY;"), 8, 13, 67, "Trace array index not allowed here"},
        {panel("XY; TRACE A[1]; END TRACE; END XY;"), 8, 14, 69, "Trace array must have slice specifier"},
        {panel("XY; TRACE A[1 2]; END TRACE; END XY;"), 8, 15, 67, "Trace array index not allowed here"},
        {panel("XY; TRACE A[1 2:8]; END TRACE; END XY;"), 8, 16, 65, "Trace low bound must be one (1)"},
        {panel("XY; TRACE Q; END TRACE; END XY;"), 8, 11, 5, "Component 'Q' not found"},
        {panel("BUTTON N; STEP 1; END BUTTON;"), 8, 11, 63, "Syntax error, unrecognized keyword"},
        {actions("N = " + std::string(150, '(') + "\n1" + std::string(150, ')') + ";"), 9, 1, 64,
         "Internal parser error: Parser stack overflow"},
        {nestedPanels(151), 152, 1, 64, "Internal parser error: Parser stack overflow"},
        // The reader's own errors inside a driver.
        {kHead + "COMPONENT X; TYPE STRING 4; INITIAL 'ab\n", 2, 37, 15, "Detected new line before end of string"},
    };
    // Each case is compiled on its own, and the source is printed with a failure because the table
    // has no case names.
    for (const BadSource& c : cases) {
        const Outcome o = compileText(c.source);
        EXPECT_FALSE(o.ok) << c.source;
        // Without an error the diagnostic holds only its defaults, and comparing them would add
        // noise to the failure already noted.
        if (o.ok) continue;
        EXPECT_EQ(o.error.number, c.number) << c.source;
        EXPECT_EQ(o.error.message, c.message) << c.source;
        EXPECT_EQ(o.error.file, "test.id") << c.source;
        EXPECT_EQ(o.error.line, c.line) << c.source;
        EXPECT_EQ(o.error.column, c.column) << c.source;
        // Looks for the message in the printed report too, so the diagnostic and the text a user
        // sees cannot drift apart.
        EXPECT_NE(o.err.find(c.message + ".\n"), std::string::npos) << o.err;
    }
}

TEST(XoidcErrors, AfterARecoveryTheStatementGoesOnFromTheNextIdentifier) {
    // OFF is one token too many after ON. The compiler drops tokens from there up to the next
    // identifier, the N of the STORE statement, and so takes STORE COMPONENT with them. The last
    // line then sets the initialize component afresh. In the case table the same faulty statement
    // ends the driver, so no identifier is left to resume from and the compile fails.
    const Outcome o = compileText(kDeclared + "INITIALIZE N ON OFF;\nSTORE COMPONENT N;\nINITIALIZE MODE;\n");
    ASSERT_TRUE(o.ok) << o.err;
    // A syntax error that the compiler recovers from leaves no trace in the error output.
    EXPECT_EQ(o.err, "");
    const std::size_t header = cid::kPreambleSize;
    // MODE is the first component declared and so has id 1; N would give 2.
    EXPECT_EQ(u16At(o.compiled.cid, header + cid::header::kInitialize), 1);  // MODE: OFF to N dropped
    // Zero means no store component, as the words that would have set it were dropped.
    EXPECT_EQ(u16At(o.compiled.cid, header + cid::header::kStore), 0);
}

TEST(XoidcErrors, TheLineShownIsTheFaultyTokensEvenAfterLookingAhead) {
    // The compiler has to read OFF on the next line before it can settle what (Q) is, so by then
    // the line it is reading is no longer the one to show.
    const Outcome o = compileText(actions("N = (Q)\n  OFF;"));
    ASSERT_FALSE(o.ok);
    // The prefix "Line     8: " is 12 characters wide, and 6 more spaces put the caret under
    // column 7, the closing parenthesis, in agreement with the column expected for this error in
    // the case table.
    EXPECT_NE(o.err.find("\nLine     8: N = (Q)\n" + std::string(12 + 6, ' ') + "^\nComponent 'Q' not found.\n"),
              std::string::npos)
        << o.err;
}

TEST(XoidcErrors, WarningsAreReportedAndTheDriverStillCompiles) {
    // Each source must give exactly one warning, so a new case may not trip a second one.
    // Positions work as they do for errors: the CASE after CASE ELSE is reported at its label,
    // column 27, and the colour (1 2 3) at the semicolon behind it, column 29.
    const BadSource cases[] = {
        {actions("SELECT N; CASE ELSE; CASE 2; END SELECT;"), 8, 27, 32, "CASE not allowed after CASE ELSE"},
        {panel("BUTTON N; UPDATE ACTIONS; END ACTIONS; END BUTTON;"), 8, 11, 55, "Update action inside a BUTTON control"},
        {kHead + "COMPONENT X; TYPE DISCRETE; VALUES OFF ON; INITIAL 'off'; END COMPONENT;", 2, 52, 57,
         "Quoted discrete values are case sensitive"},
        {actions("MATSCALE 1 2;"), 8, 13, 60, "Obsolete syntax, please specify component name"},
        {panel("TEXT 'hi'; BACKGROUND RED; END TEXT;"), 8, 12, 73, "BACKGROUND statement not applicable to TEXT controls"},
        {panel("BUTTON N; FONT 10 20; END BUTTON;"), 8, 21, 74, "Not a standard font size"},
        {panel("BUTTON N; FOREGROUND (1 2 3); END BUTTON;"), 8, 29, 75, "Not a standard color"},
    };
    for (const BadSource& c : cases) {
        const Outcome o = compileText(c.source);
        EXPECT_TRUE(o.ok) << c.source << o.err;
        EXPECT_EQ(o.compiled.warnings.size(), 1u) << c.source;
        // Guards front(), which must not be called on an empty vector, and skips the comparison if
        // there are several warnings to choose from.
        if (!o.ok || o.compiled.warnings.size() != 1) continue;
        const Diagnostic& w = o.compiled.warnings.front();
        EXPECT_EQ(w.number, c.number) << c.source;
        EXPECT_EQ(w.message, c.message) << c.source;
        EXPECT_EQ(w.line, c.line) << c.source;
        EXPECT_EQ(w.column, c.column) << c.source;
        EXPECT_NE(o.err.find("Warning: " + c.message + ".\n"), std::string::npos) << o.err;

        CompileOptions silent;
        // Level 0 silences the printed warnings. The bytes are compared as well, to show that the
        // level changes only what is reported and not what is compiled.
        silent.warningLevel = 0;
        const Outcome quiet = compileText(c.source, silent);
        EXPECT_TRUE(quiet.err.empty()) << quiet.err;
        EXPECT_EQ(quiet.compiled.cid, o.compiled.cid) << c.source;
    }
}

}  // namespace
}  // namespace qel::xoidc
