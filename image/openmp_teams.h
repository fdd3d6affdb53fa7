#pragma once
// libimagequant spreads its loops over OpenMP teams, and the OpenMP runtime ends the
// process when a thread of a team cannot start (under a limit on processes or on
// address space). Before such work, the teams are held to the threads that can
// start now.

namespace molvex::image {

// Where the process runs under a limit on processes or address space, starts (and
// lets go) as many threads as the next OpenMP team would want and holds the teams
// begun from this thread to those that started. Without a limit, or without an
// OpenMP runtime in the process, does nothing. Never throws.
void HoldOpenMpTeamsToStartableThreads();

}  // namespace molvex::image
