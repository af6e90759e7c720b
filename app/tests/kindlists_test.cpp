// The kinds' rows against the classes the program registers: what a row marks built
// is bound at start-up, what it marks planned exists nowhere yet, every kind class is a
// row's model or the base of one, and the kinds the shipped programs name are bound.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/viewclasses.h"
#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"

namespace qel {

const char* projectSourceDir();

namespace {

enum class Column { model, carrier, icon, panel, detail };

struct Named {
    const char* keyword;
    Column column;
    const char* name;  // nil: the kind has no such view
    bool built;
};

const char* columnName(Column c) {
    switch (c) {
        case Column::model: return "model";
        case Column::carrier: return "frame";
        case Column::icon: return "icon view";
        case Column::panel: return "panel view";
        case Column::detail: return "detail view";
    }
    return "?";
}

// Every class column of every row, as the rows write it.
const std::vector<Named>& namedClasses() {
#define built(X) #X, true
#define planned(X) #X, false
#define noClass nullptr, false
#define QEL_KIND(keyword, menuName, helpName, m, c, i, p, d, optMask, rangeLoop)                               \
    {keyword, Column::model, m}, {keyword, Column::carrier, c}, {keyword, Column::icon, i}, {keyword, Column::panel, p}, \
        {keyword, Column::detail, d},
    static const std::vector<Named> all = {
#include "model/kinds.def"
    };
#undef QEL_KIND
#undef noClass
#undef planned
#undef built
    return all;
}

ClassRecord* boundClass(const DeviceTypeEntry& row, Column c) {
    switch (c) {
        case Column::model: return row.modelClass;
        case Column::carrier: return row.carrierClass;
        case Column::icon: return row.iconViewClass;
        case Column::panel: return row.panelViewClass;
        case Column::detail: return row.detailViewClass;
    }
    return nullptr;
}

class KindLists : public ::testing::Test {
protected:
    void SetUp() override {
        wasBound_ = IPFiler::classesBound();
        IPFiler::unbindClasses();
        IPFiler::bindClasses(viewClassNamed);
    }
    void TearDown() override {
        IPFiler::unbindClasses();
        if (wasBound_) IPFiler::bindClasses(viewClassNamed);
    }

private:
    bool wasBound_ = false;
};

// A class written but left planned in its row, or a row marking built what does not
// exist, shows here; so does a list that leaves a built class out.
TEST_F(KindLists, EveryRowBindsExactlyTheClassesThatExist) {
    for (const Named& n : namedClasses()) {
        const DeviceTypeEntry& row = IPFiler::entryAt(IPFiler::indexOfDeviceName(n.keyword));
        ClassRecord* const bound = boundClass(row, n.column);
        const std::string where = std::string(n.keyword) + " " + columnName(n.column) + " " + (n.name ? n.name : "(none)");
        if (!n.name) {
            EXPECT_EQ(bound, nullptr) << where;
            continue;
        }
        ClassRecord* const registered = IPFiler::runtimeClassNamed(n.name);
        EXPECT_EQ(n.built, registered != nullptr) << where << (n.built ? ": marked built, no such class"
                                                                        : ": the class exists, mark it built");
        EXPECT_EQ(bound, registered) << where;
    }
}

// A kind class that no row names can be neither placed nor read from a file.
TEST_F(KindLists, EveryKindClassIsARowsModelOrTheBaseOfOne) {
    std::vector<const ClassRecord*> models;
    for (int i = 0; i < IPFiler::numKinds; ++i)
        if (ClassRecord* cls = IPFiler::entryAt(i).modelClass) models.push_back(cls);
    int kindClasses = 0;
    for (const ModuleDescriptor* m : registeredModules()) {
        const ClassRecord* cls = m->classRecord();
        if (!std::strstr(m->sourceName, "kinds/") || !cls->inheritsFrom(NPortDevice::classRecord())) continue;
        ++kindClasses;
        bool named = false;
        for (const ClassRecord* model : models) named = named || model->inheritsFrom(cls);
        EXPECT_TRUE(named) << cls->className() << " (" << m->sourceName << ") is in no row of kinds.def";
    }
    EXPECT_GT(kindClasses, 0);
}

// Start-up binds each kind a saved program names by keyword to its class (the Meter the
// kinds' tests stand their probe on too).
TEST_F(KindLists, EveryKindTheShippedProgramsNameIsBound) {
    std::set<std::string> keywords;
    for (const char* folder : {"examples", "editor/tests/data", "kinds/tests/data"})
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(projectSourceDir()) / folder)) {
            if (entry.path().extension() != ".qel") continue;
            std::ostringstream text;
            text << std::ifstream(entry.path()).rdbuf();
            const std::string program = text.str();
            // "(device 3 FORCOUNT": the keyword follows the object's number.
            for (std::size_t at = program.find("(device "); at != std::string::npos; at = program.find("(device ", at + 1)) {
                std::istringstream words(program.substr(at + 8, 64));
                std::string number, keyword;
                words >> number >> keyword;
                keywords.insert(keyword.substr(0, keyword.find_first_of(")\n")));
            }
        }
    ASSERT_FALSE(keywords.empty());
    for (const std::string& keyword : keywords) {
        const int index = IPFiler::indexOfDeviceName(keyword.c_str());
        ASSERT_GE(index, 0) << keyword;
        const DeviceTypeEntry& row = IPFiler::entryAt(index);
        EXPECT_NE(row.modelClass, nullptr) << keyword;
    }
}

// transformInto reshapes an object into a relative by the common start of their ivar
// descriptions: a class's description goes on from its superclass's.
TEST_F(KindLists, EveryIvarDescriptionExtendsItsSuperclasss) {
    for (const ModuleDescriptor* m : registeredModules()) {
        const ClassRecord* cls = m->classRecord();
        const ClassRecord* super = cls->superclass();
        if (!super) continue;
        const std::string mine = cls->ivarTypes(), theirs = super->ivarTypes();
        EXPECT_EQ(mine.compare(0, theirs.size(), theirs), 0)
            << cls->className() << " \"" << mine << "\" does not start with " << super->className() << " \"" << theirs
            << "\"";
        // A class gives only the codes it adds: a whole description given again would repeat the root's mark.
        EXPECT_EQ(mine.find('#', 1), std::string::npos) << cls->className() << " \"" << mine << "\"";
    }
}

}  // namespace

}  // namespace qel
