// (stub: to be written)
#include "install/version.h"

void ZEVER_GET_VSTRINGS(int, const char** text) { *text = ""; }
void ZEVER_SET_PATCH_SUFFIX(const char*) {}
void ZEVER_SET_PRODUCT_MODE(int) {}
void ZEVER_GET_PRODUCT_MODE(int* mode) { *mode = 1; }
