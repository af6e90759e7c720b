/*
 * Maps upper-case words to token rows, with a separate hash table for each of three word sets. The
 * row arrays are the only source: each ends with a row without text, and the hash tables are
 * filled by walking an array up to that row. A lookup picks the table by set, hashes the word with
 * keywordBucket and follows one chain, comparing whole texts. The rows handed out are the static
 * ones, so they stay valid and need no freeing.
 */
#include "expr/keywordtable.h"

#include <cstring>
#include <memory>

#include "expr/exprtoken.h"

namespace qel {

namespace {

// Synonyms are separate rows with the same value and token: ASINT, ASLONG and ASINT32 all give 15
// with T_CAST. The value field has 16 bits and could not hold a 32-bit limit, so the integer-limit
// words carry a kw code such as kwMaxInt32 in its place.
constexpr KeywordRow exprRows[] = {
    {"MOD", -1, T_MOD},          {"DIV", -1, T_DIV},          {"AND", -1, T_AND},
    {"OR", -1, T_OR},            {"NOT", -1, T_NOT},          {"XOR", -1, T_XOR},
    {"COORD", -1, T_COORD},      {"ASTEXT", 1, T_CAST},       {"ASSTR", 1, T_CAST},
    {"ASSTRING", 1, T_CAST},     {"ASREAL", 21, T_CAST},      {"ASDOUBLE", 21, T_CAST},
    {"ASSHORT", 14, T_CAST},     {"ASINT16", 14, T_CAST},     {"ASINT", 15, T_CAST},
    {"ASLONG", 15, T_CAST},      {"ASLONGINT", 15, T_CAST},   {"ASINTEGER", 15, T_CAST},
    {"ASINT32", 15, T_CAST},     {"ASCOMPLEX", 31, T_CAST},   {"ASPCOMPLEX", 33, T_CAST},
    {"ASCOORD", 40, T_CAST},     {"ASAWF", 50, T_CAST},       {"ASWAVEFORM", 50, T_CAST},
    {"ASFS", 51, T_CAST},        {"ASSPECTRUM", 51, T_CAST},  {"XYZZY", -1, T_XYZZY},
    {"PI", -2, T_PI},            {"MAXINT16", kwMaxInt16, T_INTNUM},
    {"MAXSHORT", kwMaxInt16, T_INTNUM},                       {"MININT16", kwMinInt16, T_INTNUM},
    {"MAXINT32", kwMaxInt32, T_INTNUM},                       {"MAXLONG", kwMaxInt32, T_INTNUM},
    {"MAXINT", kwMaxInt32, T_INTNUM},                         {"MININT32", kwMinInt32, T_INTNUM},
    {"MININT", kwMinInt32, T_INTNUM},                         {nullptr, 0, 0},
};

// Words that share a token are told apart by value; for T_CTLCHAR it is the ASCII code, so ESC
// gives 27. Zero is a real value here (NUL, RJ, STD, RESET), so whether a word was found must be
// judged by the row pointer and not by its value.
constexpr KeywordRow ioRows[] = {
    {"WRITE", -1, T_WRITE}, {"READ", -1, T_READ}, {"NOP", -1, T_NOP}, {"ERR", -1, T_ERR},
    {"EOL", -1, T_EOL}, {"NOEND", -1, T_NOEND}, {"ITEM", -1, T_ITEM}, {"WAIT", -1, T_WAIT},
    {"INTERVAL", -1, T_INTERVAL}, {"SPOLL", -1, T_SPOLL}, {"TEXT", -1, T_TEXT}, {"BYTE", -1, T_BYTE},
    {"BINARY", -1, T_BINARY}, {"BINBLOCK", -1, T_BINBLOCK}, {"CONTAINER", -1, T_CONTAINER},
    {"STATE", -1, T_STATE}, {"REG", -1, T_REG}, {"MEM", -1, T_MEM}, {"MASK", -1, T_MASK},
    {"CASE", -1, T_CASE}, {"OF", -1, T_OF}, {"ARRAY", -1, T_ARRAY}, {"COUNT", -1, T_COUNT},
    {"FW", -1, T_FW}, {"INCR", -1, T_INCR}, {"CHAR", -1, T_CHAR}, {"TOKEN", -1, T_TOKEN},
    {"QSTR", -1, T_QSTR}, {"STR", -1, T_STR}, {"INT", -1, T_INT}, {"OCT", -1, T_OCT},
    {"HEX", -1, T_HEX}, {"BOOL", -1, T_BOOL}, {"INT16", -1, T_INT16}, {"INT32", -1, T_INT32},
    {"REAL32", -1, T_REAL32}, {"REAL", -1, T_REAL}, {"REAL64", -1, T_REAL64}, {"COORD", -1, T_COORD},
    {"CPX", -1, T_CPX}, {"PCX", -1, T_PCX}, {"WF", -1, T_WF}, {"SPEC", -1, T_SPEC},
    {"DATE", -1, T_DATE}, {"TIME", -1, T_TIME}, {"DELTIME", -1, T_DELTIME},
    {"DMY", 3, T_DATEFORMAT}, {"WDMY", 1, T_DATEFORMAT}, {"HM", 14, T_TIMEFORMAT},
    {"HMS", 13, T_TIMEFORMAT}, {"H12", 1, T_HOURFORMAT}, {"H24", 2, T_HOURFORMAT},
    {"FIX", 1, T_NOTATION}, {"SCI", 2, T_NOTATION}, {"STD", 0, T_NOTATION},
    {"DEG", 2, T_ANGLEUNIT}, {"RAD", 1, T_ANGLEUNIT}, {"GRAD", 3, T_ANGLEUNIT},
    {"MAXFW", -1, T_MAXFW}, {"INCLUDE", -1, T_INCLUDE}, {"EXCLUDE", -1, T_EXCLUDE},
    {"SIGN", -1, T_SIGN}, {"LJ", 1, T_JUSTIFY}, {"RJ", 0, T_JUSTIFY}, {"PREFIX", -1, T_PREFIX},
    {"IOSTATUS", -1, T_IOSTATUS}, {"IOCONTROL", -1, T_IOCONTROL}, {"STS", -1, T_STS},
    {"DATAREADY", -1, T_DATAREADY}, {"CTL", -1, T_CTL}, {"PCTL", -1, T_PCTL}, {"RTS", -1, T_RTS},
    {"DTR", -1, T_DTR}, {"DSR", -1, T_DSR}, {"CTS", -1, T_CTS},
    {"NUL", 0, T_CTLCHAR}, {"SOH", 1, T_CTLCHAR}, {"STX", 2, T_CTLCHAR}, {"ETX", 3, T_CTLCHAR},
    {"EOT", 4, T_CTLCHAR}, {"ENQ", 5, T_CTLCHAR}, {"ACK", 6, T_CTLCHAR}, {"BEL", 7, T_CTLCHAR},
    {"BS", 8, T_CTLCHAR}, {"HT", 9, T_CTLCHAR}, {"LF", 10, T_CTLCHAR}, {"VT", 11, T_CTLCHAR},
    {"FF", 12, T_CTLCHAR}, {"CR", 13, T_CTLCHAR}, {"SO", 14, T_CTLCHAR}, {"SI", 15, T_CTLCHAR},
    {"DLE", 16, T_CTLCHAR}, {"DC1", 17, T_CTLCHAR}, {"DC2", 18, T_CTLCHAR}, {"DC3", 19, T_CTLCHAR},
    {"DC4", 20, T_CTLCHAR}, {"NAK", 21, T_CTLCHAR}, {"SYN", 22, T_CTLCHAR}, {"ETB", 23, T_CTLCHAR},
    {"CAN", 24, T_CTLCHAR}, {"EM", 25, T_CTLCHAR}, {"SUB", 26, T_CTLCHAR}, {"ESC", 27, T_CTLCHAR},
    {"FS", 28, T_CTLCHAR}, {"GS", 29, T_CTLCHAR}, {"RS", 30, T_CTLCHAR}, {"US", 31, T_CTLCHAR},
    {"SEND", -1, T_SEND}, {"CMD", -1, T_CMD}, {"DATA", -1, T_DATA}, {"MSG", -1, T_MSG},
    {"TALK", -1, T_TALK}, {"LISTEN", -1, T_LISTEN}, {"SEC", -1, T_SEC}, {"EOI", -1, T_EOI},
    {"MLA", -1, T_MLA}, {"MTA", -1, T_MTA}, {"UNL", -1, T_UNL}, {"UNT", -1, T_UNT},
    {"GTL", 20, T_BUSMSG}, {"SDC", 21, T_BUSMSG}, {"PPC", 22, T_BUSMSG}, {"GET", 23, T_BUSMSG},
    {"TCT", 24, T_BUSMSG}, {"LLO", 25, T_BUSMSG}, {"DCL", 26, T_BUSMSG}, {"PPU", 27, T_BUSMSG},
    {"SPE", 28, T_BUSMSG}, {"SPD", 29, T_BUSMSG}, {"EXECUTE", -1, T_EXECUTE},
    {"SET", 4, T_COMMAND}, {"CLEAR", 1, T_COMMAND}, {"EQUAL", 15, T_COMMAND},
    {"ABORT", 13, T_COMMAND}, {"TRIGGER", 10, T_COMMAND}, {"RESET", 0, T_COMMAND},
    {"REWIND", 3, T_COMMAND}, {"BREAK", 2, T_COMMAND}, {"REMOTE", 12, T_COMMAND},
    {"LOCAL", 11, T_COMMAND}, {"LOCALLOCKOUT", 14, T_COMMAND}, {"LOCK", 18, T_COMMAND},
    {"UNLOCK", 19, T_COMMAND}, {"PASS_CONTROL", -1, T_PASS_CONTROL}, {"CLOSE", 5, T_COMMAND},
    {"CLOSEREAD", 6, T_COMMAND}, {"CLOSEWRITE", 7, T_COMMAND}, {"CMND", 16, T_COMMAND},
    {"DELETE", 17, T_COMMAND}, {"TTL", 60, T_TRIGLINE}, {"ECL", 61, T_TRIGLINE},
    {"EXT", 62, T_TRIGLINE}, {"ALL", 63, T_TRIGLINE}, {"PULSE", 2, T_TRIGACTION},
    {"ON", 3, T_TRIGACTION}, {"OFF", 4, T_TRIGACTION}, {nullptr, 0, 0},
};

// SET is also a word of ioRows, there with T_COMMAND and value 4. Separate tables let one word
// give a different token in each set.
constexpr KeywordRow argRows[] = {{"SET", -1, T_SET}, {"BYREF", -1, T_BYREF}, {nullptr, 0, 0}};

// The sizes count the end row, so argRows holds two words and its end row is argRows + 2, which
// keywordRows relies on. Adding or removing a word means changing the number here.
static_assert(std::size(exprRows) == 37 && std::size(ioRows) == 157 && std::size(argRows) == 3);

// Rows are static, so a bucket chains row pointers; the first row of a bucket is the
// last one inserted.
struct Entry {
    const KeywordRow* row;
    Entry* next;
};

// Built once from a row array and not changed afterwards. It owns the chain entries but not the
// rows, which must outlive it.
class HashTable {
public:
    explicit HashTable(const KeywordRow* rows) {
        std::size_t n = 0;
        while (rows[n].text) ++n;
        // The count is taken first because the buckets point into this array, which therefore may
        // not grow or move.
        entries_ = std::make_unique<Entry[]>(n);
        for (std::size_t i = 0; i < n; ++i) {
            Entry*& head = buckets_[keywordBucket(rows[i].text)];
            // The entry takes over the current head before it becomes the head itself; in the
            // other order it would link to itself and a search could loop for ever.
            entries_[i] = {&rows[i], head};
            head = &entries_[i];
        }
    }
    // The comparison is exact, so "pi" does not find PI: the caller must convert to upper case
    // first. Different words can share a bucket, hence the full comparison.
    const KeywordRow* find(const char* text) const {
        for (const Entry* e = buckets_[keywordBucket(text)]; e; e = e->next)
            if (std::strcmp(e->row->text, text) == 0) return e->row;
        return nullptr;
    }

private:
    Entry* buckets_[keywordBuckets] = {};
    std::unique_ptr<Entry[]> entries_;
};

}  // namespace

// Filling and searching a table must both use this function. "PI" gives 80 * 16 + 73 = 1353, and
// 1353 % 397 is bucket 162. An empty text gives bucket 0.
unsigned keywordBucket(const char* text) {
    std::uint32_t h = 0;
    for (const char* p = text; *p; ++p) {
        // The cast through signed char makes the result the same whether plain char is signed or
        // not: byte 0xE9 adds -23 everywhere, with unsigned wraparound.
        h = (h << 4) + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
        const std::uint32_t g = h & 0xF0000000u;
        // The top four bits are folded into bits 4 to 7 and then cleared. This keeps h below 2^28,
        // so the next shift by four loses nothing.
        if (g) h ^= g >> 24;
        h &= ~g;
    }
    return h % keywordBuckets;
}

const KeywordRow* keywordRows(KeywordSet set) {
    switch (set) {
    case KeywordSet::Expr: return exprRows;
    case KeywordSet::Io: return ioRows;
    case KeywordSet::Arg: return argRows;
    }
    // A set outside the enum gets the end row, which reads as an empty table, so a caller walking
    // the rows needs no nil check.
    return argRows + 2;
}

const KeywordRow* findKeyword(KeywordSet set, const char* upperText) {
    // The first call builds all three tables, whichever set it asks for; later calls only search.
    static const HashTable expr(exprRows), io(ioRows), arg(argRows);
    switch (set) {
    case KeywordSet::Expr: return expr.find(upperText);
    case KeywordSet::Io: return io.find(upperText);
    case KeywordSet::Arg: return arg.find(upperText);
    }
    return nullptr;
}

}  // namespace qel
