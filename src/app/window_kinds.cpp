// The members of every window kind, one line per kind: the only place that
// ties a kind of the window table (ui/window_table.cpp) to its routines, so
// the window framework below knows no panel.
//
// Adding a kind: its routines go in a file of its own, in a folder of its own:
//   - the brush panels and the colour, layer, tool and view panels:
//     src/panels/<panel>/ (for instance src/panels/layers/layers_panel.cpp);
//   - the framework's own generic windows (menu bar, drop-down menus, the
//     drop-down list, window options, custom panels): src/ui/panels/<panel>/;
//   - dialogs, the adjustment dialogs included: src/dialogs/<dialog>/.
// The file defines what the kind needs of createObj_<Kind>(_wnd&),
// drawObjects_<Kind>(_wnd&) and getMessage_<Kind>(_wnd&, unsigned), declared
// in a header beside it; ui/window_table.h says when each one runs. Then one
// line below names the kind as the window table spells it. Nothing else
// changes.
#include "app/window_kinds.h"

#include <cmath>

#include "app/brush_tool.h"
#include "app/documents.h"
#include "app/frame_rendering.h"
#include "app/menu_bar.h"
#include "app/workspace_files.h"
#include "app/abr_import.h"
#include "app/resource_imports.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/commands.h"
#include "deform/liquify.h"
#include "deform/warp_tool.h"
#include "dialogs/about/about_box.h"
#include "dialogs/adjustments/adjustment_dialogs.h"
#include "dialogs/selection_filters/selection_filter_dialogs.h"
#include "dialogs/keyboard/shortcuts_dialog.h"
#include "dialogs/language/language_window.h"
#include "dialogs/preferences/preferences_dialog.h"
#include "dialogs/statistics/statistics_window.h"
#include "dialogs/document_properties/document_properties.h"
#include "dialogs/new_document/new_document_dialog.h"
#include "dialogs/size_dialogs/size_dialogs.h"
#include "foundation/foundation_globals.h"
#include "foundation/strings.h"
#include "platform/user_folders.h"
#include "foundation/tool_ids.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/undo_commands.h"
#include "selection/lasso_tool.h"
#include "selection/selection_ops.h"
#include "selection/transform_gizmo.h"
#include "selection/transform_internal.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "panels/gradients/gradient_panel.h"
#include "panels/gradients/gradient_presets.h"
#include "panels/layers/layer_panel_state.h"
#include "selection/fills.h"
#include "brush/brush_list_helpers.h"
#include "library/brush_list_state.h"
#include "library/brush_categories.h"
#include "library/brush_library.h"
#include "library/brush_packages.h"
#include "panels/anim_options/anim_options.h"
#include "panels/blend_chooser/blend_chooser.h"
#include "panels/brush_dynamics/dynamics_popup.h"
#include "panels/brush_settings/brush_settings_panel.h"
#include "panels/brushes/brush_menu.h"
#include "panels/brushes/brushes_panel.h"
#include "panels/capture/capture_window.h"
#include "panels/brush_icons/icon_windows.h"
#include "panels/textures/textures_panel.h"
#include "panels/brush_presets/brush_presets.h"
#include "panels/tip_forms/tip_forms_panel.h"
#include "library/capture_form.h"
#include "library/gradient_packages.h"
#include "library/library_globals.h"
#include "library/old_brushes.h"
#include "panels/colour_correction/colour_correction_windows.h"
#include "panels/colour_library_panel.h"
#include "panels/curve_popup/curve_popup.h"
#include "panels/curve_window/curve_window.h"
#include "panels/font_list/font_list.h"
#include "panels/hardness/hardness_popup.h"
#include "panels/kaleidoscope/kaleidoscope_panel.h"
#include "panels/layer_menu/layer_menu.h"
#include "panels/layer_picker/layer_picker.h"
#include "panels/layers/layers_panel.h"
#include "panels/mixer/mixing_pad.h"
#include "panels/liquify/liquify_panel.h"
#include "panels/navigator/navigator_panel.h"
#include "panels/reference/reference_panel.h"
#include "panels/ruler_states/ruler_states_menu.h"
#include "panels/stabiliser_options/stabiliser_options.h"
#include "panels/stabiliser_presets/stabiliser_presets_window.h"
#include "panels/script/script_panel.h"
#include "panels/swatches/swatches_panel.h"
#include "panels/texture_blend/texture_blend.h"
#include "platform/platform_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/panels/colour_windows/colour_windows.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/panels/drop_down/drop_down_window.h"
#include "ui/panels/export_options/export_options.h"
#include "ui/panels/message_dialog/message_dialog.h"
#include "ui/panels/options_bar/options_bar.h"
#include "ui/panels/slider_properties/slider_properties.h"
#include "ui/panels/timelapse/timelapse_panel.h"
#include "ui/panels/tool_palette/tool_palette.h"
#include "ui/panels/window_list/window_list.h"
#include "ui/panels/window_options/window_options.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/list_control.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace {

