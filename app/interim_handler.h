// Handlers whose work is not built yet write one line naming themselves, so a run shows what it
// reached.
#pragma once

// Writes "interim handler: NAME" to the program log.
void logInterimHandler(const char* name);
