// Texts for the argument vectors of the programs korva starts. The vector's
// elements are joined by blanks into the child's command line, so an element
// must carry its own quoting for the child to receive it as one argument.
#pragma once

#include <string>

// A program path for position 0 of a vector: in double quotes when it holds
// a blank (or a tab), else unchanged.
std::string quote_program(const std::string& path);

// An argument that the child receives unchanged: in double quotes when it
// holds a blank, as every quoted text of korva is; a text that holds a
// double quote or a tab, or a blank before a trailing backslash, is escaped
// by the command-line rules; the empty text is "".
std::string quote_argument(const std::string& text);

// The same, always in double quotes.
std::string quote_always(const std::string& text);
