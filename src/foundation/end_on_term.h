#pragma once

// SIGTERM ends the process at once, for programs that have no session to
// close (tests, benchmarks). The embedded database engine takes SIGTERM over
// at its first attachment for a shutdown of its own and lets the process run
// on with its connections cut; it calls the handler it found, so this is
// called before the first attachment.
void EndProcessOnTerm();
