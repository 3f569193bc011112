// The services that lower subsystems ask of the interface, the drawing layer
// and the keyboard, defined here at the bottom so every library links
// downwards. Each forwards through a hook its owner sets where its globals
// are defined; an unset hook gives what the service promises for the time
// before its owner exists.
#include "foundation/hotkey_ids.h"
#include "gldraw/progress_box.h"
#include "gldraw/shader_loading.h"
#include "ui/redraw.h"
#include "ui/window_requests.h"

void (*markWndDirtyHook)(int id) = nullptr;
constinit _wndrequesthooks wndRequestHooks{};
void (*drawProgressBarHook)(double done, double total, int width, int height,
                            const std::wstring& caption) = nullptr;
constinit _shaderloadhooks shaderLoadHooks{};
bool (*hotkeyHeldHook)(int n) = nullptr;

void markWndDirty(int id) {
  if (markWndDirtyHook) markWndDirtyHook(id);
}

float wndScaledHeight(int id) {
  return wndRequestHooks.scaledHeight ? wndRequestHooks.scaledHeight(id) : 0.0f;
}

void openPopupWnd(int id) {
  if (wndRequestHooks.openPopup) wndRequestHooks.openPopup(id);
}

bool wndShown(int id) { return wndRequestHooks.shown && wndRequestHooks.shown(id); }

void drawProgressBar(double done, double total, int width, int height,
                     const std::wstring& caption) {
  if (drawProgressBarHook) drawProgressBarHook(done, total, width, height, caption);
}

bool loadShader(uint32_t& programName, const std::wstring& stem, bool ownVertexStage,
                const std::wstring& folder) {
  if (shaderLoadHooks.pair) return shaderLoadHooks.pair(programName, stem, ownVertexStage, folder);
  programName = 0;
  return false;
}

bool loadShader_comp(uint32_t& programName, const std::wstring& stem,
                     const std::wstring& folder) {
  if (shaderLoadHooks.compute) return shaderLoadHooks.compute(programName, stem, folder);
  programName = 0;
  return false;
}

bool hotkeyHeld(int n) { return hotkeyHeldHook && hotkeyHeldHook(n); }
