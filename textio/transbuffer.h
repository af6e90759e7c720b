#pragma once

// What the transaction editor shows of one transaction: a plain record of its entries,
// filled from a transaction and read back into one (IOTrans::loadTransBuffer and
// unloadTransBuffer). Choice entries carry the codes of iotranscodes.h unchanged; text
// entries hold what the user typed. The transaction's owner picks, before a load, which
// prepared list each choice offers (transchoices.def).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "textio/transchoices.h"

namespace qel {

// A code and the prepared list it is chosen from.
struct TransChoice {
    std::int16_t code = 0;
    TransListId list;

    bool offers(std::int16_t c) const { return transListLabel(list, c) != nullptr; }
};

// A list of names (registers, memory areas); it shows a name only when it holds it.
struct TransNameChoice {
    std::string name;
    std::vector<std::string> offered;

    bool holds(const std::string& n) const { return std::find(offered.begin(), offered.end(), n) != offered.end(); }
    void show(const std::string& n) {
        if (holds(n)) name = n;
    }
};

struct TransBuffer {
    // The editor's flags.
    bool enabled = true;
    bool bogus = false;
    bool readQStr = false;

    TransChoice mode{0, TransListId::AllActions};
    // The DDE actions name an item of the conversation.
    bool itemModes() const { return mode.list == TransListId::DdeActions; }
    std::string item;

    // The instrument of an owner that talks to several: the one shown among those it
    // offers (none offered: the transaction names none), its configured address (1) or
    // an address expression (2).
    TransNameChoice target;
    std::string address;
    std::int16_t addressType = 1;
    bool hasTarget() const { return !target.offered.empty(); }

    TransChoice command{0, TransListId::PipeCommands};
    std::string cmnd;
    TransChoice ioStatus{0, TransListId::DataReadyStatus};
    TransChoice ioControl{0, TransListId::NoControl};

    TransChoice waitKind{0, TransListId::IntervalWait};
    std::string interval;
    std::string mask;
    std::int16_t spollCondition = 0;
    std::int16_t waitCondition = 0;
    std::string equal;

    TransChoice writeFormat{0, TransListId::StreamWrites};
    TransChoice readFormat{0, TransListId::StreamReads};
    // The file-like kinds' READ TEXT formats offer QUOTED STRING FORMAT, an instrument's not.
    TransListId readTextFormats = TransListId::QuotedReadFormats;
    std::int16_t containerEncoding = 0;
    std::int16_t writeTextEncoding = 0;
    std::int16_t readTextEncoding = 0;
    std::int16_t writeBinaryEncoding = 0;
    std::int16_t readBinaryEncoding = 0;
    std::int16_t writeBinBlockEncoding = 0;
    std::int16_t readBinBlockEncoding = 0;

    std::int16_t increment = 0;
    std::int16_t justify = 0;
    std::int16_t notation = 0;
    std::int16_t tokenMode = 0;
    std::int16_t prefixMode = 0;
    std::int16_t sign = 0;
    std::int16_t angleUnits = 0;
    bool digitsFlag = false;
    bool widthFlag = false;
    bool arrayFlag = false;
    bool readToEnd = false;
    // An instrument's array is read whole from its block; a stream's can be read to the end.
    TransListId arrayModes = TransListId::SizeOrToEnd;
    bool eolFlag = true;
    bool endFlag = true;
    bool stateCommandFlag = false;

    std::string digits;
    std::string width;
    std::string charCount;
    std::string tokenChars;  // quoted
    std::string prefix;      // quoted
    std::string coordFields;
    std::string array;
    std::string caseList;
    std::string stateCommand;  // quoted
    std::string main;

    std::int16_t writeTimeStamp = 0;
    std::int16_t readTimeStamp = 0;
    std::int16_t dateFormat = 0;
    std::int16_t timeFormat = 0;
    std::int16_t hourFormat = 0;

    TransNameChoice readReg;
    TransNameChoice writeReg;
    TransNameChoice readMem;
    TransNameChoice writeMem;
};

}  // namespace qel
