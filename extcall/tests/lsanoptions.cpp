// The leak check's walk of thread-local blocks crashes the checker at the exit of a
// process that loaded the instrument I/O library (a stale thread-local slot): left out,
// as in the object kinds' and the discovery tests.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
