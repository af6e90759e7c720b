// fontconfig leaks one block while it parses its configuration at first use; the font
// look-ups of the toolkit and of Qt reach it, so the leak checker is told to pass it over.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
