// The one list of the window kinds' members (app/window_kinds.cpp).
#pragma once

// Fills every kind's create, draw and message members into its rows of the
// window table. The start-up calls it before `_INTERFACE::init`, the tests'
// fixtures before they make windows. Answers false when a listed kind has
// no row in the table.
bool registerWindowKinds();
