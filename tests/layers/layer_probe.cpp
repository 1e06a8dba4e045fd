// One header, named by LAYER_PROBE_HEADER, included from a source of a layer's own: it
// compiles when the layer's include root and its libraries reach that header.
#include LAYER_PROBE_HEADER

int layer_probe_anchor = 0;
