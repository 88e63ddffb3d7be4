// The demo company's description, built into the program from
// demo/company.json, so that suite init works from any directory.
#ifndef TOOLS_SUITE_DEMO_DESCRIPTION_H_
#define TOOLS_SUITE_DEMO_DESCRIPTION_H_

// The JSON text of the demo company.
extern const char kDemoDescription[];

#endif  // TOOLS_SUITE_DEMO_DESCRIPTION_H_
