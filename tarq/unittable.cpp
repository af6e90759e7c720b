/*
 * Turns the text of a unit table into a list of units that can be looked up by name or number.
 * UnitTable::parse takes one line at a time through a chain of checks, and the first that fails
 * records a message and skips only that line. checkArguments and kindOf index the arguments
 * directly, so they rely on parse having checked their count. currentUnits finds the file, parses
 * it and keeps the result in static variables under a mutex until the path or the file's stamp
 * differs. Pointers from find and byNumber point into the table, so its holder must outlive their
 * use.
 */
#include "tarq/unittable.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/configfolder.h"
#include "tarq/tarq.h"
#include "tarq/tcpconnect.h"

namespace qel::tq {

namespace {

constexpr std::size_t nameLimit = 31;
constexpr std::int32_t numberLimit = 9999;
constexpr int highestPrimary = 30;

struct KindWord {
    const char* word;
    Backend backend;
    std::size_t arguments;  // exactly, or at least one for map
};
constexpr KindWord kindWords[] = {{"serial", Backend::serial, 1}, {"tcp", Backend::tcp, 1},
                                  {"vxi11", Backend::vxi11, 2},   {"gpib", Backend::gpib, 1},
                                  {"map", Backend::map, 1},       {"lan", Backend::lan, 0},
                                  {"gpio", Backend::gpio, 1},     {"vxi", Backend::vxi, 1},
                                  {"scpi", Backend::scpi, 1}};

// Takes the whole text as a decimal number: "12x", "+5" and an empty text fail. value may be
// changed even when the result is false, as from_chars stores the number before its end and range
// are checked.
bool readInt(std::string_view text, std::int32_t low, std::int32_t high, std::int32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() && value >= low && value <= high;
}

bool goodName(std::string_view name) {
    if (name.empty() || name.size() > nameLimit) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    // A name can't start with a digit, which keeps names and numbers apart for find: "9" can only
    // be a number.
    return !std::isdigit(static_cast<unsigned char>(name[0]));
}

// Why the unit's arguments do not check; empty when they do.
std::string checkArguments(const Unit& unit) {
    // An argument is never empty, since parse splits at white space, so a[0][0] exists wherever
    // the count check demanded an argument.
    const auto& a = unit.arguments;
    std::string host;
    std::uint16_t port = 0;
    switch (unit.backend) {
    case Backend::serial: return a[0][0] == '/' ? "" : "the port must be an absolute path";
    case Backend::tcp:
    case Backend::gpio:
    case Backend::vxi: return splitHostPort(a[0], host, port, 0) && port ? "" : "expected host:port";
    case Backend::vxi11: return splitHostPort(a[0], host, port, 111) ? "" : "expected host[:port] and a device name";
    case Backend::gpib: {
        std::int32_t board = 0;
        return readInt(a[0], 0, 15, board) ? "" : "the board must be 0 to 15";
    }
    case Backend::map:
        // For "5=scope" equals is 1, the address is 5 and the name is "scope"; "31=scope" fails on
        // the address. The name is checked for its form only, so a map may name a unit from a
        // later line.
        for (const std::string& entry : a) {
            const std::size_t equals = entry.find('=');
            std::int32_t primary = 0;
            if (equals == std::string::npos || !readInt(std::string_view(entry).substr(0, equals), 1, highestPrimary, primary)
                || !goodName(std::string_view(entry).substr(equals + 1)))
                return "expected <address 1-30>=<unit name>, not \"" + entry + "\"";
        }
        return "";
    case Backend::lan: return "";
    case Backend::scpi: return goodName(a[0]) ? "" : "expected the name of a vxi unit";
    }
    return "";
}

// A vxi11 unit's kind depends on its device name: "gpib0" gives TQ_KIND_GPIB, while "gpib0,5" and
// "inst0" give TQ_KIND_NET.
std::int32_t kindOf(const Unit& unit) {
    switch (unit.backend) {
    case Backend::serial: return TQ_KIND_SERIAL;
    case Backend::tcp: return TQ_KIND_NET;
    case Backend::vxi11:
        // A gateway's interface is named gpibN, a device behind it gpibN,address.
        return unit.arguments[1].rfind("gpib", 0) == 0 && unit.arguments[1].find(',') == std::string::npos
                   ? TQ_KIND_GPIB
                   : TQ_KIND_NET;
    case Backend::gpib:
    case Backend::map: return TQ_KIND_GPIB;
    case Backend::lan: return TQ_KIND_LAN;
    case Backend::gpio: return TQ_KIND_GPIO;
    case Backend::vxi: return TQ_KIND_VXI;
    case Backend::scpi: return TQ_KIND_SCPI;
    }
    return 0;
}

}  // namespace

const char* backendWord(Backend backend) {
    for (const KindWord& k : kindWords)
        if (k.backend == backend) return k.word;
    return "";
}

UnitTable UnitTable::parse(std::string_view text, std::string_view fileName) {
    UnitTable table;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        // Blank and comment lines count too, so that messages give the line as an editor shows it.
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words;
        // Splitting at white space also drops the carriage return of lines that end in CR LF.
        std::istringstream in{std::string(line)};
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty()) continue;
        const auto skip = [&](const std::string& why) {
            table.messages_.push_back(std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + why + "; line skipped");
        };
        Unit unit;
        if (words.size() < 3) {
            skip("expected <number> <name> <kind> <arguments>");
            continue;
        }
        if (!readInt(words[0], 0, numberLimit, unit.number)) {
            skip("the unit number must be 0 to " + std::to_string(numberLimit));
            continue;
        }
        if (!goodName(words[1])) {
            skip("the name must be up to 31 letters, digits, '_' or '-', not starting with a digit");
            continue;
        }
        unit.name = words[1];
        const KindWord* kind = nullptr;
        for (const KindWord& k : kindWords)
            if (words[2] == k.word) kind = &k;
        if (!kind) {
            skip("unknown kind \"" + words[2] + "\"");
            continue;
        }
        unit.backend = kind->backend;
        unit.arguments.assign(words.begin() + 3, words.end());
        const bool countOk = kind->backend == Backend::map ? !unit.arguments.empty() : unit.arguments.size() == kind->arguments;
        if (!countOk) {
            skip(std::string("wrong number of arguments for ") + kind->word);
            continue;
        }
        if (const std::string why = checkArguments(unit); !why.empty()) {
            skip(why);
            continue;
        }
        // The first unit with a number or name wins. Numbers are compared by value, so "07"
        // repeats "7".
        if (table.byNumber(unit.number) || table.find(unit.name)) {
            skip("unit " + words[0] + " or name " + unit.name + " given twice");
            continue;
        }
        unit.kind = kindOf(unit);
        table.units_.push_back(std::move(unit));
    }
    for (const Unit& u : table.units_) table.numbers_.push_back(u.number);
    table.numbers_.push_back(-1);
    return table;
}

