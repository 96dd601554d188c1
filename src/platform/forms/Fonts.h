#pragma once

// The stored forms name the classic desktop fonts (Tahoma, MS Sans Serif). Where
// they are not installed, they are drawn with the closest free fonts by width, so
// captions fit their buttons as designed.
void substituteClassicFonts();
