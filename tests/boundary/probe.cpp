// Compiled with one layer's own settings by the boundary tests: the header it
// includes is given by the build.
#include QUILLMERE_PROBE_HEADER

int quillmere_boundary_probe = 0;
