// The program's spine: the staged start-up behind the splash, the event
// loop, the idle turn that steps strokes and paces frames, and the orderly
// shutdown.
#pragma once
#include <cstdint>

// ---- Start-up (startup_stages.cpp) ----
// Runs the start-up stage named by the splash's stage number and advances it;
// after the last stage the splash ends. A stage that fails ends the process
// with a non-zero status.
void myMainInit();
// The current document takes the default canvas preset's name, resolution
// and settings.
void startDocset();
// Joins the program's parts: fills every hook through which a lower floor
// calls up (hook_check.h names any left empty) and registers the window
// kinds. Start-up runs it once the documents, windows and keyboard exist.
void connectProgram();
// Runs one stage's work; an escaping exception is logged, reported and ends
// the process through spineExit(1). False when the work failed.
bool runStartupStage(void (*work)());
// The exit the failed start-up and the shutdown end with; tests replace it.
extern void (*spineExit)(int status);
// With the environment variable CORVENDALE_TIMING set (to anything but
// "0"), one line on standard output: what, the milliseconds it took when
// given (tookMs >= 0), the time since the process started and the resident
// memory. The stages log theirs; the idle turn logs the first frame.
void startupTimingLine(const char* what, double tookMs = -1);
// Under the same variable, one line for each finished brush stroke: the
// frames drawn from the press to the merge and the time it took.
void strokeTimingLine(int frames, double tookMs);

// ---- Event loop (event_loop.cpp) ----
// Never returns: idle turn, then every tablet event, then every window event.
[[noreturn]] void MacCreateLoop();
// A key press of the program's window, by its X key code and the character
// the key types (0 none): an edit field taking text gets the key and the
// character, else the text being edited on a text layer, else the hot keys.
void windowKeyPress(unsigned code, wchar_t ch);
// A key release: the hot keys see it unless an edit field takes text, then
// the windows get the key-up message.
void windowKeyRelease(unsigned code);

// ---- Idle turn (idle_turn.cpp) ----
// One turn: clocks, periodic work, the stroke engines, and a frame when due.
void MyIdle();
// Whether a frame is drawn this turn.
bool frameDue(double frameClock, float refreshRate, int zoomMotion, bool swapThread,
              int swapRequest);

// ---- Resting (idle_turn.cpp) ----
// A program left alone rests: kRestAfterSeconds after the last input, with
// no button or key held, no stroke being drawn, no script playing, no zoom
// motion, no loading and no closing under way and no window waiting to be
// drawn again. At rest the picture only changes by what moves by itself
// (restAnimationRuns): while something does, kRestFrameRate frames a second
// are drawn; while nothing does, no frame is drawn at all and the event
// loop sleeps until input comes or the next turn of the periodic work is
// due, kRestTurnSeconds later, which runs without a frame (the autosave's
// clock among it).
// A fifth of a second covers the frames that carry out a click (some take
// two); on a slow software renderer a second frame that misses it is the
// next rest frame. Changes that go on after the input keep the full pace
// by themselves (a window marked for redrawing, a stroke, a zoom motion).
// A software-rendered frame of the whole window costs tens of milliseconds
// of processor time, and input every few tenths of a second kept the
// program at full pace all the time with a longer wait.
constexpr double kRestAfterSeconds = 0.2;
constexpr double kRestFrameRate = 5.0;
constexpr double kRestTurnSeconds = 0.25;
// The event loop took input from the window or the tablet.
void noteInput();
// Whether the program rests this turn.
bool resting();
// Something on the screen moves by itself: the marching ants of a
// selection, a hover highlight fading, a window's opening animation, a tip
// about to show, the caret of the text being edited, a long press being
// timed, a background save's progress; and the first frames of a run, until
// the start-up recovery has had its frame.
bool restAnimationRuns();
// Whether a frame that the pacing allows is drawn: always while active,
// while resting only once the frame clock has reached a rest frame's time.
bool restFrameDue(bool rest, double frameClock);
// Seconds the event loop may sleep before the next turn (0: none).
double restWaitSeconds();

// ---- Brush-size keys (idle_turn.cpp) ----
// A held size key grows or shrinks the brush by the time it is held, turn by
// turn (the view smoothing preference sets the pace); its press alone steps
// by the growth of a twentieth of a second (15 % by default), whatever the
// frame rate. The turn that follows a press
// does not grow: its time began before the press, and after a rest it holds
// the whole sleep, so a tap would step by however long the program had
// slept.
constexpr double kResizePressSeconds = 0.05;
// The size factor of a resize key held for the seconds given.
float brushResizeStep(double seconds);

// ---- Input before frames (idle_turn.cpp) ----
// While moves of a stroke being painted wait to be read, a due frame waits
// for them, up to kInputFirstSeconds since the last frame: each move is sampled by
// its own turn, and a frame that takes longer than the moves come apart
// would otherwise be drawn between every two of them.
constexpr double kInputFirstSeconds = 0.05;
bool inputFirst(bool movesWait, double frameClock);
// A stroke is being painted whose engine takes each move in a turn of its
// own. Liquify's pushes still read their moves together: how far a push
// carries the paint follows the pointer's travel in a turn.
bool strokeSamplesEachMove();

// ---- Shutdown (shutdown.cpp) ----
// The end of the program once its documents are closed (the window
// manager's close request closes them first, through closealldocs): saves
// the program's state, releases everything and exits with status 0.
void onWndClose();
// Everything the shutdown does before the window closes: waits for the
// background threads, writes the placement, the crash-recovery record and
// the workspace, and releases the program-wide objects in their order.
void shutdownProgram();
