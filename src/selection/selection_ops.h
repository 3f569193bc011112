// Mask helpers shared by the selection tools and the fills; they work on
// plain W x H byte buffers, so they are tested without a document.
#pragma once
#include <cstddef>
#include <cstdint>

// How a new mask meets the old one.
enum : int { kCombineReplace = 0, kCombineAdd = 1, kCombineSubtract = 2, kCombineIntersect = 3 };

// One byte of the combination of a new mask byte with the old one.
uint8_t combineMasks(int how, uint8_t fresh, uint8_t old);
// fresh[i] = combineMasks(how, fresh[i], old[i]); nothing without an old mask.
void combineWithOld(uint8_t* fresh, const uint8_t* old, size_t n, int how);
// Shift adds, Alt subtracts, both intersect.
int combineOfModifiers(bool shift, bool alt);
// The combination a tool variant (main tool id) stands for.
int combineOfTool(int tool);

// Smooths the stair-step edges of a mask of 0 and 255, in place.
void antiAliasingFilter2(uint8_t* mask, int width, int height);

// Records a selection action of the drawing script (record type 9).
void recordSelectStep(int operation);
