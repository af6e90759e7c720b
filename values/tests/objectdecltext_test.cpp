/*
 * Reads saved object declarations into a record and writes the record back as text, comparing each
 * field on the way. The text holds a kind, then ON or OFF for events, then a type name. Writing
 * back does not always restore the input: "ANY" gains a trailing space, and "COM Lib.Class" loses
 * its type.
 */
#include "values/objectdecltext.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// Starts zeroed with the kind ANY, and frees the type name that reading stores in it. Copying is
// forbidden because two records would free the same string.
struct DeclRecord : ComObjRec {
    DeclRecord() : ComObjRec{} { declaredObjectKind = COM_DECLARED_ANY; }
    ~DeclRecord() { sc_free(declaredObjectType); }
    DeclRecord(const DeclRecord&) = delete;
    DeclRecord& operator=(const DeclRecord&) = delete;
};

// What each saved declaration sets, and the text the record then saves.
TEST(ObjectDeclarations, ReadAndWrittenBack) {
    struct Case {
        const char* text;
        std::int32_t kind;
        bool declared;
        bool events;
        const char* type;
        const char* written;
    };
    const Case cases[] = {
        {"COM ON Dials.Dial", COM_DECLARED_COM, true, true, "Dials.Dial", "COM ON Dials.Dial"},
        {"COM OFF Sheets.Application", COM_DECLARED_COM, true, false, "Sheets.Application",
         "COM OFF Sheets.Application"},
        {"QEL ", COM_DECLARED_ENVIRONMENT, false, false, nullptr, "QEL "},
        {"COM ", COM_DECLARED_COM, false, false, nullptr, "COM "},
        {"ANY", COM_DECLARED_ANY, false, false, nullptr, "ANY "},
        // Neither "ON" nor "OFF": declared, but with no type.
        {"COM Lib.Class", COM_DECLARED_COM, true, false, nullptr, "COM "},
        {"COM ON", COM_DECLARED_COM, true, false, nullptr, "COM "},
        // Another word: any object, the whole text read as the rest.
        {"ON Lib.Class", COM_DECLARED_ANY, true, true, "Lib.Class", "ANY ON Lib.Class"},
    };
    for (const Case& c : cases) {
        // A new record for each row, so no type name or flag carries over from the row before.
        DeclRecord record;
        readObjectDeclaration(&record, c.text);
        EXPECT_EQ(record.declaredObjectKind, c.kind) << c.text;
        EXPECT_EQ(record.isDeclared != 0, c.declared) << c.text;
        EXPECT_EQ(record.eventsEnabled != 0, c.events) << c.text;
        // STREQ accepts null only against null, so a missing type is told apart from an empty one.
        EXPECT_STREQ(record.declaredObjectType, c.type) << c.text;
        EXPECT_EQ(objectDeclarationText(&record), c.written) << c.text;
    }
}

TEST(ObjectDeclarations, AnEmptyTextChangesNothing) {
    DeclRecord record;
    // Set to something other than the constructor's ANY, so that a reader falling back to ANY
    // would be noticed.
    record.declaredObjectKind = COM_DECLARED_COM;
    readObjectDeclaration(&record, "");
    EXPECT_EQ(record.declaredObjectKind, COM_DECLARED_COM);
    EXPECT_EQ(record.isDeclared, 0);
}

TEST(ObjectDeclarations, AKindOutsideTheThreeIsRefused) {
    DeclRecord record;
    // Writing is what checks the kind: 7 raises 999 instead of producing a text.
    record.declaredObjectKind = 7;
    const Raised r = raised([&] { objectDeclarationText(&record); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Invalid Object type"), std::string::npos) << r.message;
    errClear();
}

}  // namespace
}  // namespace qel
