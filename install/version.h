// The product's version texts and registry keys.
#pragma once

void ZEVER_GET_VSTRINGS(int string_code, const char** text);
void ZEVER_SET_PATCH_SUFFIX(const char* text);
void ZEVER_SET_PRODUCT_MODE(int mode);
void ZEVER_GET_PRODUCT_MODE(int* mode);
