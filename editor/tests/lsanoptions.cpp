// The leak check's walk of thread-local blocks crashes the checker at the exit of a
// process that loaded and dropped the instrument I/O library (the driver panels' tests
// reach the simulator through it): left out, as in the kinds' and I/O tests.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
