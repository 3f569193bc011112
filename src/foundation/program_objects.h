// The set-up of the program-wide objects, in the program's fixed order.
#pragma once

// Gives the program-wide objects the initial values their classes do not
// give themselves, one object after the other in the order the program
// relies on. Called once, first thing in main, before any object is used.
void createProgramObjects();
