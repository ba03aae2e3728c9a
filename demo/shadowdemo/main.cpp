// One build of shadowdemo; PELM_DEMO_BUILD (1 to 4) picks its effect file, shadow-map size and
// depth bias.
#include "demo/shadowdemo/program.h"

int main() { demo::DemoMain(demo::kBuilds[PELM_DEMO_BUILD - 1]); }
