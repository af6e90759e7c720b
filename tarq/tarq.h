#pragma once

/* The instrument I/O library: sessions on the units of the unit table (serial ports,
   raw TCP sockets, VXI-11 instruments and gateways, GPIB boards, map units acting as a
   GPIB of LAN instruments). Every entry answers 0 or an error number (TQ_E...), which
   tq_geterrno also answers afterwards on the calling thread; tq_open answers a session
   id (0 on failure), the peeks their value, tq_geterrstr a text that stays valid. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Error numbers (TQ_ENOTFOUND, TQ_ETIMEOUT ...). */
enum {
#define TQ_ERROR(name, number, text) name = number,
#include "tarq/tqerrors.def"
#undef TQ_ERROR
};

/* Read reasons, a bit set. */
#define TQ_REASON_COUNT 1
#define TQ_REASON_TERM 2
#define TQ_REASON_END 4

/* Interface kinds of tq_luinfo.kind. */
#define TQ_KIND_GPIB 1
#define TQ_KIND_GPIO 2
#define TQ_KIND_VXI 3
#define TQ_KIND_SERIAL 4
#define TQ_KIND_NET 5 /* raw TCP socket or VXI-11 device */
#define TQ_KIND_SCPI 6 /* a SCPI driver: message sessions for register-based VXI instruments */
#define TQ_KIND_LAN 9

/* tq_serialstat request 6: line bits. */
#define TQ_LINE_DSR 2
#define TQ_LINE_CTS 4

struct tq_luinfo {
    int32_t unit;
    char name[32];
    char card[36];
    int32_t kind;
    int32_t reserved[3];
    const char* interface_name; /* the interface the unit belongs to: its own name, a SCPI
                                   driver's the VXI unit it drives instruments of */
};

#define TQ_NO_COMMANDER (-32768)

struct tq_rminfo {
    int16_t commander; /* the logical address of the device's commander, TQ_NO_COMMANDER: none */
    char model[52];    /* the device's model text, ended by a zero byte */
    uint16_t device_class;
    uint8_t reserved2[12];
    uint16_t address_space;
    uint16_t memory_size;
    uint16_t memory_base;
    uint8_t reserved3[22];
};

typedef int32_t (*tq_intr_handler)(int32_t id, int32_t kind, int32_t value);
typedef void (*tq_srq_handler)(int32_t id);

/* sessions */
int32_t tq_open(const char* address);
int32_t tq_close(int32_t id);
/* closes every session the process has open */
int32_t tq_cleanup(void);
int32_t tq_timeout(int32_t id, int32_t milliseconds);
int32_t tq_lock(int32_t id);
int32_t tq_unlock(int32_t id);
int32_t tq_clear(int32_t id);
int32_t tq_termchr(int32_t id, int32_t term);
int32_t tq_flush(int32_t id, int32_t mask);
/* units: the list, ended by -1, stays valid on the calling thread until its next
   tq_getlulist; interface_name for the life of the process */
int32_t tq_getlulist(const int32_t** list);
int32_t tq_getluinfo(int32_t unit, struct tq_luinfo* info);
/* data */
int32_t tq_read(int32_t id, char* buffer, int32_t count, int32_t* reason, int32_t* actual);
int32_t tq_write(int32_t id, const char* buffer, int32_t count, int32_t end, int32_t* actual);
/* GPIB */
int32_t tq_gpibsendcmd(int32_t id, const char* bytes, int32_t count);
int32_t tq_gpibatnctl(int32_t id, int32_t on);
int32_t tq_gpibrenctl(int32_t id, int32_t on);
int32_t tq_gpibpassctl(int32_t id, int32_t address);
int32_t tq_gpibbusstatus(int32_t id, int32_t request, int32_t* value);
/* serial */
int32_t tq_serialctrl(int32_t id, int32_t request, int32_t value);
int32_t tq_serialstat(int32_t id, int32_t request, int32_t* value);
int32_t tq_serialmclctrl(int32_t id, int32_t line, int32_t on);
int32_t tq_serialmclstat(int32_t id, int32_t line, int32_t* value);
int32_t tq_serialbreak(int32_t id);
/* GPIO */
int32_t tq_gpioctrl(int32_t id, int32_t request, int32_t value);
int32_t tq_gpiosetwidth(int32_t id, int32_t width);
int32_t tq_gpiostat(int32_t id, int32_t request, int32_t* value);
/* handlers */
int32_t tq_introff(void);
int32_t tq_intron(void);
int32_t tq_onintr(int32_t id, tq_intr_handler handler);
int32_t tq_onsrq(int32_t id, tq_srq_handler handler);
int32_t tq_setintr(int32_t id, int32_t kind, int32_t value);
/* VXI */
int32_t tq_vxirminfo(int32_t id, int32_t logical_address, struct tq_rminfo* info);
/* up to count servant logical addresses of a VXI interface, ended by -1 */
int32_t tq_vxiservants(int32_t id, int32_t count, int32_t* servants);
int32_t tq_vxitrigon(int32_t id, int32_t lines);
int32_t tq_vxitrigoff(int32_t id, int32_t lines);
int32_t tq_xtrig(int32_t id, int32_t lines);
int32_t tq_trigger(int32_t id);
int32_t tq_remote(int32_t id);
int32_t tq_local(int32_t id);
int32_t tq_readstb(int32_t id, uint8_t* status);
int32_t tq_cmd(int32_t id, int32_t command, int32_t in_size, int32_t out_size, void* block);
/* memory */
void* tq_map(int32_t id, int32_t space, uint32_t page, uint32_t pages, void* suggested);
int32_t tq_unmap(int32_t id, void* map, int32_t space, uint32_t page, uint32_t pages);
void* tq_mapx(int32_t id, int32_t space, uint32_t page, uint32_t pages);
int32_t tq_unmapx(int32_t id, void* map, int32_t space, uint32_t page, uint32_t pages);
int32_t tq_derefptr(int32_t id, void* map, int32_t* direct);
uint8_t tq_bpeek(const void* address);
int32_t tq_bpoke(void* address, uint8_t value);
uint16_t tq_wpeek(const void* address);
int32_t tq_wpoke(void* address, uint16_t value);
uint32_t tq_lpeek(const void* address);
int32_t tq_lpoke(void* address, uint32_t value);
int32_t tq_peekx8(int32_t id, void* map, uint32_t offset, uint8_t* value);
int32_t tq_peekx16(int32_t id, void* map, uint32_t offset, uint16_t* value);
int32_t tq_peekx32(int32_t id, void* map, uint32_t offset, uint32_t* value);
int32_t tq_pokex8(int32_t id, void* map, uint32_t offset, uint8_t value);
int32_t tq_pokex16(int32_t id, void* map, uint32_t offset, uint16_t value);
int32_t tq_pokex32(int32_t id, void* map, uint32_t offset, uint32_t value);
int32_t tq_blockmovex(int32_t id, void* source_map, uintptr_t source, int32_t source_width, int32_t source_step,
                      void* destination_map, uintptr_t destination, int32_t destination_width,
                      int32_t destination_step, uint32_t count, int32_t swap);
/* errors */
int32_t tq_geterrno(void);
const char* tq_geterrstr(int32_t number);

/* Ours: a descriptor that turns readable when the caller wants blocked calls to end
   (-1: none). A read or wait it interrupts answers TQ_EABORTED; it is not drained. */
int32_t tq_wakefd(int32_t fd);

#ifdef __cplusplus
}
#endif
