// The program's notes: it counts nothing.
#include "compute/work_notes.h"

void NoteCountTakenFromPool() {}

void NoteOrbitStarted() {}
