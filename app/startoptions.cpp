/*
 * Turns the launcher's words into settings in two passes over one option table. takeEntryOptions
 * lifts out the words the entry handles itself; parseStartOptions walks the rest with a
 * WordScanner, while readOption finds the row, reads its argument and hands both to apply. A help
 * request or a bad command line comes back as usageStatus and is not raised. startUsageText lists
 * the same table.
 */
#include "app/startoptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace qel {
namespace {

// An action may stand in one table row only, since a second would declare its enumerator twice.
enum class Action {
#define START_OPTION(action, name, compared, consumed, argument, usageLine, editions, shown, help) action,
#include "app/startoptions.def"
#undef START_OPTION
};

// How readOption reads what follows the name. number and integer are read just like toBlank; any
// conversion is left to apply.
enum class Argument {
    none,
    toBlank,
    toEnd,
    number,
    integer,
    optionalInteger,
    threeWords,
    twoWords,
    repeat,
    attached
};

enum class Editions { both, development, runOnly };

struct OptionRow {
    Action action;
    const char* name;
    // Characters that must agree, or 0 when the whole rest of the word must equal the name. With
    // name abc and 2 here, abx matches and a does not.
    std::size_t compared;
    // Characters skipped after the dash on a match; what remains of the word is read as the
    // argument or as more options.
    std::size_t consumed;
    Argument argument;
    int usageLine;
    Editions editions;
    const char* shownArgument;
    const char* help;
};

constexpr OptionRow optionRows[] = {
#define START_OPTION(action, name, compared, consumed, argument, usageLine, editions, shown, help) \
    {Action::action, name, compared, consumed, Argument::argument, usageLine, Editions::editions, shown, help},
#include "app/startoptions.def"
#undef START_OPTION
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool matches(const OptionRow& row, std::string_view text) {
    if (row.compared == 0) return text == row.name;
    return text.substr(0, row.compared) == std::string_view(row.name).substr(0, row.compared);
}

// The first row whose name the text starts with. The words the entry takes out
// (withAttached) are never options of the main routine.
const OptionRow* rowMatching(std::string_view text, bool withAttached) {
    // Table order matters: a row that compares few characters hides later rows beginning with the
    // same ones.
    for (const OptionRow& r : optionRows)
        if ((withAttached || r.argument != Argument::attached) && matches(r, text)) return &r;
    return nullptr;
}

// Walks the words: a position inside the current word, moving on to the next word
// when an argument finds nothing left in this one.
class WordScanner {
public:
    explicit WordScanner(const std::vector<std::string>& words) : words_(words) {}

    // Must be false before the other methods run, as they index the current word unchecked.
    bool atEnd() const { return word_ >= words_.size(); }
    std::string_view rest() const { return std::string_view(words_[word_]).substr(pos_); }
    void skipBlanks() {
        while (pos_ < words_[word_].size() && isBlank(words_[word_][pos_])) ++pos_;
    }
    void advance(std::size_t n) { pos_ = std::min(pos_ + n, words_[word_].size()); }
    void nextWord() {
        ++word_;
        pos_ = 0;
    }

    // The argument after blanks, or the next word when nothing is left; nothing when
    // this is the last word.
    std::optional<std::string> argument(bool toEnd) {
        skipBlanks();
        if (rest().empty()) {
            if (word_ + 1 >= words_.size()) return std::nullopt;
            nextWord();
            skipBlanks();
        }
        const std::string_view r = rest();
        // With toEnd the count starts at the full length and the loop stops at once, so "a b" is
        // taken whole; otherwise only a is.
        std::size_t n = toEnd ? r.size() : 0;
        while (n < r.size() && !isBlank(r[n])) ++n;
        advance(n);
        return std::string(r.substr(0, n));
    }

    // The next word when it is wholly a decimal integer (consumed), else nothing.
    bool takeIntegerWord() {
        if (word_ + 1 >= words_.size()) return false;
        const std::string& w = words_[word_ + 1];
        // An empty word needs its own test, because the search finds no bad character in it
        // either.
        if (w.empty() || w.find_first_not_of("0123456789") != std::string::npos) return false;
        nextWord();
        pos_ = w.size();
        return true;
    }

private:
    const std::vector<std::string>& words_;
    std::size_t word_ = 0;
    std::size_t pos_ = 0;
};

// Keeps the low eight bits of the whole part, read as signed: 2.9 gives 2, 200 gives -56, 256
// gives 0. Infinity and not-a-number, which strtod can return, count as 0.
std::int8_t signedByte(double value) {
    const long long whole = std::isfinite(value) ? static_cast<long long>(std::trunc(value)) : 0;
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(whole & 0xff));
}

// arg is empty when the option reads none or the words ran out; settings that need a text then
// stay as they were. Without a default branch, a compiler that checks enum switches can point at a
// new action not handled here.
void apply(Action action, std::optional<std::string> arg, StartSettings& s) {
    switch (action) {
    case Action::exitfile:
    case Action::stdinfile:
    case Action::stdoutfile:
    case Action::stderrfile:
    case Action::homedir:
    case Action::help:
    case Action::name:
    case Action::nowarn:
    case Action::nologo:
    case Action::install:
    case Action::mxfast:
    case Action::nlblks:
    case Action::mem:
    case Action::secure:
    case Action::service1:
    case Action::service2:
    case Action::debug: break;
    case Action::iconic: s.iconicStart = s.windowPlaced = true; break;
    case Action::maximize: s.maximizedStart = s.windowPlaced = true; break;
    case Action::geometry:
        if (arg) s.geometry = arg, s.windowPlaced = true;
        break;
    case Action::menu:
        if (arg) s.menuFile = arg;
        break;
    case Action::addmenu:
        if (arg) s.addMenuFiles.push_back(*arg);
        break;
    case Action::runonly: s.runOnly = true; break;
    case Action::disallowclose: s.disallowClose = true; break;
    case Action::vga16: s.vga16 = true; break;
    case Action::noerrdisp: s.noErrorDisplay = true; break;
    case Action::qelio:
        if (arg) s.ioConfigFile = arg;
        break;
    case Action::ioconfig: s.ioConfigOnly = true; break;
    case Action::display:
        if (arg) s.display = arg;
        break;
    case Action::installdir:
        if (arg) {
            // Drops one trailing separator, so /opt/q/ becomes /opt/q, but keeps a lone / as the
            // root.
            if (arg->size() > 1 && (arg->back() == '/' || arg->back() == '\\')) arg->pop_back();
            s.installDir = arg;
        }
        break;
    case Action::run: s.runOption = s.autoStart = s.autoExit = true; break;
    case Action::autostart: s.autoStart = true; break;
    case Action::autoexit: s.autoExit = true; break;
    case Action::bve: s.debuggerWait = true; break;
    case Action::cdm: s.keepServiceManagers = true; break;
    case Action::eventplay:
        // Playing and recording exclude each other, and the later option wins. Without a file name
        // the mode is still set.
        if (arg) s.eventFile = *arg;
        s.playbackEvents = true, s.recordEvents = false;
        break;
    case Action::eventrecord:
        if (arg) s.eventFile = *arg;
        s.recordEvents = true, s.playbackEvents = false;
        break;
    case Action::eventnone: s.recordEvents = s.playbackEvents = false; break;
    case Action::exit:
        if (arg) s.exitOption = signedByte(std::strtod(arg->c_str(), nullptr));
        break;
    case Action::force50: s.force50 = true; break;
    case Action::force4x: s.force4x = true; break;
    case Action::force3x: s.force3x = true; break;
    }
}

// Reads the option at the scanner (standing after "-"); false ends the parse with the
// usage status already set.
bool readOption(WordScanner& in, StartParse& out, bool runOnly) {
    const std::string_view text = in.rest();
    const OptionRow* row = rowMatching(text, false);
    if (!row) {
        out.messages += "unrecognized option \"" + std::string(text) + "\"\n";
        out.usageStatus = 255;
        return false;
    }
    in.advance(row->consumed);
    StartSettings& s = out.settings;
    switch (row->action) {
    case Action::help: out.usageStatus = 0; return false;
    case Action::secure:
        if (runOnly) {
            out.usageStatus = 255;
            return false;
        }
        s.secureSave = true;
        return true;
    case Action::service1:
    case Action::service2: {
        const bool three = row->action == Action::service1;
        std::optional<std::string> version;
        // Only service1 has a version before the host. Nothing is stored until the host is read,
        // so a missing word leaves the settings untouched.
        if (three && !(version = in.argument(false))) {
            out.usageStatus = 255;
            return false;
        }
        auto host = in.argument(false);
        if (!host) {
            out.usageStatus = 255;
            return false;
        }
        if (three) s.serviceVersionText = version;
        s.serviceHost = host;
        s.servicePort = in.argument(false);
        return true;
    }
    default: break;
    }
    std::optional<std::string> arg;
    switch (row->argument) {
    case Argument::none: break;
    case Argument::toBlank:
    case Argument::number:
    case Argument::integer: arg = in.argument(false); break;
    case Argument::toEnd: arg = in.argument(true); break;
    case Argument::optionalInteger: {
        const std::string_view r = in.rest();
        const std::size_t digits = r.find_first_not_of("0123456789");
        if (digits == 0 || r.empty()) in.takeIntegerWord();
        else in.advance(digits);
        break;
    }
    case Argument::repeat:
        // Counts the option and each further copy of its first letter: if a row named x skips one
        // character, -xxx adds 3.
        ++s.debugLevel;
        while (!in.rest().empty() && in.rest().front() == row->name[0]) {
            in.advance(1);
            ++s.debugLevel;
        }
        break;
    case Argument::threeWords:
    case Argument::twoWords:
    case Argument::attached: break;
    }
    apply(row->action, std::move(arg), s);
    return true;
}

// Where an entry word's text goes; nil for a row the entry does not take out.
std::optional<std::string>* entryField(Action action, EntryOptions& e) {
    switch (action) {
    case Action::exitfile: return &e.exitFile;
    case Action::stdinfile: return &e.input;
    case Action::stdoutfile: return &e.output;
    case Action::stderrfile: return &e.errors;
    case Action::homedir: return &e.homeDir;
    default: return nullptr;
    }
}

}  // namespace

