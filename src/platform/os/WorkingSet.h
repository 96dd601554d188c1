#pragma once

namespace platform {

// Hands free heap memory of this process back to the system (malloc_trim), as a
// desktop trims the working set of a program whose windows are all hidden. Called
// after an optimisation and when the main window hides.
void releaseFreeHeap();

} // namespace platform
