// ksweep: many korva runs at once.
#include "sweep/commands/command_table.h"

int main(int argc, char** argv) { return sweep::sweep_main(argc, argv); }
