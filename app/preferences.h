#pragma once

// The user's preferences: the file qel.rc in the configuration folder, a "preferences"
// block of keyed values. Keys not known here are passed over; a key whose value cannot
// be read is skipped with a caution, and the rest of the file is still read.

#include <cstdint>
#include <optional>
#include <string>

#include "values/compatmode.h"

namespace qel {

class ColorTable;
class FontTable;
class Formatter;

// Unset optionals leave the setting to the object that owns it.
struct Preferences {
    bool standardToolbarVisible = true;
    bool statusBarVisible = true;
    bool programExplorerVisible = true;
    std::optional<std::int16_t> trigMode;  // 1 radians, 2 degrees, 3 gradians
    std::optional<bool> autoLineRouting;
    bool delGlob = true;
    std::optional<bool> saveColorsFonts;
    CompatMode execMode = COMPAT_50;  // the preferred engine
    bool debuggingEnabled = true;
    std::optional<std::int16_t> showDataFlow;
    std::int16_t alignmentSpacing = 20;
    std::optional<double> printerMagnification;
    bool printHeaderPage = true;
    bool printProgramExplorer = true;
    bool printOverviewPage = true;
    bool binaryRunTime = true;
    // Nested blocks, as their text between the key and its closing parenthesis: the
    // number formats and the web server's settings for their owners, the colour and
    // font tables' changes from their defaults (applyDisplayTables).
    std::optional<std::string> numberFormats;
    std::optional<std::string> colors;
    std::optional<std::string> fonts;
    std::optional<std::string> httpServer;
};

// configFolder() + "/qel.rc"; empty when there is no configuration folder.
std::string preferencesFilePath();

// The defaults, overridden by what the file holds; the defaults alone when the file
// cannot be opened. Raises when the file is not block text at all.
Preferences readPreferences(const std::string& path);

// Puts the colour and font tables back to their defaults, then applies the blocks the
// preferences hold; a table that is nil is left out.
void applyDisplayTables(const Preferences& prefs, ColorTable* colors, FontTable* fonts);

// The global number format from the preferences; left as it is when they hold none.
void applyNumberFormats(const Preferences& prefs, Formatter* global);

// The settings the tables and the global format hold now, as the file keeps them: the
// colours and fonts that differ from their defaults (none: no block), the format whole.
void takeDisplaySettings(Preferences& prefs, const ColorTable* colors, const FontTable* fonts,
                         Formatter* global);

// Raises when the file cannot be written.
void writePreferences(const std::string& path, const Preferences& prefs);

}  // namespace qel