struct _kindmembers {
  const char* kind;
  _wndcreatefn create;
  _wnddrawfn draw;
  _wndmessagefn message;
};

constexpr _kindmembers kKinds[] = {
    {"About", createObj_About, drawObjects_About, getMessage_About},
    {"Combobox", createObj_Combobox, drawObjects_Combobox, getMessage_Combobox},
    {"Yesnocancel", createObj_Yesnocancel, drawObjects_Yesnocancel, getMessage_Yesnocancel},
    {"Polzunprop", createObj_Polzunprop, drawObjects_Polzunprop, getMessage_Polzunprop},
    {"ColorPicker", createObj_ColorPicker, drawObjects_ColorPicker, getMessage_ColorPicker},
    {"FastColorpicker", createObj_FastColorpicker, drawObjects_FastColorpicker, getMessage_FastColorpicker},
    {"Wndenables", createObj_Wndenables, drawObjects_Wndenables, getMessage_Wndenables},
    {"Wndoptions", createObj_Wndoptions, drawObjects_Wndoptions, getMessage_Wndoptions},
    {"Video", createObj_Video, drawObjects_Video, getMessage_Video},
    {"Joinvideos", createObj_Joinvideos, drawObjects_Joinvideos, getMessage_Joinvideos},
    {"Exportopt", createObj_Exportopt, drawObjects_Exportopt, getMessage_Exportopt},
    {"TopMenu", createObj_TopMenu, drawObjects_TopMenu, getMessage_TopMenu},
    {"Menu_File", createObj_Menu_File, drawObjects_Menu_File, getMessage_Menu_File},
    {"Menu_Edit", createObj_Menu_Edit, drawObjects_Menu_Edit, getMessage_Menu_Edit},
    {"Menu_Image", createObj_Menu_Image, drawObjects_Menu_Image, getMessage_Menu_Image},
    {"Menu_Layer", createObj_Menu_Layer, drawObjects_Menu_Layer, getMessage_Menu_Layer},
    {"Menu_Selection", createObj_Menu_Selection, drawObjects_Menu_Selection, getMessage_Menu_Selection},
    {"Menu_View", createObj_Menu_View, drawObjects_Menu_View, getMessage_Menu_View},
    {"Menu_Filters", createObj_Menu_Filters, drawObjects_Menu_Filters, getMessage_Menu_Filters},
    {"Menu_Other", createObj_Menu_Other, drawObjects_Menu_Other, getMessage_Menu_Other},
    {"Recentfiles", createObj_Recentfiles, drawObjects_Recentfiles, getMessage_Recentfiles},
    {"Layers", createObj_Layers, drawObjects_Layers, getMessage_Layers},
    {"BlendModes", createObj_BlendModes, drawObjects_BlendModes, getMessage_BlendModes},
    {"rclickLayer", createObj_rclickLayer, drawObjects_rclickLayer, getMessage_rclickLayer},
    {"SelectLayer", createObj_SelectLayer, drawObjects_SelectLayer, getMessage_SelectLayer},
    {"Animopt", createObj_Animopt, drawObjects_Animopt, getMessage_Animopt},
    {"Brushes", createObj_Brushes, drawObjects_Brushes, getMessage_Brushes},
    {"RclickBrushes", createObj_RclickBrushes, drawObjects_RclickBrushes, getMessage_RclickBrushes},
    {"Captureform", createObj_Captureform, drawObjects_Captureform, getMessage_Captureform},
    {"Brforms", createObj_Brforms, drawObjects_Brforms, getMessage_Brforms},
    {"Brushgroupicons", createObj_Brushgroupicons, drawObjects_Brushgroupicons, getMessage_Brushgroupicons},
    {"Brprev", createObj_Brprev, drawObjects_Brprev, getMessage_Brprev},
    {"Textures", createObj_Textures, drawObjects_Textures, getMessage_Textures},
    {"Brushpresets", createObj_Brushpresets, drawObjects_Brushpresets, getMessage_Brushpresets},
    {"Centersdvig", createObj_Centersdvig, drawObjects_Centersdvig, getMessage_Centersdvig},
    {"Brush", createObj_Brush, drawObjects_Brush, getMessage_Brush},
    {"Liquify", createObj_Liquify, drawObjects_Liquify, getMessage_Liquify},
    {"Menu_Controls", createObj_Menu_Controls, drawObjects_Menu_Controls, getMessage_Menu_Controls},
    {"Menu_Graph", createObj_Menu_Graph, drawObjects_Menu_Graph, getMessage_Menu_Graph},
    {"Graph", createObj_Graph, drawObjects_Graph, getMessage_Graph},
    {"StabPresets", createObj_StabPresets, drawObjects_StabPresets, getMessage_StabPresets},
    {"StabOptions", createObj_StabOptions, drawObjects_StabOptions, getMessage_StabOptions},
    {"Texblend", createObj_Texblend, drawObjects_Texblend, getMessage_Texblend},
    {"Hardness", createObj_Hardness, drawObjects_Hardness, getMessage_Hardness},
    {"Custom1", createObj_Custom1, drawObjects_Custom1, getMessage_Custom1},
    // Drawing scripts.
    {"Script", createObj_Script, drawObjects_Script, getMessage_Script},
    // Colour sources.
    {"Colorlib", createObj_Colorlib, drawObjects_Colorlib, getMessage_Colorlib},
    {"Swatches", createObj_Swatches, drawObjects_Swatches, getMessage_Swatches},
    {"Palette", createObj_Palette, drawObjects_Palette, getMessage_Palette},
    {"Gradient", createObj_Gradient, drawObjects_Gradient, getMessage_Gradient},
    {"GradMainSecond", createObj_GradMainSecond, drawObjects_GradMainSecond, getMessage_GradMainSecond},
    {"Tools", createObj_Tools, drawObjects_Tools, getMessage_Tools},
    {"Up", createObj_Up, drawObjects_Up, getMessage_Up},
    // Dialogs.
    {"Settings", createObj_Settings, drawObjects_Settings, getMessage_Settings},
    {"DefineKeys", createObj_DefineKeys, drawObjects_DefineKeys, getMessage_DefineKeys},
    {"NewVersion", createObj_NewVersion, drawObjects_NewVersion, getMessage_NewVersion},
    {"Tablet", createObj_Tablet, drawObjects_Tablet, getMessage_Tablet},
    {"Statistic", createObj_Statistic, drawObjects_Statistic, getMessage_Statistic},
    {"Language", createObj_Language, drawObjects_Language, getMessage_Language},
    // Adjustments, selection refinements and filters.
    {"Ctrlu", createObj_Ctrlu, drawObjects_Ctrlu, getMessage_Ctrlu},
    {"Ctrlb", createObj_Ctrlb, drawObjects_Ctrlb, getMessage_Ctrlb},
    {"ColorRange", createObj_ColorRange, drawObjects_ColorRange, getMessage_ColorRange},
    {"RefineEdge", createObj_RefineEdge, drawObjects_RefineEdge, getMessage_RefineEdge},
    {"Blur", createObj_Blur, drawObjects_Blur, getMessage_Blur},
    {"ColorToAlpha", createObj_ColorToAlpha, drawObjects_ColorToAlpha, getMessage_ColorToAlpha},
    // Colour correction.
    {"Fraw", createObj_Fraw, drawObjects_Fraw, getMessage_Fraw},
    {"Frawc", createObj_Frawc, drawObjects_Frawc, getMessage_Frawc},
    // New documents.
    {"FileNew", createObj_FileNew, drawObjects_FileNew, getMessage_FileNew},
    {"Imageresize", createObj_Imageresize, drawObjects_Imageresize, getMessage_Imageresize},
    {"Canvasresize", createObj_Canvasresize, drawObjects_Canvasresize, getMessage_Canvasresize},
    {"Docprop", createObj_Docprop, drawObjects_Docprop, getMessage_Docprop},
    // The view.
    {"Navigator", createObj_Navigator, drawObjects_Navigator, getMessage_Navigator},
    {"Ref", reference::createObj_Ref, reference::drawObjects_Ref, reference::getMessage_Ref},
    {"Docs", reference::createObj_Docs, reference::drawObjects_Docs, reference::getMessage_Docs},
    {"Fontslist", createObj_Fontslist, drawObjects_Fontslist, getMessage_Fontslist},
    // The drawing aids.
    {"Kalei", createObj_Kalei, drawObjects_Kalei, getMessage_Kalei},
    {"StatesMenu", createObj_StatesMenu, drawObjects_StatesMenu, getMessage_StatesMenu},
};

