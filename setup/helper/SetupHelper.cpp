// setup-helper: what setup does with administrator rights, started through pkexec.
#include "setup/core/HelperMain.h"

int main(int argc, char **argv) { return helper::Main(argc, argv); }
