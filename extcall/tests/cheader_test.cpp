/*
 * Checks the C header parser by writing what it read as text and comparing that with the expected
 * text. The helper parsed runs the parser under an error guard and returns either the functions,
 * through summary, or the error with its information lines, so good and bad sources can share one
 * table form. The later tests call for what this text cannot show: functions kept after an error,
 * the table of defines and the limit on nested sections.
 */
#include "extcall/cheader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/strarray.h"

namespace qel {
namespace {

// One line per function: name, convention, hidden mark, return type, then each
// parameter as name:type/passBy.
std::string summary(const std::vector<CPrototype>& functions) {
    // A stdcall function f returning double, with a plain and an _input double pointer, reads "f 2
    // 21 (a:21/1 b:21/17 )". Each parameter ends in a space, hence the one before the closing
    // parenthesis.
    std::string out;
    for (const CPrototype& f : functions) {
        out += f.name + " " + std::to_string(static_cast<int>(f.convention)) + (f.hidden ? "h" : "") + " " +
               std::to_string(f.returnType) + " (";
        for (const CParam& p : f.params)
            out += p.name + ":" + std::to_string(p.type) + "/" + std::to_string(p.passBy) + " ";
        out += ")\n";
    }
    return out;
}

// The functions read, or the error: its message and information lines.
std::string parsed(const std::string& text, CDefines* defines = nullptr) {
    // A caller that wants to look at the defines afterwards passes its own table; otherwise a
    // fresh one is used, so no define leaks from one case into the next.
    std::vector<CPrototype> functions;
    CDefines own;
    std::string failure;
    escGuard([&] { parseCHeaderText(text, "t.h", functions, true, defines ? *defines : own); },
             [&](int code) {
                 // The message and lines are copied inside the handler because errClear below
                 // wipes the error state. The text begins with "error", so an empty failure means
                 // that the parse succeeded.
                 failure = "error " + std::to_string(code) + ": " + errorState.errorMessageBuffer;
                 for (const std::string& line : errorInfoLines()) failure += " | " + line;
             });
    errClear();
    return failure.empty() ? summary(functions) : failure;
}

struct Case {
    const char* text;
    const char* expected;
};

TEST(CHeader, DeclarationsGiveTheirFunctions) {
    // In the expected text, int gives passBy 0, long * 1, char ** 2, const char * 17 and _output
    // short * 33. The conditional rows pin that an #ifndef inside a skipped #ifdef is still read,
    // giving f and h but not g, and that both branches of an #ifdef with #else are passed over.
    // Other rows show that the semicolon between declarations may be missing, that static and
    // typedef lines give no function, and that reading stops at the character 0x1A.
    const Case cases[] = {
        {"", ""},
        {"long f(void);", "f 0 15 ()\n"},
        {"ViStatus _VI_FUNC dev_read(ViSession vi, ViChar _VI_FAR buf[], ViPInt32 count);",
         "dev_read 2 15 (vi:15/0 buf:1/1 count:15/33 )\n"},
        {"double _stdcall f(double *a, _input double b[10][10]);", "f 2 21 (a:21/1 b:21/17 )\n"},
        {"QDC f(QDC x, qeldata *q, char **names, _output short *n)",
         "f 0 997 (x:997/1 q:998/1 names:1/2 n:14/33 )\n"},
        {"char *f(const char *s) void _hidden _pascal g(int, long *)",
         "f 0 1 (s:1/17 )\ng 1h 999 (:15/0 :15/1 )\n"},
        {"qeldata *f(ViInt32 *x, ViRsrc r, time_t t);", "f 0 998 (x:15/33 r:1/17 t:15/0 )\n"},
        {"#ifdef __cplusplus\nextern \"C\" {\n#endif\nlong f(void);\n#ifdef __cplusplus\n}\n#endif\n",
         "f 0 15 ()\n"},
        {"#ifndef X\nlong f(void);\n#ifdef Y\nlong g(void);\n#ifndef Z\nlong h(void);\n#endif\n#endif\n#endif",
         "f 0 15 ()\nh 0 15 ()\n"},
        {"#ifdef A\nlong f(void);\n#else\nlong g(void);\n#endif\nlong h(void);", "h 0 15 ()\n"},
        {"/* a\n#ifdef A */ long f(int a /* b */); // c\nstatic int x; typedef long y;\nlong g(void); // last",
         "f 0 15 (a:15/0 )\ng 0 15 ()\n"},
        {"#define WINAPI __stdcall\nlong WINAPI f(void);", "f 2 15 ()\n"},
        {"long f(int a,\\\n double b);", "f 0 15 (a:15/0 b:21/0 )\n"},
        {"long f(int a) ; long g(int b)\r\n", "f 0 15 (a:15/0 )\ng 0 15 (b:15/0 )\n"},
        {"long f(void); \x1A long g(void);", "f 0 15 ()\n"},
    };
    // The source is printed with a failure, since the rows have no names of their own.
    for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

TEST(CHeader, BadDeclarationsNameTheirFault) {
    const Case cases[] = {
        {"char f(int x);", "error 601: Invalid expression:  on line 1 in file t.h | 'char' is an unsupported type. | "
                           "  use 'char *' or 'char **' instead"},
        {"long f(QDC *x);", "error 601: Invalid expression:  on line 1 in file t.h | 'QDC *' is an invalid type. | "
                            "  use 'QDC' instead"},
        {"long f(qeldata q);", "error 601: Invalid expression:  on line 1 in file t.h | 'qeldata' is an invalid "
                               "type. |   use 'qeldata *' instead"},
        {"long f(void *p);", "error 601: Invalid expression:  on line 1 in file t.h | 'void *' is an unsupported type."},
        {"long f(_output long x);", "error 601: Invalid expression:  on line 1 in file t.h | '_output long' is an "
                                    "invalid parameter type. |   use '_output long *' instead"},
        {"long f(double **x);", "error 601: Invalid expression:  on line 1 in file t.h | 'double **' is an invalid "
                                "parameter type. |   use 'double *' instead"},
        {"long *f(void);", "error 601: Invalid expression:  on line 1 in file t.h | unsupported function return type"},
        {"const long f(void);", "error 601: Invalid expression:  on line 1 in file t.h | invalid return type qualifier"},
        {"long f(_output _input long *x);", "error 601: Invalid expression:  on line 1 in file t.h | '_output _input' "
                                            "is not allowed"},
        {"long f(_input _output long *x);", "error 601: Invalid expression:  on line 1 in file t.h | '_input _output' "
                                            "is not allowed"},
        {"\nf(void);", "error 601: Invalid expression:  on line 2 in file t.h | 'f' is an unknown data type"},
        {"long f(x, y);", "error 601: Invalid expression:  on line 1 in file t.h | 'x' is an unknown data type"},
        {"_stdcall long f(void);", "error 601: Invalid expression: Syntax error on line 1 in file t.h"},
        {"long f(void);;", "error 601: Invalid expression: Syntax error on line 1 in file t.h"},
        {"long f(int a,);", "error 601: Invalid expression: Syntax error on line 1 in file t.h"},
        {"long f(int a, ...);", "error 601: Invalid expression: Syntax error on line 1 in file t.h"},
        {"float f(void);", "error 601: Invalid expression: Syntax error on line 1 in file t.h"},
        {"#ifndef A\nlong f(void);\n", "error 601: Invalid expression:  on line 3 in file t.h | End of File, "
                                       "missing '#endif'"},
        {"#endif\n", "error 601: Invalid expression:  on line 2 in file t.h | Found '#endif' without matching '#if'"},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
    // A name that is too long is reported as error 620, without a line or file, unlike the 601
    // errors above.
    EXPECT_EQ(parsed("long " + std::string(600, 'a') + "(void);"),
              "error 620: Name or string constant is too long (>512 chars)");
    // At 513 characters the name is one past the limit, and it stands in a define, so that path is
    // checked as well as the function name above.
    EXPECT_EQ(parsed(std::string(40, ' ') + std::string(40, '\n') + "#define " + std::string(513, 'N') + " 1\n"),
              "error 620: Name or string constant is too long (>512 chars)");
}

TEST(CHeader, FunctionsBeforeAnErrorStay) {
    // The list lives outside the guard, so what the parser had added before the raise can still be
    // examined.
    std::vector<CPrototype> functions;
    CDefines defines;
    // The type bad is unknown, so g fails at its second parameter and must not appear half read; f
    // was complete and stays.
    escGuard([&] { parseCHeaderText("long f(void); long g(int a, bad b);", "t.h", functions, false, defines); },
             [](int) {});
    errClear();
    EXPECT_EQ(summary(functions), "f 0 15 ()\n");
}

TEST(CHeader, DefinesAreCleanedAndTheFirstStays) {
    CDefines defines;
    // The cast and the suffix L fall away to leave 256, and nested parentheses leave 42. ALIAS
    // takes the value of MAXLEN despite the different case. FN, which has parameters, and EMPTY,
    // which has no value, make no entry, while TWO keeps just its first token. Inside quotes // is
    // text, not a comment. No function is declared, so the result is empty.
    EXPECT_EQ(parsed("#define MAXLEN (ViInt32) 256L\n"
                     "#define PAREN ((42)) // why\n"
                     "#define ALIAS maxlen\n"
                     "#define FN(x) x\n"
                     "#define EMPTY\n"
                     "#define TWO 1 2\n"
                     "#define MAXLEN 7\n"
                     "#define QUOTED \"a//b\" /* c */\n",
                     &defines),
              "");
    std::string table;
    for (const auto& [name, value] : defines.entries()) table += name + "=" + value + " ";
    // The entries keep the order of the source, and the second MAXLEN is listed beside the first
    // instead of replacing it.
    EXPECT_EQ(table, "MAXLEN=256 PAREN=42 ALIAS=256 TWO=1 MAXLEN=7 QUOTED=\"a//b\" ");
    // The lookup ignores case and finds the earlier of the two entries, 256 and not 7.
    EXPECT_EQ(*defines.find("maxlen"), "256");
}

TEST(CHeader, ConditionalSectionsAreBounded) {
    std::string deep;
    // A is not defined, so each #ifndef opens a section inside the one before, up to
    // cHeaderMaxSections of them.
    for (int i = 0; i < cHeaderMaxSections; ++i) deep += "#ifndef A\n";
    // Just the error number is looked for, so the wording and the line may change without breaking
    // this test.
    EXPECT_NE(parsed(deep).find("error 601"), std::string::npos);
}

}  // namespace
}  // namespace qel
