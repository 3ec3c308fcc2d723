// What the tests count of the pool's work. The program's notes are empty (work_notes.cpp, linked
// with compute/process_pool.cpp); the tests' pool counts them (tests/compute_support).
#pragma once

// A count the render pass took from the pool rather than computing it (user-interface thread).
void NoteCountTakenFromPool();
// An orbit started by any thread: one per pixel computed, as no count is computed twice.
void NoteOrbitStarted();
