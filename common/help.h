// The paged help display.
#pragma once

// Shows the help file (the installation's xeq/korva.help when path is null)
// on the standard error stream, 21 lines a page, waiting for one character of
// standard input between pages.
void show_help(const char* path = nullptr);
