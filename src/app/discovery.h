// Neighbour discovery's handler: its id and its one command. The handler
// itself (discovery_win.cpp) is made and dropped by createDiscovery and
// releaseDiscovery (app/program_steps.h).
#pragma once

unsigned int const DISCOVERY_ID = 3;

namespace discovery {
// Empties the table and rescans at once, starting discovery if it was idle.
unsigned int const CMD_REFRESH = 1;
} // namespace discovery
