#include "values/coord.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/printfformat.h"
#include "runtime/qdccheck.h"
#include "runtime/qdchandle.h"
#include "runtime/stream.h"
#include "values/realtext.h"

namespace qel {

QEL_DEFINE_CLASS(Coord, nullptr, QEL_CLASS_METHOD("evaltype", &Coord::evaltypeClass));

namespace {

constexpr int mostFields = 10;

const VS* coordDesc(const VS* vs) { return vs && vs->kind == QEL_ARRAY ? vs->element : vs; }

// Reads up to want numbers into out; answers how many. A ")" before want numbers ends
// reading when closing is allowed, else it is a mismatch.
int readNumbers(const char* text, double* out, int want, bool closeEnds) {
    const char* p = text;
    int n = 0;
    while (n < want) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '(' || *p == ',') ++p;
        if (*p == '\0' && closeEnds) break;
        if (*p == ')') {
            if (closeEnds) break;
            const std::string expected = std::to_string(want);
            const std::string got = std::to_string(n);
            errNumberWithStrStrStr(640, expected.c_str(), got.c_str(), " coord(s)");
        }
        const bool starts = std::isdigit(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.';
        char* end = nullptr;
        const double v = starts ? std::strtod(p, &end) : 0;
        if (!starts || end == p) errNumberWithStrStrStr(640, "number", text, "");
        p = end;
        const double scale = scaleLetterFactor(*p);
        out[n++] = scale != 0 ? v * scale : v;
        if (scale != 0) ++p;
    }
    return n;
}

}  // namespace

Object* Coord::initialize() {
    if (!handle_) {
        const double zero[2] = {0, 0};
        handle_ = qdcCreateCoordScalar(2, zero);
    }
    return super::initialize();
}

Container* Coord::checkQD() {
    super::checkQD();
    const VS* e = coordDesc(vsp());
    if (!e || e->kind != QEL_COORD) errorNumberWithStr(999, "bad type/qdp combo");
    qdcCheck(qdp());
    return this;
}

std::int16_t Coord::numExplicitFields() const { return coordDesc(vsp())->numCoordDims; }

Container* Coord::numExplicitFields(std::int16_t n) {
    if (n < 2 || n > mostFields) boundsErrorRange(n, 2, mostFields);
    if (n != numExplicitFields()) qdcCoordSetNumCoordDims(writableQdp(), n);
    return this;
}

void Coord::requireScalar() const {
    if (!isScalar()) errorNumber(410);
}

const double* Coord::tupleAt(std::int32_t i) const { return static_cast<const double*>(scalarValueAtOffset(i)); }

const double* Coord::coordValue() {
    requireScalar();
    return tupleAt(0);
}

double Coord::realValue() {
    requireScalar();
    return tupleAt(0)[numExplicitFields() - 1];
}

// Text forms

const char* Coord::convertToStrUsing(const void* value, const char* format, int length) const {
    static std::string text;
    if (!value) return "()";
    const auto* tuple = static_cast<const double*>(value);
    text = "(";
    for (int i = 0; i < numExplicitFields(); ++i) {
        if (i > 0) text += ", ";
        // The format is the caller's: one that is not a single real conversion gives way.
        std::optional<std::string> printed = printfText(format ? format : "", {tuple[i]});
        if (!printed) printed = printfText(defaultFormatStr(), {tuple[i]});
        text += printed.value_or("");
    }
    text += ")";
    if (length >= 0 && text.size() > static_cast<std::size_t>(length)) text.resize(static_cast<std::size_t>(length));
    return text.c_str();
}

void* Coord::revertFromStr(const char* text) {
    static double values[mostFields];
    const int n = numExplicitFields();
    if (n < 2) errorNumberWithStrWithInt(999, "illegal coord def -- num coord dims = ", n);
    readNumbers(text ? text : "", values, n, false);
    return values;
}

const double* Coord::deformatCoord(const char* text, std::int16_t* count) {
    static double values[mostFields];
    const int n = readNumbers(text ? text : "", values, mostFields, true);
    if (count) *count = static_cast<std::int16_t>(n);
    return values;
}

// Interpolation and sorting

double Coord::evalRealAt(const double* tuple) {
    const std::int32_t count = curNumElements();
    const int fields = numExplicitFields();
    const double x = tuple[0];
    if (count < 1 || x < tupleAt(0)[0] || x > tupleAt(count - 1)[0]) errorNumberWithStr(403, "domain arg");
    std::int32_t at = 0;
    while (at < count - 1 && tupleAt(at)[0] < x) ++at;
    const double* e = tupleAt(at);
    auto mismatch = [&] {
        addErrorInfo("Values of independent vars must match for coords with > 2 fields");
        errorNumber(451);
    };
    if (e[0] == x) {
        for (int k = 1; k < fields - 1; ++k)
            if (e[k] != tuple[k]) mismatch();
        return e[fields - 1];
    }
    if (fields > 2) mismatch();
    const double* before = tupleAt(at - 1);
    return before[1] + (e[1] - before[1]) / (e[0] - before[0]) * (x - before[0]);
}

Coord* Coord::sortField(int direction, std::int16_t field) {
    const int fields = numExplicitFields();
    if (field < 0 || field >= fields) boundsErrorRange(field, 0, fields - 1);
    const std::int32_t count = curNumElements();
    if (!isArray() || count < 2) return this;
    auto* data = static_cast<double*>(writableBits());
    std::vector<std::vector<double>> tuples;
    for (std::int32_t i = 0; i < count; ++i) tuples.emplace_back(data + std::int64_t{i} * fields, data + std::int64_t{i + 1} * fields);
    // Whole tuples move, ties keep their order.
    std::stable_sort(tuples.begin(), tuples.end(), [&](const auto& a, const auto& b) {
        return direction == 0 ? a[field] < b[field] : b[field] < a[field];
    });
    for (std::int32_t i = 0; i < count; ++i) std::copy(tuples[i].begin(), tuples[i].end(), data + std::int64_t{i} * fields);
    return this;
}

// Saved text

void Coord::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "numCoordDims") == 0)
        numExplicitFields(reader->nextInt16());
    else
        super::getFrom(keyword, reader);
}

}  // namespace qel
