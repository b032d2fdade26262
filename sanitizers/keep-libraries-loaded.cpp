// Built into the windowed programs of AddressSanitizer builds only, never into
// a release.
//
// The graphics driver beneath SDL (Mesa's swrast_dri.so) is loaded when the
// window opens and unloaded when the display closes, before the leak check at
// exit. A block the driver keeps for its whole life then looks leaked, and its
// stack ends in "<unknown module>", which no suppression can name. With every
// library kept loaded until the process ends, a block a library still holds is
// reachable from that library, as it was while the window was open, and any
// report names the library it came from, so that only leaks of our own fail
// the run. Defined here, in the program, it takes the place of the C
// library's dlclose for every library in the process.
extern "C" int dlclose(void*) {
  return 0;
}
