/*
 * Looks up the words that spell a transaction's codes. Each table pairs codes with words, and the
 * public functions pass their table to wordOf, which gives null for a code without a row. Codes
 * repeat from table to table, so the caller has to choose the function by the kind of setting. The
 * words are string literals and need no freeing.
 */
#include "textio/iotranscodes.h"

#include <utility>

namespace qel {

namespace {

using Row = std::pair<int, const char*>;

// N is taken from the array itself, so a table can grow without a separate count.
template <std::size_t N>
const char* wordOf(const Row (&rows)[N], int code) {
    for (const Row& row : rows)
        if (row.first == code) return row.second;
    return nullptr;
}

constexpr Row modes[] = {{IO_READ, "READ"}, {IO_WRITE, "WRITE"}, {IO_EXECUTE, "EXECUTE"}, {IO_WAIT, "WAIT"}};

// The codes 8 and 9 have no row and give null.
constexpr Row formats[] = {
    {FORMAT_TEXT, "TEXT"},         {FORMAT_BYTE, "BYTE"},       {FORMAT_CASE, "CASE"},
    {FORMAT_BINARY, "BINARY"},     {FORMAT_BINBLOCK, "BINBLOCK"}, {FORMAT_CONTAINER, "CONTAINER"},
    {FORMAT_REG, "REG"},           {FORMAT_MEM, "MEM"},         {FORMAT_STATE, "STATE"},
    {FORMAT_IOSTATUS, "IOSTATUS"}, {FORMAT_IOCONTROL, "IOCONTROL"}};

// These share the settings field of the formats but not their meaning: 2 is REG here and CASE
// above. The mode decides which table applies.
constexpr Row waitKinds[] = {{WAIT_INTERVAL, "INTERVAL"}, {WAIT_SPOLL, "SPOLL"}, {WAIT_REG, "REG"}, {WAIT_MEM, "MEM"}};

// The default, time-stamp, WORD16 and WORD32 encodings have no word here, so a caller must be
// ready for null.
constexpr Row encodings[] = {
    {ENCODING_CHAR, "CHAR"},   {ENCODING_STR, "STR"},     {ENCODING_QSTR, "QSTR"},     {ENCODING_TOKEN, "TOKEN"},
    {ENCODING_INT16, "INT16"}, {ENCODING_INT32, "INT"},   {ENCODING_OCT, "OCT"},       {ENCODING_HEX, "HEX"},
    {ENCODING_REAL, "REAL"},   {ENCODING_COORD, "COORD"}, {ENCODING_CPX, "CPX"},       {ENCODING_PCX, "PCX"},
    {ENCODING_REAL32, "REAL32"}, {ENCODING_WF, "WF"},     {ENCODING_SPEC, "SPEC"},     {ENCODING_BYTE, "BYTE"}};

constexpr Row stampKinds[] = {{STAMP_DATE_TIME, "DATE TIME"}, {STAMP_TIME_DATE, "TIME DATE"}, {STAMP_DATE, "DATE"},
                              {STAMP_TIME, "TIME"},           {STAMP_DELTIME, "DELTIME"}};

// Rows are matched by code and not by position, so gaps such as 4, 8, 9 and 13 to 15 simply give
// null.
constexpr Row commands[] = {
    {COMMAND_RESET, "RESET"},     {COMMAND_CLEAR, "CLEAR"},         {COMMAND_BREAK, "BREAK"},
    {COMMAND_REWIND, "REWIND"},   {COMMAND_CLOSE, "CLOSE"},         {COMMAND_CLOSEREAD, "CLOSEREAD"},
    {COMMAND_CLOSEWRITE, "CLOSEWRITE"}, {COMMAND_TRIGGER, "TRIGGER"}, {COMMAND_LOCAL, "LOCAL"},
    {COMMAND_REMOTE, "REMOTE"},   {COMMAND_CMND, "CMND"},           {COMMAND_DELETE, "DELETE"},
    {COMMAND_LOCK_DEVICE, "LOCK DEVICE"}, {COMMAND_UNLOCK_DEVICE, "UNLOCK DEVICE"}};

constexpr Row statusKinds[] = {{STATUS_STS, "STS"}, {STATUS_DATAREADY, "DATAREADY"}, {STATUS_RTS, "RTS"},
                               {STATUS_DTR, "DTR"}, {STATUS_DSR, "DSR"},             {STATUS_CTS, "CTS"}};

// RTS and DTR have the same codes as in the status table, but 0 and 1 differ: CTL and PCTL here,
// STS and DATAREADY there.
constexpr Row controlKinds[] = {{CONTROL_CTL, "CTL"}, {CONTROL_PCTL, "PCTL"}, {CONTROL_RTS, "RTS"}, {CONTROL_DTR, "DTR"}};

}  // namespace

const char* ioTransModeWord(int code) { return wordOf(modes, code); }
const char* transactionFormatWord(int code) { return wordOf(formats, code); }
const char* waitKindWord(int code) { return wordOf(waitKinds, code); }
const char* transactionEncodingWord(int code) { return wordOf(encodings, code); }

// Two codes are spelled with their size in binary data: 11 gives INT32 where text has INT, and 20
// gives REAL64 where text has REAL. Others, such as REAL32, have one word for both.
const char* binaryEncodingWord(int code) {
    if (code == ENCODING_INT32) return "INT32";
    if (code == ENCODING_REAL) return "REAL64";
    return transactionEncodingWord(code);
}

const char* timeStampKindWord(int code) { return wordOf(stampKinds, code); }
const char* executeCommandWord(int code) { return wordOf(commands, code); }
const char* ioStatusKindWord(int code) { return wordOf(statusKinds, code); }
const char* ioControlKindWord(int code) { return wordOf(controlKinds, code); }

}  // namespace qel
