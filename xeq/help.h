// The paged help display.
#pragma once

// Shows the help file (the installation's xeq/korva.help when path is null)
// on the standard error stream, 21 lines a page, waiting for one character of
// standard input between pages. A line longer than 255 characters counts as
// one line for each piece of 255. "Error opening help file" when the file
// cannot be opened; a read error ends the display.
void show_help(const char* path = nullptr);
