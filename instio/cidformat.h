#pragma once

// The layout of a compiled panel driver (.cid): the driver compiler writes it and the
// panel-driver loader reads it, both from these numbers. Every multi-byte value is
// little-endian and nothing is padded; offsets within a record count from the start of
// its body, the 16-bit id before it not counted.

#include <cstdint>

namespace qel::cid {

// The file starts with the preamble and the header, then (debug output only) "**", the
// size table (one u16 per record) and the records, each an i16 id and a body.
inline constexpr char kMagic[] = "Xo Krm CID";  // with its NUL: 11 bytes
inline constexpr std::uint8_t kFormat = 5;
inline constexpr char kVersion[] = "A.03.00";
inline constexpr char kOlderVersion[] = "A.02.00";
inline constexpr int kPreambleSize = 32;
inline constexpr int kPreambleFormat = 11;
inline constexpr int kPreambleVersion = 16;
inline constexpr int kHeaderSize = 96;
inline constexpr char kDebugMarker[] = "**";

// Header fields.
namespace header {
// The loaded driver keeps the settings from here to kBlockSize.
inline constexpr int kSettings = 24;
inline constexpr int kPositiveBytes = 0;    // u32
inline constexpr int kNegativeBytes = 4;    // u32
inline constexpr int kNegativeCount = 8;    // u16
inline constexpr int kPositiveCount = 10;   // u16
inline constexpr int kComponents = 12;      // u16
inline constexpr int kArrayAreas = 14;      // u16
inline constexpr int kActionLists = 16;     // u16
inline constexpr int kPanelLists = 18;      // u16
inline constexpr int kControls = 20;        // u16
inline constexpr int kFirstComponent = 26;  // u16
inline constexpr int kFirstSaved = 28;      // u16
inline constexpr int kFirstControl = 30;    // u16
inline constexpr int kRevision = 32;        // f64
inline constexpr int kFlags = 40;           // u32, bit 0 EOI
inline constexpr int kInitialize = 44;      // component ids, u16 each
inline constexpr int kError = 46;
inline constexpr int kRecall = 48;
inline constexpr int kStore = 50;
inline constexpr int kUpdate = 52;
inline constexpr int kEndOfLine = 54;       // 3 bytes, NUL-terminated
inline constexpr int kPrefix = 58;          // action list id
inline constexpr int kSync = 60;            // component id
inline constexpr int kErrorString = 62;     // component id
inline constexpr int kImportLib = 64;       // action list id
inline constexpr int kBlockSize = 72;       // u32, 0 standing for 1
}  // namespace header

inline constexpr std::uint32_t kFlagEoi = 1;

// Component types.
enum ComponentType : std::uint8_t {
    kDiscrete = 1,
    kInteger = 2,
    kContinuous = 3,
    kString = 4,
    kIntArray = 5,
    kRealArray = 6,
};

// Component flags.
inline constexpr std::uint32_t kErrCheck = 0x1;
inline constexpr std::uint32_t kSaved = 0x2;
inline constexpr std::uint32_t kNoGen = 0x4;
inline constexpr std::uint32_t kNoPokeInitial = 0x20;
inline constexpr std::uint32_t kHideIn = 0x40;
inline constexpr std::uint32_t kHideOut = 0x80;
inline constexpr std::uint32_t kInputPin = 0x100;
inline constexpr std::uint32_t kOutputPin = 0x200;

// Initial validity.
inline constexpr std::uint8_t kValid = 1;
inline constexpr std::uint8_t kDontCare = 2;
inline constexpr std::uint8_t kInvalid = 255;

// Component record body.
namespace component {
inline constexpr std::uint16_t kMarker = 0xF07A;
inline constexpr int kSize = 136;            // DISCRETE, INTEGER, arrays
inline constexpr int kContinuousSize = 144;
inline constexpr int kStringSize = 54;
inline constexpr int kNext = 2;
inline constexpr int kNextSaved = 4;
inline constexpr int kName = 6;
inline constexpr int kCoupled = 8;
inline constexpr int kType = 10;
inline constexpr int kAlways255 = 11;
inline constexpr int kValidity = 12;
inline constexpr int kFirstControl = 20;
inline constexpr int kFlags = 24;            // u32
inline constexpr int kSetList = 28;
inline constexpr int kGetList = 30;
inline constexpr int kPanelSetList = 32;
inline constexpr int kPanelGetList = 34;
inline constexpr int kSavedOffset = 36;
inline constexpr int kTraceInfo = 40;
inline constexpr int kCount = 44;            // i32, elements of an array value
inline constexpr int kMaxLength = 48;
inline constexpr int kInitial = 50;          // DISCRETE index, INTEGER value, STRING value area
inline constexpr int kInitialText = 52;
inline constexpr int kValueNames = 56;       // DISCRETE
inline constexpr int kIntegerRange = 56;
inline constexpr int kContinuousInitial = 56;
inline constexpr int kContinuousRange = 64;
inline constexpr int kRows = 128;
inline constexpr int kColumns = 130;
inline constexpr int kArrayArea = 132;
}  // namespace component

// Operand: kind byte (1 number, 0 component), the double or u16 id at byte 8.
inline constexpr int kOperandSize = 16;
inline constexpr int kOperandValue = 8;
// Range: mode byte (0 none, 1 AUTO, 2 INF) and operands.
namespace range {
inline constexpr int kSize = 80;
inline constexpr int kLow = 8;
inline constexpr int kHigh = 24;
inline constexpr int kLog = 40;
inline constexpr int kStep = 48;
inline constexpr int kLogCount = 64;
}  // namespace range
// Value reference: kind, 0, u16 value; nine of them make the trace information.
enum ValueKind : std::uint8_t { kPoolDouble = 1, kPoolText = 2, kImmediate = 3, kComponentRef = 4, kEmptyText = 5 };
inline constexpr int kValueRefSize = 4;
inline constexpr int kTraceInfoSize = 36;
// The trace information's value references by slot, and the trace types.
namespace trace {
inline constexpr int kPoints = 0;
inline constexpr int kXMin = 3;
inline constexpr int kXIncr = 4;
inline constexpr int kXLog = 5;
inline constexpr int kTraceType = 6;
inline constexpr int kXUnit = 7;
inline constexpr int kYUnit = 8;
}  // namespace trace
enum TraceType : std::uint8_t { kGeneric = 0, kMagSpectrum = 1, kPhaseSpectrum = 2, kWaveform = 3, kModulation = 4, kSpectrum = 5 };

// Control types.
enum ControlType : std::uint8_t {
    kButton = 0,
    kDiscreteSelector = 1,
    kContinuousControl = 2,
    kInputField = 3,
    kDisplay = 4,
    kXyGraph = 5,
    kToggle = 6,
    kPanel = 7,
    kText = 8,
    kTrace = 9,
    kMarker = 10,
    kLink = 11,
    kBitmap = 12,
    kColorAlarm = 13,
};

// Control record body.
namespace control {
inline constexpr int kSize = 48;
inline constexpr int kContinuousSize = 96;   // continuous controls and colour alarms
inline constexpr int kMarkerSize = 128;
inline constexpr int kGraphSize = 224;       // XY graphs and traces
inline constexpr int kNext = 2;              // in a link record: the control it links
inline constexpr int kNextInComponent = 4;
inline constexpr int kNextSibling = 6;
inline constexpr int kParent = 8;
inline constexpr int kType = 10;
inline constexpr int kX = 12;
inline constexpr int kY = 14;
inline constexpr int kWidth = 16;
inline constexpr int kHeight = 18;
inline constexpr int kBackground = 20;       // red, green, blue, colour index
inline constexpr int kForeground = 24;
inline constexpr int kComponent = 32;
inline constexpr int kFontWidth = 34;
inline constexpr int kFontHeight = 35;
inline constexpr int kStyle = 36;
inline constexpr int kHitList = 38;
inline constexpr int kUpdateList = 40;
inline constexpr int kLabels = 42;
inline constexpr int kText = 44;
inline constexpr int kFormat = 46;
// A trace or marker has no format: a plot writes the number of the scale it draws the
// record on there when it adds the record.
inline constexpr int kScaleNumber = 46;
// Continuous control.
inline constexpr int kStepFlag = 48;
inline constexpr int kStepLog = 56;
inline constexpr int kStep = 64;
inline constexpr int kStepLogCount = 80;
// Colour alarm.
inline constexpr int kHighLimit = 48;
inline constexpr int kLowLimit = 64;
inline constexpr int kHighColor = 80;
inline constexpr int kMidColor = 84;
inline constexpr int kLowColor = 88;
// XY graph, trace and marker.
inline constexpr int kXMin = 48;
inline constexpr int kXMax = 64;
inline constexpr int kYMin = 80;
inline constexpr int kYMax = 96;
inline constexpr int kXLog = 112;
inline constexpr int kYLog = 113;
inline constexpr int kGraticuleStyle = 120;  // XY graph
inline constexpr int kGraticuleComponent = 122;
inline constexpr int kGraticuleValues = 128; // six operands: x minor division or polar radius,
inline constexpr int kGraticuleYMinor = 144;  // y minor division, the axes' origin, and the
inline constexpr int kGraticuleXOrigin = 160; // minor divisions per major one of each axis
inline constexpr int kGraticuleYOrigin = 176;
inline constexpr int kGraticuleXMinors = 192;
inline constexpr int kGraticuleYMinors = 208;
inline constexpr int kState = 120;           // trace and marker
inline constexpr int kConnect = 128;         // trace
inline constexpr int kXData = 144;           // row-or-low, high, u16 component at +32
inline constexpr int kYData = 184;
inline constexpr int kDataHigh = 16;
inline constexpr int kDataComponent = 32;
inline constexpr int kMarkerType = 122;
inline constexpr int kSecondComponent = 124;
}  // namespace control

// Value-name and label entries: u16 offset of the next (0 for the last), a byte 1, the text
// and its NUL.
inline constexpr std::uint8_t kEntryTag = 1;

// Action-list record body: u16 0, u16 offset of the name (0 when none), the code.
inline constexpr int kActionCode = 4;

}  // namespace qel::cid
