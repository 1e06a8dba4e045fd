// One header, named by LAYER_PROBE_HEADER, included from a source of a layer's own: it
// compiles when the layer may see that header, and fails when the header sits above it.
#include LAYER_PROBE_HEADER

int layer_probe_anchor = 0;
