#pragma once

// The edition the system runs as and the folders every path is resolved against:
// the install directory, the user's home and the directory the system started in.
// Start-up sets them once; the path functions read them.

#include <cstdint>

namespace qel {

extern std::int32_t edition;       // 1 development environment, 2 run-only environment
extern bool runOnly;               // set for edition 2
extern const char* productTitle;
extern char* installDir;           // owned texts; nil counts as empty
extern char* homeDir;
extern char* startDir;

// Edition 2 is the run-only environment; anything else is the development one.
void sc_seteditionglobals();
char* sc_productregkey(std::int32_t edition);

// Copies the install directory of the edition into the buffer: the registry value
// "BaseDir" under the product key, else the folder the program is installed in. A
// directory that does not fit in size - 1 bytes leaves the buffer empty rather than
// naming another folder.
char* sc_getinstalldir(std::int32_t edition, char* buffer, int size);

// New texts without a trailing separator ("/" stays "/").
char* sc_getcwd();
char* sc_gethomedir();
// $TMPDIR when it names an absolute folder, else "/tmp".
char* sc_tempdir();

}  // namespace qel