// What the lists read of the keyboard, the pointer and the hot-key table.
void connectListInput() {
  listInput.keyHeld = [](int k) { return k >= 0 && k < kKeyCount && keyb.keys[k] != 0; };
  listInput.onlyKeyHeld = [](int k) { return k >= 0 && k < kKeyCount && keyb.onlyThisKeyPressed(k) != 0; };
  listInput.pointerHistory = [](float* ox, float* oy, float* px, float* py) {
    *ox = mouseoldx, *oy = mouseoldy, *px = mousestartx, *py = mousestarty;
  };
  listInput.setMainColour = [](uint8_t r, uint8_t g, uint8_t b) {
    cmd::colorDop(r, g, b);
  };
  listInput.hotkeyGroup = [](int e) { return e >= 0 && e < keyb.count ? keyb.entries[e].group : -1; };
  listInput.hotkeyDescription = [](int e) {
    return e >= 0 && e < keyb.count ? keyb.entries[e].caption : std::wstring();
  };
  listInput.hotkeyKeys = [](int e) {
    return e >= 0 && e < keyb.count ? L" " + _keyboard::getHotkeyWstring(keyb.entries[e].chord) : std::wstring();
  };
  listInput.hotkeySearching = [] { return keyb.searchRequested; };
  listInput.hotkeyMatches = [](int g, std::vector<int32_t>& out) {
    keyb.findHotkey(g);
    out = keyb.searchResults;
  };
}

