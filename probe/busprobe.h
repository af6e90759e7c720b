#pragma once

/* The instrument discovery library: finds the instrument interfaces the instrument I/O
   library knows, the instruments on their buses and their identifications, and hands
   them back as arrays of fixed-size little-endian records. Arrays are zero-filled heap
   blocks that the caller frees with freeHeapMem. The first argument of the find and
   query exports is ignored (callers pass 0). The exports keep module-wide state: they
   take turns, so calls from several threads wait for each other. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Interface kinds of both records. */
#define PROBE_KIND_UNKNOWN 0
#define PROBE_KIND_XOIB 1
#define PROBE_KIND_GPIB 2
#define PROBE_KIND_SERIAL 3
#define PROBE_KIND_NI_GPIB 4
#define PROBE_KIND_VXI_LIKE 5
#define PROBE_KIND_LAN 6
#define PROBE_KIND_VXI 7
#define PROBE_KIND_SCPI 8
#define PROBE_KIND_GPIO 10

/* findAllInstr flags */
#define PROBE_FORGET 1u
#define PROBE_IDENTIFY 2u
#define PROBE_ONE_UNIT 4u

#pragma pack(push, 1)
typedef struct ProbeIntfRecord {
    int32_t busKind;
    int32_t unit;
    char name[32];
    int32_t remote;
    char host[32];
} ProbeIntfRecord;

typedef struct ProbeInstrRecord {
    int32_t unit;
    int32_t busKind;
    int32_t primary;
    int32_t secondary; /* -1: none */
    char idn[84];
    int32_t remote;
    char host[32];
    /* The model key: one text of up to 79 characters running on through the two fields
       after it. */
    char model[32];
    char model2[32];
    char model3[32];
} ProbeInstrRecord;
#pragma pack(pop)

ProbeIntfRecord* findAllInterfaces(int32_t ignored, int32_t* count, uint8_t rescan);
ProbeInstrRecord* findAllInstr(int32_t ignored, int32_t* unitOrCount, int32_t* count, uint32_t flags);
int32_t queryInstrument(int32_t ignored, ProbeInstrRecord* record);
ProbeInstrRecord* findInstrOnThisIntf(int32_t ignored, ProbeIntfRecord* interfaceRecord, int32_t* count);
uint8_t freeHeapMem(void* block);

/* The exports' forms, for callers that bind them by name. */
typedef ProbeIntfRecord* (*ProbeFindAllInterfaces)(int32_t, int32_t*, uint8_t);
typedef ProbeInstrRecord* (*ProbeFindAllInstr)(int32_t, int32_t*, int32_t*, uint32_t);
typedef int32_t (*ProbeQueryInstrument)(int32_t, ProbeInstrRecord*);
typedef ProbeInstrRecord* (*ProbeFindInstrOnThisIntf)(int32_t, ProbeIntfRecord*, int32_t*);
typedef uint8_t (*ProbeFreeHeapMem)(void*);

#ifdef __cplusplus
}
static_assert(sizeof(ProbeIntfRecord) == 76, "the interface record is 76 bytes");
static_assert(sizeof(ProbeInstrRecord) == 232, "the instrument record is 232 bytes");
#endif
