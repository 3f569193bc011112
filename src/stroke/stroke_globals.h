// Program-wide objects of the stroke and dab engine.
#pragma once
#include <atomic>
#include <cstdint>

// The blend mode (0..26) that blend() and blendf() apply. Callers set it
// before a call or a batch; code that hands blending to the worker pool
// stores it before the hand-over (the atomic store is a full fence), and
// workers that set it themselves store the same value.
extern std::atomic<int32_t> blendmode;

// The GPU painting engine (members in stroke/mshaders.h).
class _mshaders;
extern _mshaders shad;

// The global stabiliser (stroke/stabiliser_settings.h).
class _stabglob;
extern _stabglob stabglob;

// The two stroke engines `mazok` and the double-brush links `mysync` are
// declared with their classes, in stroke/mazok.h.

// The stabiliser presets (stroke/stabiliser_settings.h).
class _stabpresets;
extern _stabpresets stabpresets;

// Set at pen-down when the stroke mixes its colour with the layer: the
// stroke buffer then holds finished layer pixels.
extern uint8_t dilurfl;

// The shared framebuffer object of every render-to-texture; 0 until the
// first one makes it.
extern uint32_t g_frameBuffer;

// The clone source of cloning brushes (stroke/clone_source.h).
class _clone;
extern _clone myclone;
