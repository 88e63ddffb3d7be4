// fle, the keyed-file tool: check, dump, load and stat.
#include <iostream>

#include "tools/fle/commands.h"

int main(int argc, char** argv) { return fle::fleMain(argc, argv, std::cout, std::cerr); }
