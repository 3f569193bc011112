// The start-up check of the hooks: the lower floors call up into the
// program only through these, and each is filled in one place when the
// program connects its parts. An empty one is a command that would do
// nothing, so the check names the first it finds.
#include "app/hook_check.h"

#include "aids/aids_settings.h"
#include "colourcorrection/fraw.h"
#include "deform/liquify.h"
#include "dialogs/keyboard/shortcuts_dialog.h"
#include "dialogs/preferences/preferences_dialog.h"
#include "document/canvas_view.h"
#include "document/composite_hold.h"
#include "files/autosave.h"
#include "files/fast_export.h"
#include "files/files_globals.h"
#include "files/recent_files.h"
#include "files/timelapse.h"
#include "foundation/exit_hooks.h"
#include "foundation/foundation_globals.h"
#include "foundation/hotkey_ids.h"
#include "foundation/lab_tables.h"
#include "foundation/localisation.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "gldraw/progress_box.h"
#include "gldraw/shader_loading.h"
#include "library/background_loader.h"
#include "library/brush_categories.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/brush_packages.h"
#include "library/gradient_library.h"
#include "library/gradient_packages.h"
#include "library/library_globals.h"
#include "library/old_brushes.h"
#include "panels/brush_icons/icon_windows.h"
#include "panels/brushes/brushes_panel.h"
#include "panels/mixer/mixing_pad.h"
#include "panels/reference/reference_panel.h"
#include "panels/textures/textures_panel.h"
#include "panels/tip_forms/tip_forms_panel.h"
#include "platform/drawn_cursor.h"
#include "platform/file_choosers.h"
#include "platform/tablet.h"
#include "script/script_hooks.h"
#include "selection/clipboard.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_life.h"
#include "ui/colour_state.h"
#include "ui/panels/options_bar/options_bar.h"
#include "ui/panels/tool_palette/tool_palette.h"
#include "ui/recent_brush_strip.h"
#include "ui/redraw.h"
#include "ui/tooltips.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/slider.h"
#include "ui/window_requests.h"

