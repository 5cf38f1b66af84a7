// (stub: to be written)
#include "xeq/expand_value.h"

bool expand_value(const std::string& text, std::string& expanded) { expanded = text; return true; }
