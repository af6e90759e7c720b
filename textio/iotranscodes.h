#pragma once

// The codes of a transaction's settings. They are the numbers that program files, the
// transaction editor and the path operations exchange, so they never change.

#include <cstdint>

namespace qel {

// The mode word of a transaction.
enum IOTransMode : std::int16_t { IO_READ = 0, IO_WRITE = 1, IO_EXECUTE = 2, IO_WAIT = 4 };

// The format word of READ and WRITE.
enum TransactionFormat : std::int16_t {
    FORMAT_TEXT = 0,
    FORMAT_BYTE = 1,
    FORMAT_CASE = 2,
    FORMAT_BINARY = 3,
    FORMAT_BINBLOCK = 4,
    FORMAT_CONTAINER = 5,
    FORMAT_REG = 6,
    FORMAT_MEM = 7,
    FORMAT_STATE = 10,
    FORMAT_IOSTATUS = 11,
    FORMAT_IOCONTROL = 12
};

// What a WAIT transaction waits for; kept where READ and WRITE keep their format.
enum WaitKind : std::int16_t { WAIT_INTERVAL = 0, WAIT_SPOLL = 1, WAIT_REG = 2, WAIT_MEM = 3 };

// The data type of the values a transaction moves.
enum TransactionEncoding : std::int16_t {
    ENCODING_DEFAULT = 0,
    ENCODING_CHAR = 1,
    ENCODING_STR = 2,
    ENCODING_QSTR = 3,
    ENCODING_TOKEN = 4,
    ENCODING_INT16 = 10,
    ENCODING_INT32 = 11,
    ENCODING_OCT = 12,
    ENCODING_HEX = 13,
    ENCODING_REAL = 20,
    ENCODING_COORD = 21,
    ENCODING_CPX = 22,
    ENCODING_PCX = 23,
    ENCODING_REAL32 = 24,
    ENCODING_WF = 30,
    ENCODING_SPEC = 31,
    ENCODING_TIMESTAMP = 40,
    ENCODING_BYTE = 50,
    ENCODING_WORD16 = 51,
    ENCODING_WORD32 = 52
};

enum TimeStampKind : std::int16_t {
    STAMP_DATE_TIME = 0,
    STAMP_TIME_DATE = 1,
    STAMP_DATE = 2,
    STAMP_TIME = 3,
    STAMP_DELTIME = 4
};

// Commands of EXECUTE. The keyword class also carries 4 SET, 13 ABORT, 14 LOCALLOCKOUT
// and 15 EQUAL, which are no commands of an I/O transaction.
enum ExecuteCommand : std::int16_t {
    COMMAND_RESET = 0,
    COMMAND_CLEAR = 1,
    COMMAND_BREAK = 2,
    COMMAND_REWIND = 3,
    COMMAND_CLOSE = 5,
    COMMAND_CLOSEREAD = 6,
    COMMAND_CLOSEWRITE = 7,
    COMMAND_TRIGGER = 10,
    COMMAND_LOCAL = 11,
    COMMAND_REMOTE = 12,
    COMMAND_CMND = 16,
    COMMAND_DELETE = 17,
    COMMAND_LOCK_DEVICE = 18,
    COMMAND_UNLOCK_DEVICE = 19
};

enum IOStatusKind : std::int16_t { STATUS_STS, STATUS_DATAREADY, STATUS_RTS, STATUS_DTR, STATUS_DSR, STATUS_CTS };
enum IOControlKind : std::int16_t { CONTROL_CTL, CONTROL_PCTL, CONTROL_RTS, CONTROL_DTR };

// Settings of the text writers.
enum Justification : std::int16_t { JUSTIFY_RIGHT = 0, JUSTIFY_LEFT = 1 };
enum SignPrefix : std::int16_t { SIGN_MINUS_ONLY = 0, SIGN_BLANK = 1, SIGN_PLUS = 2 };
enum NumberPrefix : std::int16_t { PREFIX_NONE = 0, PREFIX_DEFAULT = 1, PREFIX_TEXT = 2 };
enum RealNotation : std::int16_t { NOTATION_STANDARD = 0, NOTATION_FIXED = 1, NOTATION_SCIENTIFIC = 2 };
enum AngleUnits : std::int16_t { ANGLE_NONE = 0, ANGLE_RAD = 1, ANGLE_DEG = 2, ANGLE_GRAD = 3 };
enum DateFormat : std::int16_t { DATE_WDMY = 1, DATE_DMY = 3 };
enum TimeFormat : std::int16_t { TIME_HMS = 13, TIME_HM = 14 };
enum HourFormat : std::int16_t { HOUR_12 = 1, HOUR_24 = 2 };
enum TokenMode : std::int16_t { TOKEN_PLAIN = 0, TOKEN_INCLUDE = 2, TOKEN_EXCLUDE = 3 };
// What WAIT REG and WAIT MEM wait for; WAIT SPOLL uses 0 clear and 1 set.
enum WaitCondition : std::int16_t { WAIT_CLEAR = 0, WAIT_SET = 1, WAIT_EQUAL = 15 };

// The words of the tables; nil for a code that has none.
const char* ioTransModeWord(int code);
const char* transactionFormatWord(int code);
const char* waitKindWord(int code);
// INT and REAL, as TEXT spells them; binaryEncodingWord gives INT32 and REAL64.
const char* transactionEncodingWord(int code);
const char* binaryEncodingWord(int code);
const char* timeStampKindWord(int code);
const char* executeCommandWord(int code);
const char* ioStatusKindWord(int code);
const char* ioControlKindWord(int code);

}  // namespace qel
