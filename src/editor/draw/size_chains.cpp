#include "editor/draw/size_chains.h"

void BuildSizeChains(TZkImage &, const ZkExtents &) {}

void DrawSizeChains(ZkSurface &, TZkImage &, const ZkExtents &, int) {}
