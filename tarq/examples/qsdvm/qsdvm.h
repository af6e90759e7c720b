/* qsdvm: a plug-and-play instrument driver for the simulator's voltmeter "dvm".
   It reaches the instrument through the instrument I/O library: the resource text of
   init is a tarq address ("COM1", "dvmlan", "lan[127.0.0.1:PORT]:inst0").
   The environment reads this header; the C compiler also sees the #ifdef part, which
   the environment skips. */
#ifndef QSDVM_HEADER
#define QSDVM_HEADER

#ifdef __GNUC__
#include <stdint.h>
typedef int32_t ViStatus;
typedef uint32_t ViSession;
typedef ViSession* ViPSession;
typedef int32_t ViInt32;
typedef uint16_t ViBoolean;
typedef double ViReal64;
typedef ViReal64* ViPReal64;
typedef ViReal64* ViAReal64;
typedef char ViChar;
typedef const char* ViRsrc;
typedef const char* ViString;
#define _VI_FUNC
#endif

#define QSDVM_TRIG_IMMEDIATE "IMM"
#define QSDVM_TRIG_BUS "BUS"
#define QSDVM_ERROR_OPEN 0xBFFC0800L
#define QSDVM_ERROR_IO 0xBFFC0801L
#define QSDVM_ERROR_INSTRUMENT 0xBFFC0802L
#define QSDVM_ERROR_SESSION 0xBFFC0803L
#define QSDVM_WARN_OVERLOAD 0x3FFC0800L

#ifdef __cplusplus
extern "C" {
#endif

ViStatus _VI_FUNC qsdvm_init(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset, ViPSession vi);
ViStatus _VI_FUNC qsdvm_configure(ViSession vi, ViReal64 range, ViString trigger);
ViStatus _VI_FUNC qsdvm_setAperture(ViSession vi, ViReal64 seconds);
ViStatus _VI_FUNC qsdvm_read(ViSession vi, ViPReal64 reading);
ViStatus _VI_FUNC qsdvm_readMany(ViSession vi, ViInt32 count, ViAReal64 readings);
ViStatus _VI_FUNC qsdvm_toMillivolts(ViSession vi, ViReal64 volts, ViPReal64 millivolts);
ViStatus _VI_FUNC qsdvm_idn(ViSession vi, ViChar identity[]);
ViStatus _VI_FUNC qsdvm_error_message(ViSession vi, ViStatus status, ViChar message[]);
ViStatus _VI_FUNC qsdvm_close(ViSession vi);

#ifdef __cplusplus
}
#endif

#endif
