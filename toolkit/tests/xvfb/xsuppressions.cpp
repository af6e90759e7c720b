// fontconfig leaks one block while it parses its configuration at first use, and the
// D-Bus library one while Qt's X platform connects to the session bus; the leak checker
// is told to pass them over.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