// Not checked: the hooks a caller sets for one use (the message dialog's
// answer, the quick picker's targets, the rows of a settings list), which
// are empty between uses, and the swap thread's buffer swap, there only
// while the preference runs the swap on its own thread.
const char* firstEmptyHook() {
// Each use expands to a bare `if` with a `return`, so the first hook that tests empty leaves the
// whole function at once. `#h` turns the argument into text just as it is spelled on the line, and
// that literal is the returned name: it lives as long as the program, so the caller may keep the
// pointer and must not free it. The definition ends without a semicolon because the line that uses
// it supplies one.
#define CV_HOOK(h) \
  if (!(h)) return #h
  // aids/aids_settings.h
  CV_HOOK(aidsopt.disableTool);
  // The order of the lines decides which name comes back. With `disableTool` filled but both
  // `showCursor` and `windowActive` empty, the result is "aidsopt.showCursor", and `windowActive`
  // is not mentioned until `showCursor` has been filled and the check runs again.
  CV_HOOK(aidsopt.showCursor);
  CV_HOOK(aidsopt.windowActive);
  CV_HOOK(aidsopt.selectorHeld);
  // colourcorrection/fraw.h
  CV_HOOK(frawHooks.prepare);
  CV_HOOK(frawHooks.opened);
  // Members are tested one by one, so a filled `opened` says nothing about `closed`. A hook added
  // to one of these structures stays outside the check until it gets a line of its own here.
  CV_HOOK(frawHooks.closed);
  CV_HOOK(frawHooks.upload);
  CV_HOOK(frawHooks.applied);
  // deform/liquify.h
  CV_HOOK(liqui.hidePanels);
  CV_HOOK(liqui.restorePanels);
  CV_HOOK(liqui.changeDoc);
  CV_HOOK(liqui.showPanel);
  CV_HOOK(liqui.hidePanel);
  CV_HOOK(liqui.brushTool);
  CV_HOOK(liqui.brushChange);
  CV_HOOK(liqui.message);
  CV_HOOK(liqui.topBand);
  CV_HOOK(liqui.textDeny);
  CV_HOOK(liqui.scriptDeny);
  // The object here is `liq`, while the lines above test `liqui`. They are separate variables, and
  // the returned text keeps that difference, so copy the spelling exactly when adding a line to
  // this group.
  CV_HOOK(liq.altHeld);
  // dialogs/keyboard/shortcuts_dialog.h
  CV_HOOK(shortcuts::links.savePreset);
  CV_HOOK(shortcuts::links.loadPreset);
  CV_HOOK(shortcuts::links.presetPath);
  CV_HOOK(shortcuts::links.setSearching);
  // The namespace is part of the returned text. Several panels and dialogs name their structure
  // `links` or `actions`, so a name without its qualifier would not tell which owner was left
  // unconnected.
  CV_HOOK(shortcuts::links.searching);
  // dialogs/preferences/preferences_dialog.h
  CV_HOOK(preferences::links.resetColours);
  CV_HOOK(preferences::links.glVersion);
  // document/canvas_view.h
  CV_HOOK(canvasslots.frame);
  CV_HOOK(canvasslots.colourPicked);
  CV_HOOK(canvasslots.clonePick);
  CV_HOOK(canvasslots.strokePath);
  // document/composite_hold.h
  CV_HOOK(compositeHeld);
  // files/timelapse.h
  CV_HOOK(globvideo.captureHook);
  CV_HOOK(globvideo.showJoinProgress);
  // A hook is named here without call parentheses, so it is tested and not run. The check can
  // therefore look at hooks that report, save or draw without setting off what they do.
  CV_HOOK(globvideo.joinFinished);
  // foundation/exit_hooks.h
  CV_HOOK(emergencyLeaveModes);
  // foundation/hotkey_ids.h
  CV_HOOK(hotkeyHeldHook);
  // foundation/lab_tables.h
  CV_HOOK(mlab.afterModeChange);
  // foundation/localisation.h
  CV_HOOK(languageSwitchHook);
  // foundation/trycatch.h
  CV_HOOK(mtryslots.repairDrawWnds);
  CV_HOOK(mtryslots.repairLayerToData);
  CV_HOOK(mtryslots.repairStartDraw);
  CV_HOOK(mtryslots.waitForSaving);
  CV_HOOK(mtryslots.saveModifiedDocuments);
  CV_HOOK(mtryslots.saveAsFile);
  CV_HOOK(mtryslots.saveWorkSpace);
  // Testing this one does not end the process: the line asks just whether something has been
  // assigned to it. An empty entry in this group would otherwise show itself no sooner than the
  // moment the error handling needs it.
  CV_HOOK(mtryslots.exitProcess);
  // gldraw/progress_box.h
  CV_HOOK(drawProgressBarHook);
  // gldraw/shader_loading.h
  CV_HOOK(shaderLoadHooks.pair);
  CV_HOOK(shaderLoadHooks.compute);
  // library/brush_list_state.h
  CV_HOOK(brtool.brushChange);
  // library/brush_library.h
  CV_HOOK(brushReloadHooks.before);
  CV_HOOK(brushReloadHooks.after);
  // library/brush_packages.h
  CV_HOOK(releaseImportedChord);
  // library/gradient_packages.h
  CV_HOOK(gradientPackageHooks.saveLayout);
  CV_HOOK(gradientPackageHooks.savePresets);
  // library/gradient_library.h
  CV_HOOK(gradientListsReloaded);
  // library/old_brushes.h
  CV_HOOK(oldBrushHooks.chooseBrush);
  CV_HOOK(oldBrushHooks.iconsRescanned);
  // panels/brush_icons/icon_windows.h
  CV_HOOK(iconwindows::actions.importCategoryIcon);
  CV_HOOK(iconwindows::actions.importBrushIcon);
  CV_HOOK(iconwindows::actions.deleteBrushIcon);
  CV_HOOK(iconwindows::actions.deleteIconFolder);
  // panels/brushes/brushes_panel.h
  CV_HOOK(brushespanel::actions.brushChange);
  // Filling a hook in one structure does nothing for its namesakes. `brushChange` is tested for
  // `brtool`, `brushespanel::actions`, `scripthooks` and `toolpalette::actions`, because they are
  // four variables and each has to be assigned.
  CV_HOOK(brushespanel::actions.centerSheetOnCur);
  CV_HOOK(brushespanel::actions.importAbr);
  // panels/mixer/mixing_pad.h
  CV_HOOK(mixingpad::links.renderCanvas);
  CV_HOOK(mixingpad::links.changeDocMem);
  CV_HOOK(mixingpad::links.brushDown);
  CV_HOOK(mixingpad::links.hotkeyHeld);
  CV_HOOK(mixingpad::links.undo);
  CV_HOOK(mixingpad::links.filterOpen);
  // panels/reference/reference_panel.h
  CV_HOOK(reference::links.renderCanvas);
  // `mixingpad::links` has a `changeDocMem` too. An empty one here comes back as
  // "reference::links.changeDocMem", which leads straight to the assignment that is absent.
  CV_HOOK(reference::links.changeDocMem);
  CV_HOOK(reference::links.hotkeyHeld);
  CV_HOOK(reference::links.setMainColour);
  // panels/textures/textures_panel.h
  CV_HOOK(texturespanel::importTexture);
  // These hooks are reached by their namespace alone, without a structure around them. The macro
  // takes them the same way, since it needs nothing more than an expression that can be tested as
  // true or false.
  CV_HOOK(texturespanel::deleteTexture);
  CV_HOOK(texturespanel::deleteTextureFolder);
  // panels/tip_forms/tip_forms_panel.h
  CV_HOOK(tipforms::imports.importForm);
  CV_HOOK(tipforms::imports.importAbr);
  CV_HOOK(tipforms::imports.deleteForm);
  CV_HOOK(tipforms::imports.deleteFormFolder);
  // platform/drawn_cursor.h
  CV_HOOK(cursorHostHook);
  // platform/file_choosers.h
  CV_HOOK(currentDocumentNameHook);
  // platform/tablet.h
  CV_HOOK(pressFromInterfaceHook);
  CV_HOOK(pressFromDocumentHook);
  // script/script_hooks.h
  CV_HOOK(scripthooks.brushChange);
  CV_HOOK(scripthooks.colorDop);
  CV_HOOK(scripthooks.newDoc);
  CV_HOOK(scripthooks.dabToggle);
  CV_HOOK(scripthooks.setDabToggle);
  CV_HOOK(scripthooks.showCorrectionCurves);
  CV_HOOK(scripthooks.afterPlayback);
  CV_HOOK(scripthooks.autosave);
  // selection/clipboard.h
  CV_HOOK(pasteViewHook);
  // stroke/stroke_life.h
  CV_HOOK(strokehooks.colourBeforeStroke);
  CV_HOOK(strokehooks.holdTabletView);
  // Half a pair is reported as well: with `holdTabletView` filled and this one empty, the line
  // above passes and this test returns its name. A view that could be held but not released again
  // would thus be found at start-up.
  CV_HOOK(strokehooks.releaseTabletView);
  CV_HOOK(strokehooks.countStroke);
  CV_HOOK(strokehooks.timelapseFrame);
  CV_HOOK(strokehooks.showCanvas);
  // ui/colour_state.h
  CV_HOOK(textColourFollows);
  // ui/panels/options_bar/options_bar.h
  CV_HOOK(optionsbar::actions.undo);
  // Undo and redo are tested apart, and `mixingpad::links.undo` is another variable again, so
  // connecting the mixing pad does not satisfy the options bar.
  CV_HOOK(optionsbar::actions.redo);
  CV_HOOK(optionsbar::actions.setCursor);
  CV_HOOK(optionsbar::actions.cropActive);
  CV_HOOK(optionsbar::actions.liquifyActive);
  CV_HOOK(optionsbar::actions.cropOk);
  CV_HOOK(optionsbar::actions.cropCancel);
  CV_HOOK(optionsbar::actions.transformOk);
  CV_HOOK(optionsbar::actions.transformCancel);
  CV_HOOK(optionsbar::actions.polygonOk);
  CV_HOOK(optionsbar::actions.polygonCancel);
  CV_HOOK(optionsbar::actions.startTransform);
  CV_HOOK(optionsbar::actions.deleteSelected);
  CV_HOOK(optionsbar::actions.deselect);
  CV_HOOK(optionsbar::actions.quickMaskOk);
  CV_HOOK(optionsbar::actions.align);
  CV_HOOK(optionsbar::actions.chooseGradient);
  CV_HOOK(optionsbar::actions.chooseBlendMode);
  CV_HOOK(optionsbar::actions.chooseFillTexture);
  CV_HOOK(optionsbar::actions.completeTexture);
  CV_HOOK(optionsbar::actions.fillAll);
  CV_HOOK(optionsbar::actions.transformCommand);
  CV_HOOK(optionsbar::actions.warpMirror);
  CV_HOOK(optionsbar::actions.warpPreset);
  // ui/panels/tool_palette/tool_palette.h
  CV_HOOK(toolpalette::actions.setCursor);
  CV_HOOK(toolpalette::actions.chooseRect);
  CV_HOOK(toolpalette::actions.chooseLasso);
  CV_HOOK(toolpalette::actions.chooseWand);
  CV_HOOK(toolpalette::actions.chooseText);
  CV_HOOK(toolpalette::actions.chooseCrop);
  CV_HOOK(toolpalette::actions.brushChange);
  CV_HOOK(toolpalette::actions.toEraser);
  CV_HOOK(toolpalette::actions.gradientFollowsColours);
  CV_HOOK(toolpalette::actions.prepareFillTexture);
  // ui/recent_brush_strip.h
  CV_HOOK(recentStrip.chooseBrush);
  CV_HOOK(recentStrip.centerList);
  // ui/redraw.h
  CV_HOOK(markWndDirtyHook);
  // ui/tooltips.h
  CV_HOOK(tipKeyboard.commandKeys);
  // The order of the groups carries no dependency, since no test uses the result of an earlier
  // one. Moving a group changes just which name is reported first when several hooks are empty.
  CV_HOOK(tipKeyboard.sliderKeys);
  CV_HOOK(tipKeyboard.setToolCursor);
  // ui/widgets/slider.h
  CV_HOOK(sliderDynamicsCheck);
  // ui/widgets/list_control.h
  CV_HOOK(listInput.keyHeld);
  CV_HOOK(listInput.onlyKeyHeld);
  CV_HOOK(listInput.pointerHistory);
  CV_HOOK(listInput.setMainColour);
  CV_HOOK(listInput.hotkeyGroup);
  CV_HOOK(listInput.hotkeyDescription);
  CV_HOOK(listInput.hotkeyKeys);
  CV_HOOK(listInput.hotkeySearching);
  CV_HOOK(listInput.hotkeyMatches);
  // ui/window_requests.h
  CV_HOOK(wndRequestHooks.scaledHeight);
  CV_HOOK(wndRequestHooks.openPopup);
  CV_HOOK(wndRequestHooks.shown);
  // files/autosave.h
  CV_HOOK(autosave.hooks.saveWorkspace);
  // From here on the hooks sit one level deeper, in a `hooks` member of the object that uses them.
  // The object itself must already exist when the check runs, but no work of its own needs to have
  // started.
  CV_HOOK(autosave.hooks.scriptRecording);
  CV_HOOK(autosave.hooks.saveScript);
  CV_HOOK(autosave.hooks.loadScript);
  CV_HOOK(autosave.hooks.restored);
  // files/fast_export.h
  CV_HOOK(fastexport.hooks.savePicture);
  CV_HOOK(fastexport.hooks.showOptionsForExport);
  CV_HOOK(fastexport.hooks.optionsState);
  CV_HOOK(fastexport.hooks.closeOptions);
  CV_HOOK(fastexport.hooks.fieldText);
  CV_HOOK(fastexport.hooks.settingsChanged);
  CV_HOOK(fastexport.hooks.restoreDocumentMemory);
  // library/background_loader.h
  CV_HOOK(bgloader.hooks.count);
  CV_HOOK(bgloader.hooks.decoded);
  CV_HOOK(bgloader.hooks.prepared);
  CV_HOOK(bgloader.hooks.uploaded);
  CV_HOOK(bgloader.hooks.entryOnly);
  CV_HOOK(bgloader.hooks.markLoaded);
  CV_HOOK(bgloader.hooks.decode);
  CV_HOOK(bgloader.hooks.upload);
  CV_HOOK(bgloader.hooks.needs);
  CV_HOOK(bgloader.hooks.currentBrush);
  CV_HOOK(bgloader.hooks.firstFrame);
  // library/brush_categories.h, files/recent_files.h, stroke/mshaders.h
  CV_HOOK(_brgroups::remakeButtons);
  // This group gathers hooks from three headers, so the heading does not tell which header a line
  // belongs to; the qualifier in front of the name does.
  CV_HOOK(_recfile::releaseTexture);
  CV_HOOK(shad.adjustmentActive);
  CV_HOOK(shad.supportChanged);
  CV_HOOK(shad.canvasColours);
#undef CV_HOOK
  // Control gets here only when no test above has returned, so the result serves both as a yes or
  // no and as the name to show. A new test must stand before this line and before the `#undef`,
  // after which the macro no longer exists.
  return nullptr;
}
