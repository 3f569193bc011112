// Program-wide objects of the brush and resource library.
#pragma once

class _brushtool;
class _brprev;
class _converoldbrushestonew;

extern _brushtool brtool;             // the brush list's state
extern _brprev brprev;                // the brush-icon library
extern _converoldbrushestonew cobton; // converter of old brush files
