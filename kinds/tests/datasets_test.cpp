#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "kinds/tfdataset.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// The programs run in a scratch folder, where their data sets are.
class DataSets : public KindRunInFolderTest {
protected:
    // Three records written by To Data Set, then the file named given.ds.
    void writeThreeRecords() {
        RootContext* writer = load("todataset.qel");
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(run(writer), (Log{"-> stop"}));
        writer->postRun(false);
        std::filesystem::rename("records.ds", "given.ds");
    }
};

TEST_P(DataSets, TheFileHoldsTheSchemaOnceThenEveryRecord) {
    writeThreeRecords();
    const std::string file = fileText("given.ds");
    EXPECT_EQ(file.rfind("(schema\n (numFields 2)\n (fieldName \"a\"\n  (type Real)\n )\n (fieldName \"x\"\n  (type Real)\n )\n)\n", 0),
              0u)
        << file;
    EXPECT_NE(file.find("(record\n ( \"a\" 2)\n ( \"x\" 3)\n)"), std::string::npos) << file;
    std::size_t records = 0;
    for (std::size_t at = file.find("(record"); at != std::string::npos; at = file.find("(record", at + 1)) ++records;
    EXPECT_EQ(records, 3u);
}

// One record per execution among those the formula keeps; past the last, with no EOF
// output, the end of the data is an error.
TEST_P(DataSets, FromDataSetReadsBackTheMatchingRecords) {
    writeThreeRecords();
    RootContext* reader = load("fromdataset.qel");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(run(reader), (Log{"Got {a: 0, x: 0}", "Got {a: 2, x: 3}", "-> error 706"}));
    errClear();
    reader->postRun(true);
    // All the matching records at once, as an array.
    auto* from = static_cast<FromDataSet*>(reader->deviceAt(1));
    from->numberToRead(FromDataSet::All);
    from->rewindPing();
    const Log all = run(reader);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), "Got [{0, 0}, {2, 3}]");
}

// Objects reading one file read it through one stream: the second object goes on from
// the record the first one read.
TEST_P(DataSets, ObjectsOnOneFileShareItsReadPosition) {
    writeThreeRecords();
    RootContext* reader = load("datasetshared.qel");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(run(reader), (Log{"First got {a: 0, x: 0}", "Second got {a: 1, x: 1.5}", "-> stop"}));
    reader->postRun(false);
}

// A record cut short ends the data as the file's end does.
TEST_P(DataSets, ACutRecordEndsTheData) {
    std::ofstream("given.ds") << "(schema\n (numFields 2)\n (fieldName \"a\"\n  (type Real)\n )\n"
                                 " (fieldName \"x\"\n  (type Real)\n )\n)\n"
                                 "\n(record\n ( \"a\" 5)\n ( \"x\" 6)\n)\n\n(record\n ( \"a\" 7)\n";
    RootContext* reader = load("fromdataset.qel");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(run(reader), (Log{"Got {a: 5, x: 6}", "-> error 706"}));
    errClear();
    reader->postRun(true);
}

// All the records at once, none matching: the end of the data is an error, or, with an EOF
// output, that output fires and the records output does not.
TEST_P(DataSets, AllWithoutAMatchEndsTheDataAsOneDoes) {
    std::ofstream("given.ds") << "(schema\n (numFields 2)\n (fieldName \"a\"\n  (type Real)\n )\n"
                                 " (fieldName \"x\"\n  (type Real)\n )\n)\n"
                                 "\n(record\n ( \"a\" 1)\n ( \"x\" 6)\n)\n";
    for (bool eof : {false, true}) {
        RootContext* reader = load("fromdataset.qel");
        ASSERT_NE(reader, nullptr);
        auto* from = static_cast<FromDataSet*>(reader->deviceAt(1));
        from->numberToRead(FromDataSet::All);
        if (eof) {
            ASSERT_NE(from->addDataOutputAt("EOF", 2), nullptr);
        }
        EXPECT_EQ(run(reader), eof ? Log{"-> stop"} : Log{"-> error 706"}) << eof;
        errClear();
        reader->postRun(!eof);
    }
}

TEST_P(DataSets, RecordsOfAnotherStructureAreRefused) {
    std::ofstream("records.ds") << "(schema\n (numFields 1)\n (fieldName \"b\"\n  (type Text)\n )\n)\n";
    RootContext* writer = load("todataset.qel");
    ASSERT_NE(writer, nullptr);
    static_cast<TFFile*>(writer->deviceAt(3))->fileNameDirection("records.ds", TFFile::Append);
    EXPECT_EQ(run(writer), (Log{"-> error 417"}));
    errClear();
    writer->postRun(true);
    std::filesystem::remove("given.ds");
    RootContext* reader = load("fromdataset.qel");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(run(reader), (Log{"-> error 405"}));
    errClear();
}

INSTANTIATE_TEST_SUITE_P(Modes, DataSets, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