EntryOptions takeEntryOptions(const std::vector<std::string>& words) {
    EntryOptions e;
    for (const std::string& word : words) {
        const std::string_view w = word;
        const OptionRow* row = w.starts_with('-') ? rowMatching(w.substr(1), true) : nullptr;
        std::optional<std::string>* field = row ? entryField(row->action, e) : nullptr;
        if (field) {
            *field = std::string(w.substr(1 + row->consumed));
            continue;
        }
        // Noted here and still passed on, so the later parse sees it too.
        if (row && row->action == Action::runonly && w.substr(1) == row->name) e.runOnly = true;
        e.passed.push_back(word);
    }
    return e;
}

StartParse parseStartOptions(const std::vector<std::string>& words, bool runOnly) {
    StartParse out;
    StartSettings& s = out.settings;
    for (WordScanner in(words); !in.atEnd(); in.nextWord()) {
        for (in.skipBlanks(); !in.rest().empty(); in.skipBlanks()) {
            if (in.rest().front() != '-') {
                // The name runs to the end of the word, blanks included, and a later one replaces
                // it.
                s.programFile = std::string(in.rest());
                break;
            }
            in.advance(1);
            // Leaving here skips the checks below, so they cannot overwrite the 0 of a help
            // request.
            if (!readOption(in, out, runOnly || s.runOnly)) return out;
        }
    }
    if (s.debugLevel != 0) out.messages += "Using debug level " + std::to_string(s.debugLevel) + "\n";
    // Worked out after the walk, since the run-only option may follow the options it restricts.
    const bool runOnlyNow = runOnly || s.runOnly;
    // A secured save needs a program, and I/O configuration alone needs run-only. A run-only start
    // without a service host needs a program or that configuration, and cannot save secured.
    if ((s.secureSave && !s.programFile) || (!runOnlyNow && s.ioConfigOnly) ||
        (runOnlyNow && !s.serviceHost && ((!s.programFile && !s.ioConfigOnly) || s.secureSave)))
        out.usageStatus = 255;
    return out;
}

std::string startUsageText(bool runOnly, const char* productTitle) {
    std::string t = runOnly ? "Usage: qelrun [options] <filename> \n\n" : "Usage: qel [options]\n\n";
    t += "Available Options:\n\n";
    std::vector<const OptionRow*> listed;
    const Editions other = runOnly ? Editions::development : Editions::runOnly;
    for (const OptionRow& r : optionRows)
        if (r.usageLine > 0 && r.editions != other) listed.push_back(&r);
    // Usage order is separate from table order, which decides matching. std::sort is not stable,
    // so rows sharing a usage line may come out either way round.
    std::sort(listed.begin(), listed.end(), [](const OptionRow* a, const OptionRow* b) { return a->usageLine < b->usageLine; });
    for (const OptionRow* r : listed) {
        t += std::string("  -") + r->name;
        if (*r->shownArgument) t += std::string(" ") + r->shownArgument;
        t += std::string("  --  ") + r->help + "\n";
    }
    if (!runOnly) t += "  <filename>  --  load a program file\n";
    t += "\n";
    t += productTitle;
    t += " 5.0 May 01, 1998\n";
    return t;
}

}  // namespace qel
