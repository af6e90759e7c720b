#pragma once

// The VXIplug&play instrument drivers installed: one folder per driver inside the
// framework's folder, named by the driver's prefix. The Instrument Manager picks the one
// whose name fits an instrument's identity; the advanced dialog offers those that carry
// their function panel file.

#include <string>
#include <vector>

namespace qel {

// $VXIPNPPATH (else /opt/vxipnp) followed by "linux/", ending in '/'.
std::string pnpFrameworkFolder();

// Whether the name (ignoring case, at most 127 characters) occurs in the folder name,
// or its part from the first non-letter on, or that part with the letters after its
// last digit taken off: AB1234A fits ab1234.
bool subStringOf(const std::string& directory, const char* name);

// The first driver folder (in name order) that fits the name, or the model name when the
// name is empty; empty when none does or the framework folder cannot be listed.
std::string findPnpDriverPathFrom(const std::string& name, const std::string& modelName);

// The drivers the plug-and-play page offers, in name order, those whose folder holds
// their function panel file, and "Unknown" last; nothing at all when the framework
// folder cannot be listed.
std::vector<std::string> pnpDriverChoices();

// The driver folders the plug-and-play device dialog offers: every folder but those that
// hold no driver, in name order, "xovisa" last; nothing when the framework folder cannot
// be listed.
std::vector<std::string> pnpDriverFolders();

}  // namespace qel
