/*
 * Checks the keyword blocks in which a view stores its geometry, in both directions and without a
 * display. One helper runs a single save method into a memory stream and returns the text, the
 * other feeds text to getFrom, so each expectation is a plain string or point. The tests change
 * one view step by step, so the order of their lines matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "toolkit/view.h"

namespace qel {
namespace {

using P = PackedPoint;

// The save method comes as a member pointer and runs at level 0. A stream that was given nothing
// may have no buffer, which counts as empty text; the text is copied out before the stream is
// freed.
std::string saved(View* v, void (View::*save)(Stream*, int)) {
    MemStream* out = MemStream::new_();
    (v->*save)(out, 0);
    out->close();
    std::string text = out->readBuffer() ? out->readBuffer() : "";
    out->free();
    return text;
}

// Reads the blocks of text into v as a program file's reader does.
void read(View* v, const char* text) {
    // The stream reads from this buffer, so it must outlive the stream; the extra byte keeps the
    // terminating zero.
    std::vector<char> buffer(text, text + std::strlen(text) + 1);
    MemStream* in = MemStream::new_()->readFromSharedMemory(buffer.data());
    v->getFrom(in);
    in->free();
}

TEST(ViewKeys, WrittenKeys) {
    View* v = View::new_();
    EXPECT_EQ(saved(v, &View::saveToLevel), "");
    EXPECT_EQ(saved(v, &View::saveExtentToLevel), "");
    v->outsideOrigin({10, -20});
    EXPECT_EQ(saved(v, &View::saveToLevel), "(geometry 10 -20 0 0)\n");
    EXPECT_EQ(saved(v, &View::saveExtentToLevel), "");
    v->outsideExtent({30, 40});
    EXPECT_EQ(saved(v, &View::saveExtentToLevel), "(extent 30 40)\n");
    EXPECT_EQ(saved(v, &View::saveRelativeOriginToLevel), "(relativeOrigin 10 -20)\n");
    v->relativeOrigin({5, 6});
    // Until a relative origin is set, the outside origin 10 -20 is written in its place.
    EXPECT_EQ(saved(v, &View::saveRelativeOriginToLevel), "(relativeOrigin 5 6)\n");
    v->free();
}

TEST(ViewKeys, ReadKeys) {
    CautionRecorder recorder;
    // The recorder lives on this test's stack, so the usual reporter has to be back in place
    // before the test returns.
    errorState.errorReporter = &recorder;
    View* v = View::new_();
    read(v, "(geometry 1 2 70000 4)");
    EXPECT_EQ(v->outsideOrigin(), P(1, 2));
    // Coordinates keep 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(v->outsideExtent(), P(70000 - 65536, 4));
    // An origin or extent of 0 0 is passed over and the earlier values stay.
    read(v, "(origin 0 0) (extent 0 0)");
    EXPECT_EQ(v->outsideOrigin(), P(1, 2));
    EXPECT_EQ(v->outsideExtent(), P(4464, 4));
    read(v, "(origin 0 9) (extent 8 0) (relativeOrigin 3 4) (zoom 2)");
    // One coordinate other than zero is enough for an extent to be taken: 8 0 replaces 4464 4.
    EXPECT_EQ(v->outsideExtent(), P(8, 0));
    EXPECT_EQ(v->outsideOrigin(), P(0, 0));
    EXPECT_EQ(v->relativeOrigin(), P(3, 4));
    EXPECT_EQ(recorder.cautions, std::vector<std::string>{"ignoring unknown keyword 'zoom'"});
    v->free();
    errorState.errorReporter = Object::classRecord();
    errClear();
}

}  // namespace
}  // namespace qel