const Unit* UnitTable::find(std::string_view nameOrNumber) const {
    std::int32_t number = 0;
    // Text that reads as a number in range is never tried as a name; anything else, such as "-1",
    // goes on to the names.
    if (readInt(nameOrNumber, 0, numberLimit, number)) return byNumber(number);
    for (const Unit& u : units_)
        if (u.name == nameOrNumber) return &u;
    return nullptr;
}

const Unit* UnitTable::byNumber(std::int32_t number) const {
    for (const Unit& u : units_)
        if (u.number == number) return &u;
    return nullptr;
}

std::shared_ptr<const UnitTable> currentUnits() {
    static std::mutex lock;
    static std::shared_ptr<const UnitTable> table;
    static std::string readPath;
    static struct stat readStat {};
    // Held through the reading as well, so a second thread waits and then finds the table ready.
    const std::lock_guard<std::mutex> hold(lock);
    std::string path;
    if (const char* given = std::getenv("QEL_TARQ_UNITS"); given && *given)
        path = given;
    else if (const std::string folder = configFolder(); !folder.empty())
        path = folder + "/tarq.units";
    // Zeroed so that an empty path, for which stat is not called, leaves a definite stamp that
    // compares equal next time and does not repeat the messages.
    struct stat now {};
    const bool exists = !path.empty() && ::stat(path.c_str(), &now) == 0;
    // Inode, size and modification time to the nanosecond form the stamp: a file renamed into
    // place shows by its inode, one edited in place by its size or time.
    const bool same = table && path == readPath && now.st_ino == readStat.st_ino && now.st_size == readStat.st_size
                      && now.st_mtim.tv_sec == readStat.st_mtim.tv_sec && now.st_mtim.tv_nsec == readStat.st_mtim.tv_nsec;
    if (same) return table;
    std::string text;
    if (exists) {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    table = std::make_shared<const UnitTable>(UnitTable::parse(text, path));
    // Without a table every open fails with 3: say once which file was looked for.
    if (!exists)
        std::fprintf(stderr, "tarq: no unit table %s%s: every unit is unknown\n", path.empty() ? "(no configuration folder)" : path.c_str(),
                     path.empty() ? "" : " (set QEL_TARQ_UNITS or create the file)");
    for (const std::string& m : table->messages()) std::fprintf(stderr, "tarq: %s\n", m.c_str());
    readPath = path;
    // This stamp was taken before the file was read, so a change during the reading makes the next
    // call read again.
    readStat = now;
    return table;
}

}  // namespace qel::tq
