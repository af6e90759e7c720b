#pragma once

// VISA resource strings of configured instruments, as plug-and-play drivers open them.

#include <string>

namespace qel {

// The resource string of an instrument of the bus type at its sub-address, on the VISA
// interface named (visasearch.h finds it) or, when that is empty, on the default one:
// GPIB 9 is GPIB0::9::INSTR, GPIB 905 (a VXI instrument behind a GPIB-VXI interface)
// GPIB-VXI0::40::INSTR, or GPIB1::9::5::INSTR on a plain GPIB interface GPIB1; VXI 28
// VXI0::28::INSTR, serial ASRL0::INSTR; empty for other bus types.
std::string getAddrString(int busType, int subAddress, const std::string& interfaceName = {});

// Leading zeros off every field after the first "::" while a digit follows them:
// GPIB0::007::INSTR is GPIB0::7::INSTR; the text before the first "::" is kept.
std::string removeLeading0(const std::string& text);

// The sub-address an instrument of the bus type takes from a resource string typed for
// it, subAddress when the string gives none. After the first "::" comes the primary
// number P, after the next "::" a secondary one when a digit follows. VXI: P below 256.
// GPIB: behind a GPIB-VXI interface (sub-address 100 or more, the interface's hundreds
// kept) P / 8, or the secondary number; on its own, P below 31 with no secondary. An
// instrument on select code 0 or an empty string keeps its sub-address.
int changeTarqAddr(int busType, int selectCode, int subAddress, const std::string& text);

}  // namespace qel
