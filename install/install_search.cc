// (stub: to be written)
#include "install/install_search.h"

const std::string& find_install_file(const std::string& name, int* found) { static std::string r; r = name; *found = 0; return r; }
void reset_install_search() {}
