#pragma once

// Function panel files of plug-and-play instrument drivers: the binary description of a
// driver's function tree, each function's panel with one control per parameter, the
// user data types and the help texts, read whole from memory. Numbers are big-endian;
// every offset and count is checked against the file and no read leaves it.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qel {

inline constexpr std::uint32_t fpMagic = 0x73FE01BA;
inline constexpr std::int32_t fpRevision = 4;

struct FpHeader {
    std::uint32_t magic = 0;
    std::int32_t revision = 0;
    std::int32_t word8 = 0;
    std::int32_t treeSaveOffset = 0;
    std::int32_t numNodes = 0;
    std::int32_t winListOffset = 0;
    std::int32_t word24 = 0;
    std::int32_t word28 = 0;
    std::int32_t numUserDataTypes = 0;
    std::int32_t autoLoadListOffset = 0;
    std::int16_t half64 = 0;
    std::int32_t helpStyle = 0;
    std::string instrPrefix;  // at most 8 characters
    std::string instrName;    // at most 40 characters
};

struct FpUserDataType {
    std::int16_t unnamed = 0;
    std::int16_t intrinsicType = 0;
    std::int16_t strlen = 0;
    std::int16_t id = 0;
    std::int16_t varNamePos = 0;
    std::int16_t dimLenPos = 0;
    std::string dataTypeStr;  // at most 50 characters
    int dataType = 22;
};

enum FpCtrlType : int { fpInput = 1, fpOutput = 2, fpSlideRing = 3, fpBinary = 4, fpAssoc = 5, fpRetVal = 6,
                        fpGlobal = 7, fpMessage = 8 };

struct FpControl {
    std::int32_t helpOffset = 0;
    std::string help;
    std::int16_t y = 0, x = 0, parmPos = 0;
    std::uint16_t dataTypeId = 0;
    int ctrlType = 0, ringType = 0;
    std::int16_t width = 0;
    std::string label;
    std::string parmName;
    // Input and Global default text, Message text.
    std::string text;
    int dfltFormat = 0;      // Output, RetVal
    int dispFormat = 0;      // numeric rings
    double incr = 0, max = 0, min = 0, dflt = 0;
    std::int32_t dfltIndex = 0;  // Assoc rings
    std::vector<std::string> labels, values;
    int dfltVal = 0;  // Binary: labels on, off; values on, off
};

struct FpPanel {
    std::int32_t helpOffset = 0;
    std::string help;
    std::int32_t ctrlListOffset = 0;
    std::int16_t fnPos = 0, x = 0, y = 0, height = 0, width = 0;
    int disabledDefault = 0, scrollBars = 0;
    std::string name;
    bool returnsSessionFlag = false;
    std::vector<FpControl> controls;
    // The first control for the parameter position, nil when none.
    const FpControl* controlForParm(int position) const;
};

enum FpNodeType : int { fpRoot = 0, fpClass = 1, fpPanelWindow = 2, fpPlaceholder = 3 };

struct FpNode {
    int type = 0;
    int level = 0;
    std::int32_t helpOffset = 0;
    std::string name;
    std::string help;
    std::int32_t winHelpOffset = 0;
    std::int16_t winWords[4] = {};  // the third is the number of panels
    std::vector<FpPanel> panels;    // PanelWindow nodes only
};

struct FpPanelRef {
    int node = -1;
    int panel = -1;
    bool found() const { return node >= 0; }
};

// What reading asks of the driver the file belongs to.
struct FpReadContext {
    const char* path = "";
    // The names init and close panels may have besides "init" and "close", given the
    // file's own instrument prefix.
    std::function<std::string(const std::string& instrPrefix, const char* suffix)> functionName;
    // A parameter name the driver accepts.
    std::function<bool(const char*)> isValidName;
    // Cautions about the file's contents are shown only when set.
    bool cautions = true;
};

struct FpFile {
    FpHeader header;
    std::vector<FpUserDataType> userDataTypes;
    std::vector<FpNode> nodes;
    // Names of further drivers, their ".fp" ending removed.
    std::vector<std::string> autoLoadList;
    FpPanelRef initPanel, closePanel;

    // The panel of the function named name, nil when none.
    const FpPanel* panelNamed(const std::string& name) const;
    const FpPanel* panelAt(FpPanelRef ref) const;
    // The translated type of the user data type id; 22 when none has it.
    int userDataTypeForId(int id, bool* found = nullptr) const;
    // The id of the first user data type of the code, one appended when none.
    int userDataTypeForEquiv(int code);
};

// 801 for a bad magic number or revision, 729 for an offset or count beyond the file
// or a record that runs past its end; cautions for unknown types, bad AutoLoadList
// names and panels the standard forbids. Init and close panels are found, not required.
FpFile readFpFile(std::span<const std::uint8_t> bytes, const FpReadContext& context);

// A label made a parameter name: blanks become '_', leading characters go until the
// driver accepts it, "A" when nothing is left.
std::string convertLabelToParm(const std::string& label, const std::function<bool(const char*)>& isValidName);

}  // namespace qel
