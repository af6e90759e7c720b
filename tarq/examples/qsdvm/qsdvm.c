/* The simulator voltmeter's plug-and-play driver: each function sends SCPI through the
   instrument I/O library and turns what goes wrong into a VISA status. */
#include "qsdvm.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarq/tarq.h"

#define VI_SUCCESS 0
/* The top bit makes these negative as a ViStatus, which is how qsdvm_readMany() tells errors from
   warnings. The parameter number counts vi as the first. */
#define VI_ERROR_PARAMETER2 ((ViStatus)0xBFFC0002L)
#define VI_ERROR_PARAMETER3 ((ViStatus)0xBFFC0003L)
#define VI_ERROR_FAIL_ID_QUERY ((ViStatus)0xBFFC0011L)
#define VI_ERROR_INV_RESPONSE ((ViStatus)0xBFFC0012L)

/* The longest answer read; readings and identities are far shorter. An error message
   fits in the 256 characters the function panel's message control promises. */
enum { answerBytes = 256 };

/* The last error the instrument reported, for error_message. */
static char lastInstrumentError[answerBytes - 32];

static ViStatus send(ViSession vi, const char* text) {
    int32_t actual = 0;
    return tq_write((int32_t)vi, text, (int32_t)strlen(text), 1, &actual) ? (ViStatus)QSDVM_ERROR_IO : VI_SUCCESS;
}

static ViStatus receive(ViSession vi, char* answer) {
    int32_t reason = 0, actual = 0;
    /* Reads one byte less than the buffer holds, leaving room for the closing zero even when
       actual is 255. */
    if (tq_read((int32_t)vi, answer, answerBytes - 1, &reason, &actual)) return (ViStatus)QSDVM_ERROR_IO;
    answer[actual] = 0;
    /* Cuts the line ending off: "1.5\r\n" becomes "1.5". */
    answer[strcspn(answer, "\r\n")] = 0;
    return VI_SUCCESS;
}

static ViStatus query(ViSession vi, const char* text, char* answer) {
    ViStatus s = send(vi, text);
    /* When sending fails answer stays unset, so callers must test the status before they look at
       it. */
    return s ? s : receive(vi, answer);
}

/* Asks the instrument's error queue; a non-zero entry becomes QSDVM_ERROR_INSTRUMENT. */
static ViStatus checkInstrument(ViSession vi) {
    char answer[answerBytes];
    ViStatus s = query(vi, "SYST:ERR?", answer);
    if (s) return s;
    /* A SCPI error entry starts with its number: atoi gives 0 for 0,"No error" and -113 for
       -113,"Undefined header". */
    if (atoi(answer) == 0) return VI_SUCCESS;
    /* Copies at most 223 characters; the last byte is never written and stays zero, so the text is
       always terminated. */
    strncpy(lastInstrumentError, answer, sizeof lastInstrumentError - 1);
    return (ViStatus)QSDVM_ERROR_INSTRUMENT;
}

/* The caller's session is set only once everything has succeeded; until then it is 0, and a
   failure after opening closes the resource again. */
ViStatus _VI_FUNC qsdvm_init(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset, ViPSession vi) {
    *vi = 0;
    int32_t id = tq_open(resourceName);
    if (!id) return (ViStatus)QSDVM_ERROR_OPEN;
    /* Has to come before the first query, so that reads can end at the newline. */
    tq_termchr(id, '\n');
    tq_timeout(id, 5000);
    char answer[answerBytes];
    ViStatus s = VI_SUCCESS;
    if (idQuery) {
        s = query((ViSession)id, "*IDN?", answer);
        /* Compares only the 13 characters of maker and model, so whatever follows them may differ. */
        if (!s && strncmp(answer, "Simulated,DVM", 13) != 0) s = VI_ERROR_FAIL_ID_QUERY;
    }
    if (!s && reset) s = send((ViSession)id, "*RST");
    if (s) {
        tq_close(id);
        return s;
    }
    *vi = (ViSession)id;
    return VI_SUCCESS;
}

ViStatus _VI_FUNC qsdvm_configure(ViSession vi, ViReal64 range, ViString trigger) {
    /* Written as a negation so that NaN is refused too; range <= 0 would let it through. */
    if (!(range > 0)) return VI_ERROR_PARAMETER2;
    /* The limit of 16 keeps the message inside its 64 bytes: 10 + 11 fixed characters, at most 12
       for %g and 16 for the trigger make 49. */
    if (!trigger || !*trigger || strlen(trigger) > 16) return VI_ERROR_PARAMETER3;
    char message[64];
    snprintf(message, sizeof message, "VOLT:RANG %g;TRIG:SOUR %s", range, trigger);
    ViStatus s = send(vi, message);
    /* A successful write shows only that the message went out; whether the instrument accepted the
       settings is learned from its error queue. */
    return s ? s : checkInstrument(vi);
}

