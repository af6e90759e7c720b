#pragma once

// The built-in function table: every function a formula may call, with the function
// code by which the value classes compute it (apply:args:count:).

#include <cstdint>

namespace qel {

struct FuncTableRow {
    const char* lookupName;  // upper case
    std::int32_t funcCode;
    const char* argCount;    // "1", "0,2", "2:999"
    std::int32_t category;   // 0: an alias or a hidden row
    const char* prototype;
    const char* displayName;
    const char* description;
};

// Ends with a row of zeros.
extern const FuncTableRow funcTable[];

// The display name of the first row with the code; nil when no row has it.
const char* funcNameForCode(std::int32_t code);

// The function codes that the value classes dispatch on.
enum FuncCode : std::int32_t {
    FUNC_SIGNOF = 3,
    FUNC_CONJ = 14,
    FUNC_J = 15,
    FUNC_TODB = 16,
    FUNC_FROMDB = 17,
    FUNC_POLY = 43,
    FUNC_BIT = 51,
    FUNC_BITS = 52,
    FUNC_SETBIT = 53,
    FUNC_CLEARBIT = 54,
    FUNC_BITAND = 55,
    FUNC_BITOR = 56,
    FUNC_BITXOR = 57,
    FUNC_BITCMPL = 58,
    FUNC_BITSHIFT = 59,
    FUNC_INIT = 60,
    FUNC_ROTATE = 61,
    FUNC_CONCAT = 62,
    FUNC_SUM = 63,
    FUNC_PRODUCT = 64,
    FUNC_DET = 65,
    FUNC_INVERSE = 66,
    FUNC_TRANSPOSE = 67,
    FUNC_IDENTITY = 68,
    FUNC_MINOR = 69,
    FUNC_COFACTOR = 70,
    FUNC_MATMULTIPLY = 71,
    FUNC_MATDIVIDE = 72,
    FUNC_INTEGRAL = 73,
    FUNC_DERIV = 74,
    FUNC_DEFINTEGRAL = 75,
    FUNC_DERIVAT = 76,
    FUNC_POLYSMOOTH = 77,
    FUNC_MEANSMOOTH = 78,
    FUNC_MOVINGAVG = 79,
    FUNC_MININDEX = 82,
    FUNC_MAXINDEX = 83,
    FUNC_MINX = 84,
    FUNC_MAXX = 85,
    FUNC_FFT = 86,
    FUNC_IFFT = 87,
    FUNC_CONVOLVE = 88,
    FUNC_XCORRELATE = 89,
    FUNC_BARTLET = 90,
    FUNC_HAMMING = 91,
    FUNC_HANNING = 92,
    FUNC_BLACKMAN = 93,
    FUNC_RECT = 94,
    FUNC_RANDOM = 95,
    FUNC_RANDOMSEED = 96,
    FUNC_RANDOMIZE = 97,
    FUNC_MIN = 106,
    FUNC_MAX = 107,
    FUNC_MEDIAN = 108,
    FUNC_MODE = 109,
    FUNC_MEAN = 110,
    FUNC_SDEV = 111,
    FUNC_VARI = 112,
    FUNC_RMS = 113,
    FUNC_MAGDIST = 114,
    FUNC_LOGMAGDIST = 115,
    FUNC_NEGATE = 128,  // the unary minus; no row names it
    FUNC_TOTSIZE = 129,
    FUNC_SORT = 130,
    FUNC_STRUP = 132,
    FUNC_STRDOWN = 133,
    FUNC_STRFROMTHRU = 134,
    FUNC_STRFROMLEN = 135,
    FUNC_STRPOSSTR = 136,
    FUNC_STRPOSCHAR = 137,
    FUNC_STRLEN = 138,
    FUNC_STRREV = 139,
    FUNC_STRTRIM = 140,
    FUNC_INTTOCHAR = 141,
    FUNC_CHARTOINT = 142,
    FUNC_WHICHOS = 143,
    FUNC_WHICHPLATFORM = 144,
    FUNC_WHICHVERSION = 145,
    FUNC_WHICHEXECMODE = 146,
    FUNC_INSTALLDIR = 147,
    FUNC_GETHOSTNAME = 149,
    FUNC_ERRORINFO = 151,
    FUNC_NOW = 154,
    FUNC_RAMP = 162,
    FUNC_LOGRAMP = 163,
    FUNC_XRAMP = 164,
    FUNC_XLOGRAMP = 165,
    FUNC_HELP = 166
};

}  // namespace qel
