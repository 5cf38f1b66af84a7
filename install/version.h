// The product's version texts and registry keys.
#pragma once

// Stores in *text the text for string_code: 1 version, 2 version line,
// 3 product key of the current mode, 4 patch number, 5 build number, 6 build
// date, 7 long version line, 8 base-system key. Codes 3 to 6 and 8 are
// constants; codes 1, 2, 7 and a bad code share one buffer that the next such
// call rewrites.
void ZEVER_GET_VSTRINGS(int string_code, const char** text);
// At most 2 characters of text, ending at the first blank.
void ZEVER_SET_PATCH_SUFFIX(const char* text);
// 2 selects the companion product; anything else the main product.
void ZEVER_SET_PRODUCT_MODE(int mode);
// Always 1 or 2.
void ZEVER_GET_PRODUCT_MODE(int* mode);
