// (stub: to be written)
#include "install/product_tops.h"

int read_product_top(std::string& buffer, int) { buffer.clear(); return 1; }
int read_base_top(std::string& buffer, int) { buffer.clear(); return 1; }
