/*
 * Checks the property lists of the kinds IPFiler can make, leaving out the row bound to the tests'
 * probe. A table holds the keys expected for a keyword, and the test compares them with the list
 * IPFiler gives for a fresh object. It then writes a sample to the properties that have a setter
 * and reads them back once all the writes are done, so a handler that touches another's setting
 * shows up. write and readBack switch on the same property type and must print a value the same
 * way. A last comparison finds table rows whose kind was never met.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "model/ipfiler.h"
#include "model/propertyaccess.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using Names = std::set<std::string>;

// What every object saves: its own properties come on top.
const Names objectProperties = {"name", "breakpoint", "helpLink", "description2", "indexNumber"};
// Shared by CONTEXT, USERFUNCTION and ROOTCONTEXT, the last adding deleteGlobals. A key added here
// is expected of all three.
const Names contextProperties = {"locked",         "trigMode",          "nextID",
                                 "popupTitleText", "showPopupTitle",    "showPopupBorder",
                                 "popupMoveable",  "popupTitleTextColor", "popupTitleBackgroundColor",
                                 "popupTitleFont", "panelExists"};
// Shared by the constants, both toggles, SLIDER and KNOB. Both sizeFixed and isSizeFixed are
// saved, though they are one setting; twins below deals with that when values are compared.
const Names constantProperties = {"waitForEvent", "autoTrigger", "initializeAtPrerun", "initializeAtActivate",
                                  "sizeFixed",    "isSizeFixed", "secureInput",        "isIndexingEnabled"};
const Names clearing = {"clearAtPrerun", "clearAtActivate"};
const Names transactions = {"transactions"};

// The first set is taken by value, so the shared sets above stay unchanged when a row extends
// them. A key present in both sets is kept once.
Names with(Names a, const Names& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// The keys each built kind saves beyond those of every object: the program files' own
// words, which a kind may not drop without losing what older files say.
const std::map<std::string, Names>& keysOfKinds() {
    // Built on the first call and kept from then on, so the iterators and references the test
    // takes from it stay good. A kind with no keys of its own still needs a row with an empty set,
    // or the test reports it as unknown.
    static const std::map<std::string, Names> keys = {
        {"ACCUMULATOR", clearing},
        {"ALLOCATEARRAY", {}},
        {"BEEP", {"frequency", "duration", "volume"}},
        {"BREAK", {}},
        {"COLLECTOR", with(clearing, {"output1D"})},
        {"COMPARATOR", {"relation"}},
        {"CONSTANT", constantProperties},
        {"CONTEXT", contextProperties},
        {"COUNTER", clearing},
        {"DECLVAR", {"scope", "globalName"}},
        {"DELAY", {"delay"}},
        {"DO", {}},
        {"ENUMCONSTANT", constantProperties},
        {"ESCAPE", {"errorCode", "message"}},
        {"EXITCONTEXT", {}},
        {"EXITPROCESS", {"code"}},
        {"EXITTHREAD", {}},
        {"FORCOUNT", {"count"}},
        {"FORLOGRANGE", {"from", "thru", "perDecade"}},
        {"FORMULA", {"expr"}},
        {"FORRANGE", {"from", "thru", "step"}},
        {"FROMARRAY", {"expr"}},
        {"FROMFILE", transactions},
        {"FROMGLOBAL", {"globalName"}},
        {"FROMSTDIN", transactions},
        {"FROMSTRING", transactions},
        {"GATE", {}},
        {"IFTHENELSE", {"cases"}},
        {"IOBUSLOGGER", {}},
        {"IODEVICE", transactions},
        {"JUNCTION", {}},
        {"LABEL", {"labelValue"}},
        {"LITERALCONSTANT", constantProperties},
        {"MULTIDEV", transactions},
        {"ROOTCONTEXT", with(contextProperties, {"deleteGlobals"})},
        {"NEXT", {}},
        {"NOTE", {"text2"}},
        {"ONCYCLE", {"cycle"}},
        {"RECCONST", constantProperties},
        {"REPEATUNTILBREAK", {}},
        {"SCROLLINGTEXTDISPLAY", with(clearing, {"logSize"})},
        {"SETVALUE", {}},
        {"SHELLESCAPE", with(transactions, {"command", "waitForExit", "shell"})},
        {"SHIFTREGISTER", clearing},
        {"START", {}},
        {"START25", {}},
        {"TEXTDISPLAY", with(clearing, {"isIndexingEnabled"})},
        {"TIMER", clearing},
        {"TIMESTAMP", {}},
        {"TIMESTAMPCONSTANT", constantProperties},
        {"TOFILE", transactions},
        {"TOGGLE", constantProperties},
        {"TOGGLE25", constantProperties},
        {"TOGLOBAL", {"globalName"}},
        {"TOSTDERR", transactions},
        {"TOSTDOUT", transactions},
        {"TOSTRING", transactions},
        {"USERFUNCTION", contextProperties},
        {"VECTORCONCATENATOR", {}},
        {"WAITSRQ", {}},
        {"XOIDINCR", {}},
        {"XOIDSTATE", {}},
        {"POLARPLOT", clearing},
        {"XYPLOT", clearing},
        {"YPLOT", clearing},
        {"RANDOMNUMBER", {"lowerLimit", "upperLimit"}},
        {"RANDOMNUMBERSEED", {}},
        {"VFUNCTIONGENERATOR",
         {"function", "frequency", "amplitude", "dcOffset", "degRad", "phaseShift", "interval", "numPoints",
          "errorOnAlias"}},
        {"VNOISEGENERATOR", {"amplitude", "numPoints", "interval"}},
        {"VPULSEGENERATOR", {}},
        {"ARBWAVEFORMGENERATOR", {"numPoints"}},
        {"REGRESSION", {"fit", "order"}},
        {"TOWAVEFORM", {}},
        {"TOSPECTRUM", {}},
        {"FROMWAVEFORM", {}},
        {"FROMSPECTRUM", {}},
        {"TOCOORDINATE", {}},
        {"TOCOMPLEX", {}},
        {"TOPCOMPLEX", {}},
        {"FROMCOORDINATE", {}},
        {"FROMCOMPLEX", {}},
        {"FROMPCOMPLEX", {}},
        {"TORECORD", {"outputType"}},
        {"FROMRECORD", {}},
        {"SUBRECORD", {}},
        {"MERGEREC", {}},
        {"TOARRAY", {"numDims"}},
        {"TOFUNCTION", {}},
        {"FROMFUNCTION", {}},
        {"SLIDINGWINDOW", with(clearing, {"vecSize", "triggerSize"})},
        {"DELGLOBAL", {"globalName", "delAllGlobals"}},
        {"PICTURE", {"pictureImage"}},
        {"PRINTSCREEN", {}},
        {"HEAPSIZE", {}},
        {"BIGREDBOX", {}},
        {"SERIALPOLL", {"iopath", "busType", "event", "sense", "mask"}},
        {"XOIBTRANSACTION", transactions},
        {"TOFROMSOCKET", transactions},
        {"NAMEDPIPE", transactions},
        {"TOFROMXOBASIC", transactions},
        {"TODATASET", transactions},
        {"DDE", transactions},
        {"TOPRINTER", transactions},
        {"PCEXECPROG", with(transactions, {"command", "waitForExit", "runStyle", "workingDir"})},
        {"FROMDATASET", with(transactions, {"readRecs", "expr"})},
        {"SAMPLEHOLD", {}},
        {"DEMULTIPLEXER", {}},
        {"CONFIRM", {"enterButton", "escapeButton", "isAssigned2FKey"}},
        {"CONFIRM25", {"enterButton", "escapeButton", "isAssigned2FKey"}},
        {"MESSAGEBOX", {"autoTimeout", "timeout", "popupTitle", "showTitle", "position", "size", "message", "symbol"}},
        {"IMPORT",
         {"libType", "libName", "fileName", "defnFileName", "hostName", "remoteLib", "remoteTimeout", "display",
          "geometry", "remoteDebug"}},
        {"DELETE", {"libName"}},
        {"CALL", {"isLocked", "callFunc", "parmMode"}},
        {"SEQUENCER", transactions},
        {"ACTIVEXCONTROL", {"objectType", "variableName"}},
        {"THERMOMETER", with(clearing, {"isIndexingEnabled", "split", "split2", "range"})},
        {"FILLBAR", with(clearing, {"isIndexingEnabled", "split", "split2", "range"})},
        {"TANK", with(clearing, {"isIndexingEnabled", "split", "split2", "range"})},
        {"COLORALARM", with(clearing, {"isIndexingEnabled", "split", "split2", "hilabel", "midlabel", "lowlabel"})},
        {"INPUTDLG",
         {"autoTimeout", "timeout", "popupTitle", "showTitle", "position", "size", "prompt", "initialValue",
          "valueConstraint", "vErrorMessage", "secureInput", "okText", "cancelText", "maxInputChars",
          "errorMessagePosition"}},
        {"FILESELECT", {"prompt", "initialDirectory", "initialFile", "dialogMode"}},
        {"DLISTBOX",
         {"autoTimeout", "timeout", "popupTitle", "showTitle", "position", "size", "multipleSelection", "okText",
          "cancelText", "selectAllText", "clearAllText", "maxItemsDisplayed"}},
        {"PNPTRANS", with(transactions, {"parmInfo"})},
        {"SLIDER", with(constantProperties, {"range", "detents"})},
        {"KNOB", with(constantProperties, {"range", "detents"})},
    };
    return keys;
}

// Keys whose setter takes nothing: the setting follows the object's own state.
// parmInfo: kept for the reading of the object it belongs to, read from its transactions.
const Names setterIgnores = {"size", "parmInfo"};

// Keys that are two names of one setting: writing the second changes the first.
const std::map<std::string, std::string> twins = {{"sizeFixed", "isSizeFixed"}, {"name", "labelValue"}};

// A value each property can take, told apart from every other property's.
struct Sample {
    // A property uses the one member that suits its type: integer for numbers and number pairs,
    // real for reals and real pairs, text for words, texts and text lists. Switches and choices
    // use none, since their new value depends on the present one.
    std::int32_t integer;
    double real;
    std::string text;
};

// The position in the property list makes the value distinct: position 3 gives 5, 3.5 and "t3".
// The integer starts at 2, so it is never 0 or 1, and a half is exact in binary and survives the
// six decimals of std::to_string.
Sample sampleFor(const PropDesc* d, int position) {
    // Text lists that the kinds parse are given in the form they print.
    static const std::map<std::string, std::string> parsed = {{"expr", "A+1"}, {"cases", "A<2"}, {"mask", "0x40"}, {"parmMode", "rev30"}};
    // The key decides here, not the type: "expr" gets "A+1" at whatever position it stands, where
    // a made-up "t3" might not come back in the same form.
    const auto at = parsed.find(d->internalName);
    return {position + 2, position + 0.5,
            at != parsed.end() ? at->second : std::string("t") + std::to_string(position)};
}

// What one property reads now, as text.
std::string readBack(NPortDevice* object, const PropDesc* d) {
    // The getter's calling form depends on the type, so the switch must match it: texts and lists
    // come back as a pointer in the returned word, reals and pairs are written through addresses
    // passed in, and the rest is the word itself.
    const props::Handlers h(object, d);
    switch (d->type) {
        case propWord:
        case propText: {
            // A null text is given a visible form, because building a std::string from a null
            // pointer is undefined.
            const char* text = props::textOf(h.get());
            return text ? text : "(nil)";
        }
        case propReal: {
            double v = 0;
            // The variable starts at 0, so a getter that writes nothing reads as "0.000000", which
            // no real sample matches: those start at 0.5.
            h.get(props::ptr(&v));
            return std::to_string(v);
        }
        case propIntegerPair: {
            std::int32_t a = 0, b = 0;
            h.get(props::ptr(&a), props::ptr(&b));
            return std::to_string(a) + "," + std::to_string(b);
        }
        case propRealPair: {
            double a = 0, b = 0;
            h.get(props::ptr(&a), props::ptr(&b));
            return std::to_string(a) + "," + std::to_string(b);
        }
        case propTextList: {
            // A null list reads as an empty string, the same as a list without lines. Each line is
            // closed by ";", so the one line "A+1" reads "A+1;", the form write answers.
            const auto* lines = reinterpret_cast<const StrArray*>(h.get());
            std::string all;
            for (int k = 0; lines && k < lines->size(); ++k) all += std::string(lines->strAt(k)) + ";";
            return all;
        }
        // Integers, switches and choices come here. The word is narrowed to 32 bits with its sign
        // before printing, so a negative value prints as itself and not as a large unsigned
        // number.
        default:
            return std::to_string(static_cast<std::int32_t>(h.get()));
    }
}

// Writes the sample (for a switch, the other state; for a choice, another entry) and
// answers what should read back.
std::string write(NPortDevice* object, const PropDesc* d, const Sample& s) {
    const props::Handlers h(object, d);
    switch (d->type) {
        case propWord:
        case propText:
            // The sample is a temporary of the caller's statement and is gone before the values
            // are read back. A setter that kept this pointer instead of the text would be left
            // with a dangling one.
            h.set(props::ptr(s.text.c_str()));
            return s.text;
        case propReal:
            h.set(props::ptr(&s.real));
            return std::to_string(s.real);
        case propIntegerPair:
            // The two halves differ by one, so swapped halves are noticed: position 3 writes 5 and
            // 6 and expects "5,6".
            h.set(static_cast<Word>(s.integer), static_cast<Word>(s.integer + 1));
            return std::to_string(s.integer) + "," + std::to_string(s.integer + 1);
        case propRealPair: {
            // As with the integer pair, the halves differ, here 3.5 and 4.5 at position 3. Both
            // are passed by address, in the order the getter fills them.
            const double b = s.real + 1;
            h.set(props::ptr(&s.real), props::ptr(&b));
            return std::to_string(s.real) + "," + std::to_string(b);
        }
        case propTextList: {
            // The list holds a single line, so a setter that appended to an earlier list instead
            // of replacing it would read back more than "t3;".
            StrArray* lines = StrArray::new_();
            lines->addStr(s.text.c_str());
            h.set(props::ptr(lines));
            return s.text + ";";
        }
        case propBoolean: {
            // A fixed sample could equal the default and prove nothing, so the present state is
            // read first and reversed. Any nonzero state becomes 0, and 0 becomes 1.
            const Word flipped = h.get() ? 0 : 1;
            h.set(flipped);
            return std::to_string(flipped);
        }
        case propEnum: {
            const auto now = static_cast<std::int32_t>(h.get());
            // The entries end with one whose internalName is null. The search stops at the first
            // entry with a different value: with values 0, 1, 2 and 0 set now, it picks 1.
            const PropEnumEntry* other = d->enumeration;
            while (other->internalName && other->value == now) ++other;
            // A choice with no second value cannot be changed, so nothing is set and the present
            // value is expected to stay.
            if (!other->internalName) return std::to_string(now);
            h.set(static_cast<Word>(other->value));
            return std::to_string(other->value);
        }
        default:
            h.set(static_cast<Word>(s.integer));
            return std::to_string(s.integer);
    }
}

class KindProperties : public KindTest {};

// Every built kind binds its whole list: each property of a fresh object reads back
// what was written to it after all the others were written too, so that no handler reads
// or writes another property's setting.
TEST_F(KindProperties, EveryBuiltKindReadsBackEachPropertyItWrites) {
    // Gathers the keywords actually visited, for the comparison with the table's rows after the
    // loop.
    std::set<std::string> seen;
    for (int index = 0; index < IPFiler::numKinds; ++index) {
        const DeviceTypeEntry& row = IPFiler::entryAt(index);
        // Rows that cannot be made are passed over here. If the table still lists such a keyword,
        // the comparison at the end fails.
        if (!IPFiler::canMakeKind(index) || row.modelClass == Probe::classRecord()) continue;
        const std::string keyword = row.keyword;
        seen.insert(keyword);
        SCOPED_TRACE(keyword);
        // A new object for each kind means the writes start from its defaults and cannot affect
        // the next kind. Owned releases it at the end of the round.
        Owned<NPortDevice> object(IPFiler::newDeviceOfKind(index));
        PropertyList* list = IPFiler::propertyListFor(object.get(), index);

        // Comparing whole sets makes a missing key fail as well as an extra one. A kind with no
        // row is reported, but its properties are still written and read below.
        Names keys;
        for (int i = 0; i < list->size(); ++i) keys.insert(list->propAt(i)->internalName);
        const auto expected = keysOfKinds().find(keyword);
        if (expected == keysOfKinds().end())
            ADD_FAILURE() << "a built kind with no row in this test";
        else
            EXPECT_EQ(keys, with(objectProperties, expected->second));

        std::map<std::string, std::string> written;
        for (int i = 0; i < list->size(); ++i) {
            const PropDesc* d = list->propAt(i);
            // An error raised by a handler is caught and reported under the property's name, and
            // the loop goes on. The right side of the assignment runs first, so a write that
            // raises leaves no entry in written and is not compared later.
            const Raised r = raised([&] {
                // A property without a setter is just read, to show that its getter raises
                // nothing.
                if (d->setFunc)
                    written[d->internalName] = write(object.get(), d, sampleFor(d, i));
                else
                    readBack(object.get(), d);
            });
            EXPECT_EQ(r.code, 0) << d->internalName << ": " << r.message;
        }
        // Transactions are parsed when the object wakes among the pins of its program (the
        // transaction tests read them from files): here they are only written and read.
        written.erase("transactions");
        // These setters were still called above, so they must not raise; their values are simply
        // not compared.
        for (const std::string& key : setterIgnores) written.erase(key);
        // This second pass starts after the last write, which is what exposes handlers sharing a
        // setting by mistake.
        for (const auto& [key, value] : written) {
            // The first name of a pair is skipped only if the second was written too. For LABEL,
            // "name" gives way to "labelValue"; a kind without labelValue has its "name" compared
            // as usual.
            if (const auto twin = twins.find(key); twin != twins.end() && written.count(twin->second)) continue;
            EXPECT_EQ(readBack(object.get(), list->findPropWithInternalName(key.c_str())), value) << key;
        }
    }
    // The loop above finds kinds without a row; this finds rows without a kind, such as a keyword
    // misspelt in the table.
    Names listed;
    for (const auto& [keyword, keys] : keysOfKinds()) listed.insert(keyword);
    EXPECT_EQ(seen, listed) << "rows of this test whose kind is not built";
}

}  // namespace
}  // namespace qel