// What the tool palette's buttons run of the other subsystems: the same
// commands as the tools' hot keys.
void connectToolPalette() {
  using toolpalette::actions;
  actions.setCursor = [](int c) { toolcursor = c; };
  actions.chooseRect = cmd::chooseRectTool;
  actions.chooseLasso = cmd::chooseLassoTool;
  actions.chooseWand = cmd::chooseMagicwandTool;
  actions.chooseText = cmd::textToolChoose;
  actions.chooseCrop = cmd::cropOnToolChoose;
  actions.brushChange = cmd::brushChange;
  actions.toEraser = cmd::changeBrushToEraser;
  actions.gradientFollowsColours = [] {
    cmd::setGradsMiniWithMaincolor(false);
  };
  actions.prepareFillTexture = cmd::completeTexture;
}

// What the tool options bar runs of the other subsystems.
void connectOptionsBar() {
  using optionsbar::actions;
  actions.undo = [] {
    if (liq.active) liq.doCtrlz();
    else cmd::ctrlz();
  };
  actions.redo = [] {
    if (liq.active) liq.doCtrly();
    else cmd::ctrly();
  };
  actions.setCursor = [](int c) { toolcursor = c; };
  actions.cropActive = cmd::cropActive;
  actions.liquifyActive = cmd::liquifyActive;
  actions.cropOk = cmd::makeCrop;
  actions.cropCancel = cmd::cropSwitchOff;
  actions.transformOk = cmd::applyTransform;
  actions.transformCancel = cmd::cancelTransform;
  // OK closes the polygon through its placed vertices, the point following
  // the pointer left out; cancel drops the points and leaves the selection.
  actions.polygonOk = [] {
    if (!doc || cd < 0 || !doc[cd].cut.lassoOpen) return;
    doc[cd].cut.lassoOpen = 0;
    doc[cd].selectLasso(maintool);
  };
  actions.polygonCancel = [] {
    if (doc && cd >= 0) lassoKey(doc[cd], kLassoKeyEscape, 0, 0, maintool);
  };
  actions.startTransform = cmd::startTransform;
  actions.deleteSelected = cmd::deleteAllFromSelection;
  actions.deselect = [] {
    if (doc && cd >= 0) doc[cd].selectDisable();
  };
  actions.transformCommand = [](int button) {
    if (!doc || cd < 0 || !doc[cd].cut.active) return;
    _DOCUMENT& d = doc[cd];
    switch (button) {
      case 14: case 15:
        if (!textInBundle(d)) d.cut.flip(d, button == 15);
        break;
      case 20: d.cut.fitToCanvas(d); break;
      case 16: d.cut.rotate(d, float(M_PI / 2)); break;
      case 17: d.cut.rotate(d, -float(M_PI / 2)); break;
      case optionsbar::kBtnProportions: d.cut.proportionSwitch = !d.cut.proportionSwitch; break;
      case optionsbar::kBtnCorner: d.cut.distortSwitch = !d.cut.distortSwitch; break;
      case optionsbar::kBtnAnchor: d.cut.setPivotSwitch(d, !d.cut.pivotSwitch); break;
      case optionsbar::kBtnWarp: warpOnBtnPress(d); break;
      case optionsbar::kBtnFrameOnly: frameOnlySwitch(d); break;
      default: break;
    }
  };
  actions.warpMirror = [](int choice) {
    if (doc && cd >= 0 && doc[cd].cut.active) warpSetMirror(doc[cd], choice == 1 || choice == 3, choice >= 2);
  };
  actions.warpPreset = [](int mode) {
    if (doc && cd >= 0 && doc[cd].cut.active) warpSwitchToMode(doc[cd], mode);
  };
  actions.align = [](int how) {
    if (doc && cd >= 0) doc[cd].Align(how);
  };
  actions.chooseGradient = [] {
    if (grmini.empty() || !wnd) return;
    setGradsMiniWithMaincolor(true);
    gradientpanel::open(kOpenerGradientTool, gradglob.gradient, int(mousex), int(mousey));
  };
  actions.chooseBlendMode = [](int opener, int current, int x, int y) {
    if (!wnd) return;
    showMenuWnd(kWndBlendModes, x, y);
    layerpanel.blendOpener = opener;
    blendChooserMark(current);
  };
  actions.chooseFillTexture = [] {
    texturespanel::open(2, filltex.texture, int(mousex) - 150, int(mousey));
  };
  actions.completeTexture = cmd::completeTexture;
  actions.fillAll = [] {
    cmd::fillAll(true);
  };
  actions.quickMaskOk = [] {
    cmd::quickMaskConfirm(false);
  };
  // The quick colour picker opened by the text row recolours the text.
  quickTargets.textColour = [] { mttool.onChangeColor(); };
}


