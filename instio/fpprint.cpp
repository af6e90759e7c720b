/*
 * Writes a function panel file already read into memory as an indented listing. printFpFile walks
 * the header, the user data types and the nodes in order, and goes down through printPanel and
 * printControl for nodes that have a window. Each depth has its own FieldLines, which carries the
 * stream and the indentation. number and real turn their values into strings and hand them to
 * text, so a single method writes the lines. The structure is only read, and the stream stays open
 * for the caller.
 */
#include "instio/fpprint.h"

#include <string>

#include "instio/fpfile.h"

namespace qel {

namespace {

// Lines of "field: value" at a depth; a text's line ends are written as "\n" so that
// each field keeps one line.
class FieldLines {
public:
    FieldLines(std::FILE* out, int depth) : out_(out), indent_(static_cast<std::size_t>(depth) * 2, ' ') {}

    void text(const char* field, const std::string& value) const {
        std::string line;
        for (const char c : value) {
            // A line end becomes the two characters backslash and n, and a carriage return is
            // dropped, so "a\r\nb" prints as a\nb on one line. A backslash already in the value is
            // not doubled.
            if (c == '\n') line += "\\n";
            else if (c != '\r') line += c;
        }
        std::fprintf(out_, "%s%s: %s\n", indent_.c_str(), field, line.c_str());
    }
    void number(const char* field, long long value) const { text(field, std::to_string(value)); }
    void real(const char* field, double value) const {
        char digits[32];
        // Fifteen significant digits keep decimal entries as typed: 0.1 prints as 0.1, not
        // 0.10000000000000001. The longest result, with sign, point and exponent, fits the 32
        // bytes.
        std::snprintf(digits, sizeof digits, "%.15g", value);
        text(field, digits);
    }
    // The depth is worked back from the indentation, two blanks a level: four blanks are depth 2,
    // so the result has depth 3 and six blanks.
    FieldLines deeper() const { return FieldLines(out_, static_cast<int>(indent_.size() / 2) + 1); }

private:
    std::FILE* out_;
    std::string indent_;
};

void printControl(const FieldLines& f, const FpControl& c) {
    f.number("helpOffset", c.helpOffset);
    f.number("y", c.y);
    f.number("x", c.x);
    f.number("parmPos", c.parmPos);
    f.number("dataTypeId", c.dataTypeId);
    f.number("ctrlType", c.ctrlType);
    f.number("ringType", c.ringType);
    f.number("width", c.width);
    f.text("label", c.label);
    f.text("parmName", c.parmName);
    // A slide ring of ring type 1 holds label and value pairs just as an Assoc control does, so
    // both print through the same branch below.
    const bool assoc = c.ctrlType == fpAssoc || (c.ctrlType == fpSlideRing && c.ringType == 1);
    if (c.ctrlType == fpInput || c.ctrlType == fpGlobal) f.text("dfltTextEntry", c.text);
    if (c.ctrlType == fpMessage) f.text("msgText", c.text);
    if (c.ctrlType == fpOutput || c.ctrlType == fpRetVal) f.number("dfltFormat", c.dfltFormat);
    // Ring types 2 and 3 are the numeric ones; the range fields are printed for no other control.
    if (c.ctrlType == fpSlideRing && (c.ringType == 2 || c.ringType == 3)) {
        f.real("incr", c.incr);
        f.real("max", c.max);
        f.real("min", c.min);
        f.real("dflt", c.dflt);
        f.number("dispFormat", c.dispFormat);
    }
    if (assoc) {
        f.number("dfltIndex", c.dfltIndex);
        // Counts the labels alone, while the loop stops at the shorter of the two lists, so that
        // neither is indexed past its end.
        f.number("numPairs", static_cast<long long>(c.labels.size()));
        for (std::size_t i = 0; i < c.labels.size() && i < c.values.size(); ++i)
            f.text("pair", c.labels[i] + " = " + c.values[i]);
    }
    // Index 0 is the on state and index 1 the off state. The size tests come first because a
    // control without both entries would be indexed out of range.
    if (c.ctrlType == fpBinary && c.labels.size() == 2 && c.values.size() == 2) {
        f.number("dfltVal", c.dfltVal);
        f.text("onLabel", c.labels[0]);
        f.text("onValue", c.values[0]);
        f.text("offLabel", c.labels[1]);
        f.text("offValue", c.values[1]);
    }
    if (!c.help.empty()) f.text("help", c.help);
}

void printPanel(const FieldLines& f, const FpPanel& p) {
    f.number("helpOffset", p.helpOffset);
    f.number("ctrlListOffset", p.ctrlListOffset);
    // Taken from the controls actually held, unlike numPanels in printFpFile, which repeats the
    // count stored in the window record.
    f.number("numCtrls", static_cast<long long>(p.controls.size()));
    f.number("fnPos", p.fnPos);
    f.number("x", p.x);
    f.number("y", p.y);
    f.number("height", p.height);
    f.number("width", p.width);
    f.number("disabledDefault", p.disabledDefault);
    f.number("scrollBars", p.scrollBars);
    f.text("name", p.name);
    f.number("returnsSessionFlag", p.returnsSessionFlag);
    if (!p.help.empty()) f.text("help", p.help);
    for (const FpControl& c : p.controls) {
        // The label serves as a heading at the panel's depth, and the control's own fields follow
        // one level deeper.
        f.text("FpControl", c.label);
        printControl(f.deeper(), c);
    }
}

}  // namespace

void printFpFile(const FpFile& fp, std::FILE* out) {
    const FieldLines top(out, 0);
    const FieldLines in = top.deeper();
    const FpHeader& h = fp.header;
    top.text("FpHeader", h.instrPrefix);
    char magic[16];
    // Eight hexadecimal digits with leading zeros, so fpMagic shows as 0x73FE01BA.
    std::snprintf(magic, sizeof magic, "0x%08X", static_cast<unsigned>(h.magic));
    in.text("FP_FILE_MAGIC_NUM", magic);
    in.number("CURR_FUNTREE_MAJOR_REV", h.revision);
    in.number("treeSaveOffset", h.treeSaveOffset);
    in.number("numNodes", h.numNodes);
    in.number("winListOffset", h.winListOffset);
    in.number("numUserDataTypes", h.numUserDataTypes);
    in.number("autoLoadListOffset", h.autoLoadListOffset);
    in.number("helpStyle", h.helpStyle);
    in.text("instrPrefix", h.instrPrefix);
    in.text("instrName", h.instrName);
    for (const FpUserDataType& u : fp.userDataTypes) {
        top.text("FpUserDataType", u.dataTypeStr);
        in.number("intrinsicType", u.intrinsicType);
        in.number("strlen", u.strlen);
        in.number("id", u.id);
        in.number("varNamePos", u.varNamePos);
        in.number("dimLenPos", u.dimLenPos);
        in.text("dataTypeStr", u.dataTypeStr);
        in.number("dataType", u.dataType);
    }
    for (const FpNode& n : fp.nodes) {
        top.text("FpNode", n.name);
        in.number("type", n.type);
        in.number("level", n.level);
        in.number("helpOffset", n.helpOffset);
        in.text("name", n.name);
        if (!n.help.empty()) in.text("help", n.help);
        // Other node types have no window or panels, so their listing ends with the name and help.
        if (n.type != fpPanelWindow) continue;
        in.text("FPWin", n.name);
        const FieldLines win = in.deeper();
        win.number("helpOffset", n.winHelpOffset);
        win.number("numPanels", n.winWords[2]);
        for (const FpPanel& p : n.panels) {
            win.text("FPPanel", p.name);
            printPanel(win.deeper(), p);
        }
    }
    std::fflush(out);
}

}  // namespace qel
