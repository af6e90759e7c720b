#pragma once

// Which VISA interface serves a select code, asked of the VISA library when one is
// installed, so that the resource strings the Instrument Manager configures name the
// interface plug-and-play drivers will open. A missing library, a resource manager that
// will not open or no matching resource answer empty, and the default interface names
// apply. A search that raised (a library that would not bind) turns every later search
// off for the rest of the run: it would only raise again.

#include <string>

namespace qel {

// The VISA interface name (GPIB0, GPIB-VXI0, VXI0, ASRL1) serving an instrument of the bus
// type on the select code; a GPIB sub-address of 100 or more is a VXI instrument behind a
// GPIB-VXI interface. Empty when none is found or the bus type has no VISA resources.
std::string getVisaAddr(int busType, int selectCode, int subAddress);

// The instrument's resource string on the interface getVisaAddr finds, else on the
// default interface (getAddrString).
std::string getVisaAddrString(int busType, int selectCode, int subAddress);

// Whether a search raised during this run.
bool visaSearchFailed();

}  // namespace qel
