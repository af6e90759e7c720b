/*
 * Checks the ComObjRec that an Object container holds in its data pointer: its starting state,
 * what a copy takes over, and its release with the container. The fixture installs the hooks
 * before containers are made and removes them after the test body, when its local QdcPtr
 * containers are already gone.
 */
#include "extcall/comobjrec.h"

#include <gtest/gtest.h>

#include "runtime/objectrecord.h"
#include "runtime/qdccreate.h"
#include "runtime/qdchandle.h"
#include "runtime/sctext.h"

namespace qel {
namespace {

class ComObjRecords : public ::testing::Test {
protected:
    void SetUp() override { comObjInstallHooks(); }
    void TearDown() override { installObjectRecordHooks(nullptr); }
};

TEST_F(ComObjRecords, AnObjectContainerStartsUndeclared) {
    QdcPtr object(qdcCreateObjectScalar());
    const auto* rec = static_cast<const ComObjRec*>(object->data);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->objectKind, 0);
    EXPECT_EQ(rec->isDeclared, 0);
    EXPECT_EQ(rec->declaredObjectKind, COM_DECLARED_ANY);
    EXPECT_EQ(rec->declaredObjectType, nullptr);
}

// The copy gets a record of its own with kind and clsid carried over, while the declaration and
// the event flag go back to their starting values.
TEST_F(ComObjRecords, ACopySharesTheObjectButNotTheDeclaration) {
    QdcPtr object(qdcCreateObjectScalar());
    auto* rec = static_cast<ComObjRec*>(object->data);
    rec->objectKind = 2;
    rec->isDeclared = 1;
    rec->declaredObjectKind = COM_DECLARED_COM;
    // Allocated with sc_strdup because the record owns this text and frees it with itself; a
    // literal must not be stored here.
    rec->declaredObjectType = sc_strdup("Lib.Class");
    rec->clsid[3] = 9;
    rec->eventsEnabled = 1;
    QdcPtr copy(qdcCopy(object.get()));
    const auto* copied = static_cast<const ComObjRec*>(copy->data);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, rec);
    EXPECT_EQ(copied->objectKind, 2);
    EXPECT_EQ(copied->clsid[3], 9);
    EXPECT_EQ(copied->isDeclared, 0);
    EXPECT_EQ(copied->declaredObjectKind, COM_DECLARED_ANY);
    EXPECT_EQ(copied->declaredObjectType, nullptr);
    EXPECT_EQ(copied->eventsEnabled, 0);
}

TEST_F(ComObjRecords, FreeingTheContainerFreesTheRecordAndItsText) {
    // A raw pointer, not a QdcPtr, because the test frees the container itself and checks that
    // qdcFree answers nullptr.
    QDC* object = qdcCreateObjectScalar();
    static_cast<ComObjRec*>(object->data)->declaredObjectType = sc_strdup("Lib.Class");
    EXPECT_EQ(qdcFree(object), nullptr);  // what is left behind, the leak check reports
}

}  // namespace
}  // namespace qel