ViStatus _VI_FUNC qsdvm_setAperture(ViSession vi, ViReal64 seconds) {
    if (!(seconds > 0)) return VI_ERROR_PARAMETER2;
    char message[64];
    snprintf(message, sizeof message, "VOLT:APER %g", seconds);
    ViStatus s = send(vi, message);
    return s ? s : checkInstrument(vi);
}

/* Takes two exchanges: the measurement, then the range now set, to judge the overload. An
   overloaded reading is still stored, with the warning as status. */
ViStatus _VI_FUNC qsdvm_read(ViSession vi, ViPReal64 reading) {
    char answer[answerBytes];
    ViStatus s = query(vi, "MEAS:VOLT?", answer);
    if (s) return s;
    char* end = NULL;
    *reading = strtod(answer, &end);
    /* strtod leaves end at the start when it finds no number; *reading is already 0 by then, so
       only the status tells. */
    if (end == answer) return VI_ERROR_INV_RESPONSE;
    char range[answerBytes];
    s = query(vi, "VOLT:RANG?", range);
    if (s) return s;
    return *reading > atof(range) ? (ViStatus)QSDVM_WARN_OVERLOAD : VI_SUCCESS;
}

/* Adds count readings to the values the caller passes in. */
ViStatus _VI_FUNC qsdvm_readMany(ViSession vi, ViInt32 count, ViAReal64 readings) {
    if (count < 0) return VI_ERROR_PARAMETER2;
    for (ViInt32 i = 0; i < count; ++i) {
        ViReal64 r = 0;
        ViStatus s = qsdvm_read(vi, &r);
        /* Stops at negative statuses only, so a positive warning still lets its reading count.
           After an error at i = 2, the first two elements keep what was added to them. */
        if (s < 0) return s;
        readings[i] += r;
    }
    return VI_SUCCESS;
}

/* Needs no instrument: the conversion programs time calls of a driver function with. */
ViStatus _VI_FUNC qsdvm_toMillivolts(ViSession vi, ViReal64 volts, ViPReal64 millivolts) {
    (void)vi;
    *millivolts = volts * 1000.0;
    return VI_SUCCESS;
}

/* The caller's array needs room for 256 characters, the longest answer with its zero. On failure
   it is left untouched. */
ViStatus _VI_FUNC qsdvm_idn(ViSession vi, ViChar identity[]) {
    char answer[answerBytes];
    ViStatus s = query(vi, "*IDN?", answer);
    if (!s) strcpy(identity, answer);
    return s;
}

ViStatus _VI_FUNC qsdvm_error_message(ViSession vi, ViStatus status, ViChar message[]) {
    (void)vi;
    const char* text = NULL;
    /* The cast to unsigned lets the negative error statuses match labels such as 0xBFFC0002. */
    switch ((uint32_t)status) {
    case QSDVM_ERROR_OPEN: text = "Cannot open the instrument's resource"; break;
    case QSDVM_ERROR_IO: text = "Input or output with the instrument failed"; break;
    case QSDVM_ERROR_SESSION: text = "Not a session of this driver"; break;
    case QSDVM_WARN_OVERLOAD: text = "Reading above the range"; break;
    case QSDVM_ERROR_INSTRUMENT:
        /* 20 characters here, up to 223 of the instrument's text and the zero make 244, within the
           256 promised. */
        strcpy(message, "Instrument reported ");
        strcat(message, lastInstrumentError);
        return VI_SUCCESS;
    case 0xBFFC0002: text = "Range must be above 0"; break;
    case 0xBFFC0003: text = "Trigger source must be a word of at most 16 characters"; break;
    case 0xBFFC0011: text = "The instrument is not a simulated DVM"; break;
    case 0xBFFC0012: text = "The instrument's answer is no number"; break;
    default: text = "Unknown status"; break;
    }
    strcpy(message, text);
    return VI_SUCCESS;
}

ViStatus _VI_FUNC qsdvm_close(ViSession vi) {
    /* Whatever makes the close fail is reported as a bad session. */
    return tq_close((int32_t)vi) ? (ViStatus)QSDVM_ERROR_SESSION : VI_SUCCESS;
}
