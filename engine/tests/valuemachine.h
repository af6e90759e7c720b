#pragma once

// Test harness of the value instructions: a register file of data containers, one
// instruction at a time assembled from its listing text and run through its function.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/coderefs.h"
#include "engine/pcode.h"

namespace qel {

class Object;
struct NameCache;

// What a raise left: its number, message and information lines.
struct RaisedInfo {
    int code = 0;
    std::string message;
    std::vector<std::string> info;
};

class ValueMachine {
public:
    static constexpr int numQdcs = 32;

    ValueMachine();
    ~ValueMachine();
    ValueMachine(const ValueMachine&) = delete;
    ValueMachine& operator=(const ValueMachine&) = delete;

    // Runs one instruction written as its listing text, without the word index.
    // Answers whether a branch instruction jumps.
    bool run(const std::string& text);
    // The same, answering what it raised (code 0 for nothing).
    RaisedInfo raises(const std::string& text);
    // Runs instructions in order, laid out one after the other as generated code is;
    // answers whether the last jumps.
    bool runInOrder(const std::vector<std::string>& texts);

    QDC*& reg(int r) { return qdcs_[r]; }
    // Register set-up: each replaces what the register held.
    void setReal(int r, double v);
    void setInt(int r, std::int32_t v);
    void setComplex(int r, double re, double im);
    void setPComplex(int r, double mag, double phase);
    void setText(int r, const char* text);
    void setReals(int r, std::initializer_list<double> values);
    void setInts(int r, std::initializer_list<std::int32_t> values);
    void setWaveform(int r, const std::vector<double>& samples, double lower, double upper);
    // Shares register from's container into register to.
    void share(int to, int from);

    // Register reads; a register of another kind fails the test and answers 0.
    double real(int r) const;
    std::int32_t integer(int r) const;
    std::vector<double> reals(int r) const;
    std::vector<std::int32_t> ints(int r) const;
    std::vector<double> pair(int r) const;

    int trigMode = 1;
    Object* current = nullptr;
    CodeRefs refs;
    // Names in listings (<name> and function rows) resolve through refs by this table.
    std::vector<std::string> refNames;
    // Given, the variable instructions keep what they find by name there, as the engine's
    // do for the rest of a run.
    NameCache* names = nullptr;

private:
    bool execute(const PCodeWord* ip, const std::string& text);

    std::vector<QDC*> qdcs_;
    RegisterFiles files_{};
};

}  // namespace qel
