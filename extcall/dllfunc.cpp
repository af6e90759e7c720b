/*
 * Keeps one compiled function's prototype and answers from it which parameters are inputs and
 * which are outputs, what they are called and where the entry lies. An owning library hands itself
 * over through dllLib at pre-run, and the first call then looks the entry up in it and keeps the
 * address. A formula call passes its values to executeWithArgs, which leaves the results in
 * answers_, where outputSignalAt reads them until the next call clears them. Bound formula nodes
 * are told to let go when the function is freed.
 */
#include "extcall/dllfunc.h"

#include <algorithm>
#include <cstring>

#include "expr/symfunccaller.h"
#include "extcall/dlllib.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "values/container.h"

namespace qel {

// Int16 pins widen to Int32, matching the Int32 value outputValue makes of an Int16 output. The 0
// for handles and records stands for any type.
std::int16_t pinTypeOf(std::int16_t cType) {
    switch (cType) {
    case cTypeInt16: return cTypeInt32;
    case 22: return cTypeReal;  // a 32-bit real
    case cTypeQDC:
    case cTypeQeldata: return 0;
    default: return cType;
    }
}

QEL_DEFINE_CLASS(DLLFunc, nullptr);

DLLFunc* DLLFunc::fromPrototype(CPrototype prototype) {
    auto* f = static_cast<DLLFunc*>(new_());
    f->proto_ = std::move(prototype);
    return f;
}

Object* DLLFunc::free() {
    calleeGone();
    freeCallShape();
    clearAnswers();
    unbindAll();
    return DepObject::free();
}

void DLLFunc::clearAnswers() {
    for (Container* value : answers_)
        if (value) value->free();
    answers_.clear();
}

void DLLFunc::dllLib(DLLLib* library) {
    // The entry address is valid just for the library it was found in. dropLibrary passes nullptr,
    // so a later load looks the name up again, while a repeated pre-run with the same library
    // keeps the address.
    if (library != library_) entry_ = nullptr;
    library_ = library;
}

namespace {

bool isCharStar(const CParam& p) { return p.type == cTypeText && (p.passBy & passLevelMask) == 1; }

}  // namespace

bool DLLFunc::isInputParam(const CParam& p) const { return !(p.passBy & passOutputOnly); }

bool DLLFunc::isOutputParam(const CParam& p) const {
    if (p.passBy & passInputOnly) return false;
    if (isCharStar(p)) return charStarValid_;
    return (p.passBy & passLevelMask) != 0;
}

bool DLLFunc::isInputOnlyParam(const CParam& p) const {
    if ((p.passBy & passInputOnly) || (p.passBy & passLevelMask) == 0) return true;
    return isCharStar(p) && !charStarValid_;
}

bool DLLFunc::isOutputOnlyParam(const CParam& p) const { return (p.passBy & passOutputOnly) != 0; }

int DLLFunc::numInputs() const {
    return static_cast<int>(std::count_if(proto_.params.begin(), proto_.params.end(),
                                          [&](const CParam& p) { return isInputParam(p); }));
}

const CParam* DLLFunc::inputAt(int n) const {
    for (const CParam& p : proto_.params)
        if (isInputParam(p) && --n == 0) return &p;
    return nullptr;
}

int DLLFunc::numOutputs() const {
    const auto outputs = std::count_if(proto_.params.begin(), proto_.params.end(),
                                       [&](const CParam& p) { return isOutputParam(p); });
    return static_cast<int>(outputs) + (proto_.returnType != cTypeVoid ? 1 : 0);
}

std::string DLLFunc::outputNameAt(int n) const {
    // With a return value, n drops by one before the parameters are counted: n = 3 becomes 2 and
    // names the second output parameter. For a void function the test stops early and n stays as
    // it was.
    if (proto_.returnType != cTypeVoid && n-- == 1) return "Ret Value";
    for (const CParam& p : proto_.params)
        if (isOutputParam(p) && --n == 0) return p.name;
    return "";
}

Container* DLLFunc::outputSignalAt(int n) const {
    // Index 0 is a nil placeholder, so n indexes answers_ directly. After a failed call the list
    // is short or empty and the answer is nil.
    return n >= 1 && n < static_cast<int>(answers_.size()) ? answers_[n] : nullptr;
}

std::string DLLFunc::decoratedString() const {
    std::string text = std::string(library_ && library_->name() ? library_->name() : "") + "." + name() + "(";
    for (const CParam& p : proto_.params) {
        text += Container::strForType(p.type);
        if (isOutputParam(p)) text += "*";
        if (!p.name.empty()) text += " " + p.name;
        text += ", ";
    }
    // Without parameters there is no trailing ", " for the resize below to cut.
    if (proto_.params.empty()) return text + " )";
    text.resize(text.size() - 2);
    return text + ")";
}

void* DLLFunc::resolveEntry(int argumentBytes) {
    if (entry_ || !library_) return entry_;
    switch (proto_.convention) {
    case CallConvention::stdcall: entry_ = library_->stdcallFunctionPtr(name(), argumentBytes); break;
    case CallConvention::pascal: entry_ = library_->pascalFunctionPtr(name()); break;
    default: entry_ = library_->cFunctionPtr(name());
    }
    return entry_;
}

// A text the library does not end is cut at a length no description reaches.
std::vector<std::string> DLLFunc::description() const {
    constexpr std::size_t longest = 65536;
    const void* data = library_ ? library_->dataPtr((proto_.name + "_desc").c_str()) : nullptr;
    if (!data) return {};
    const auto* text = static_cast<const char*>(data);
    return {std::string(text, strnlen(text, longest))};
}

void DLLFunc::bindCaller(Object* caller) {
    if (std::find(callers_.begin(), callers_.end(), caller) == callers_.end()) callers_.push_back(caller);
}

void DLLFunc::unbindCaller(Object* caller) { callers_.erase(std::remove(callers_.begin(), callers_.end(), caller), callers_.end()); }

void DLLFunc::unbindAll() {
    // The caller leaves the list before it is told, so an unbindCaller made in response finds
    // nothing to erase and the loop still ends.
    while (!callers_.empty()) {
        Object* caller = callers_.back();
        callers_.pop_back();
        if (auto* bound = dynamic_cast<SymFuncCaller*>(caller)) bound->unbindFromSymFunc();
    }
}

Container* DLLFunc::callFromFormula(Object*, Container** area, int count) {
    // The function takes every argument over.
    Container* taken[64] = {};
    const int n = std::min(count, 64);
    // Swapping leaves nil in the formula's area, so these values are freed once, by
    // executeWithArgs.
    for (int i = 0; i < n; ++i) std::swap(taken[i], area[i]);
    executeWithArgs(taken, n);
    // Output 1 is the return value or, for a void function, the first output parameter. It belongs
    // to answers_ and dies at the next call, so the formula gets a copy.
    Container* first = outputSignalAt(1);
    return first ? static_cast<Container*>(first->copy()) : nullptr;
}

}  // namespace qel