// What the preferences dialog asks of the program.
void connectPreferences() {
  preferences::links.resetColours = [] {
    strPath[0] = 0;
    getWorkSpaceFolder(irf ? irf->workspace : 0);
    loadIrfColorsFile(strPath[0] ? std::wstring(strPath) + L"irfcolors.dat" : std::wstring());
  };
  preferences::links.glVersion = [] { return OpenGlversionString; };
}

// What the shortcuts dialog drives of the keyboard.
void connectShortcuts() {
  static_assert(shortcuts::kEntries == kHotkeyCount);
  shortcuts::links.savePreset = [] { keyb.saveKeybPreset(); };
  shortcuts::links.loadPreset = [] { return keyb.loadKeybPreset(); };
  shortcuts::links.presetPath = [] { return _keyboard::presetPath(); };
  shortcuts::links.setSearching = [](bool on) { keyb.searchRequested = on; };
  shortcuts::links.searching = [] { return keyb.searchRequested; };
}

// What the Brushes panel and its menu run of the application.
void connectBrushesPanel() {
  using brushespanel::actions;
  actions.brushChange = cmd::brushChange;
  // The library's own switches (deleting, resetting, the double brush's
  // partner, the eraser) are the artist's brush change too.
  brtool.brushChange = cmd::brushChange;
  actions.centerSheetOnCur = cmd::centerSheetOnCur;
  actions.importAbr = importAbr;
  _brgroups::remakeButtons = brushespanel::remakeCategoryButtons;
  releaseImportedChord = [](const _definekeybase& c) { keyb.sovpadenieb(c, true, false); };
  // Brush buttons of the custom panels follow their brushes by id.
  brushReloadHooks.before = [] { trans.reloadBrushesPush(); };
  brushReloadHooks.after = [] { trans.reloadBrushesPop(); };
  // While a reset of many brushes runs, the interface takes no other input.
  brtool.captureHook = [](bool on) {
    if (!irf) return;
    irf->modalOpen = on ? 1 : 0;
    irf->pointerCaptured = on ? 1 : 0;
  };
  oldBrushHooks.chooseBrush = cmd::brushChange;
  oldBrushHooks.iconsRescanned = [] {
    if (_sheet* s = sheetOf(19, 0)) s->initForBrprevs();
  };
  tipforms::imports.importForm = importNewBrform;
  tipforms::imports.importAbr = importAbr;
  tipforms::imports.deleteForm = deleteCurrentBrform;
  tipforms::imports.deleteFormFolder = deleteBrformFolder;
  texturespanel::importTexture = importNewTexture;
  texturespanel::deleteTexture = deleteCurrentTexture;
  texturespanel::deleteTextureFolder = deleteTexturesFolder;
  iconwindows::actions.importCategoryIcon = importNewGroupIcon;
  iconwindows::actions.importBrushIcon = importNewPrev;
  iconwindows::actions.deleteBrushIcon = deleteCurrentPrev;
  iconwindows::actions.deleteIconFolder = deletePrevsFolder;
}

