// sonorelo-tables: the installation and maintenance tool for the table files.
#include "console.h"

int main(int argc, char** argv) { return tablestool::runCommandLine(argc, argv); }