// The script's hot keys: a selection step of the keyboard, and the
// playback's stop and run.
void connectScript() {
}

// What the reference panel draws and picks with.
void connectReference() {
  using reference::links;
  links.renderCanvas = [](bool grey) {
    canvasGreyFl = grey;
    renderCanvas();
    canvasGreyFl = false;
  };
  links.changeDocMem = changeDocMem;
  links.hotkeyHeld = [](int e) { return keyb.defkeyPressed(e) != 0; };
  links.setMainColour = [](uint8_t r, uint8_t g, uint8_t b) {
    cmd::colorDop(r, g, b);
  };
}

// What the mixing pad draws, paints and undoes with.
void connectMixer() {
  using mixingpad::links;
  links.renderCanvas = [] { renderCanvas(); };
  links.changeDocMem = changeDocMem;
  links.brushDown = toolBrush_onMouseLeftDown;
  links.hotkeyHeld = [](int e) { return keyb.defkeyPressed(e) != 0; };
  links.undo = [](bool redo) {
    if (redo) ctrly();
    else ctrlz();
  };
  links.filterOpen = [] {
    if (liq.active) return true;
    for (int id : {kWndCtrlb, kWndCtrlu, kWndBlur, kWndColorRange, kWndLiquify, kWndFraw})
      if (wnd[id].shown) return true;
    return false;
  };
}

// The adjustment and selection dialogs: their hot keys, and the keys they
// leave to the canvas while one is open.
void connectAdjustmentDialogs() {
}

}  // namespace

bool registerWindowKinds() {
  connectMixer();
  connectAdjustmentDialogs();
  // A gradient package is exported and imported with the layout saved.
  gradientPackageHooks.saveLayout = saveIrf;
  connectReference();
  connectScript();
  connectPreferences();
  connectShortcuts();
  connectBrushesPanel();
  connectOptionsBar();
  connectListInput();
  connectToolPalette();
  sliderDynamicsCheck = cmd::interfaceDisableTool;
  bool all = true;
  for (const _kindmembers& k : kKinds)
    if (setWndKindMembers(k.kind, k.create, k.draw, k.message) == 0) all = false;
  return all;
}

// ---- Commands ----

// The text tool: from its palette button and its hot key.
void cmd::textToolChoose() {
  mttool.onChooseTexttool();
  toolcursor = 34;
}

void cmd::keepShortcutsOpen() { shortcuts::keepOpen(); }

const wchar_t* cmd::shortcutSearchText() { return shortcuts::searchText(); }

// Capturing the selection as a tip form or a texture (Selection menu and
// hot keys).
bool cmd::captureMakeForm(bool texture) { return capturewindow::capture(texture); }

void cmd::captureNewTextureName() { captureform.createNewRandNameForTex(); }

void cmd::scriptSelectionStep(int operation) { recordSelectStep(operation); }

void cmd::scriptPlaybackStop() { scriptpanel::stop(); }

void cmd::scriptPlaybackRun() { scriptpanel::play(); }

bool cmd::mouseInMixer() { return mixingpad::mouseInMixer(); }

void cmd::ctrluStart() { adjustdialogs::openHueSaturation(); }

void cmd::ctrlbStart() { adjustdialogs::openColourBalance(); }

void cmd::refineEdgeStart() { selectiondialogs::openRefineEdge(); }

void cmd::colorRangeStart() { selectiondialogs::openColourRange(); }

int cmd::liveFilterWindow() {
  const int a = adjustdialogs::openWindow();
  return a >= 0 ? a : selectiondialogs::openWindow();
}

bool cmd::curveEditorKey(int window, int key) { return curvepopup::editorKey(window, key); }
