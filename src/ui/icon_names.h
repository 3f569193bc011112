// Names of the interface icons under "/Icons/" by icon number; empty slots
// hold no texture.
#pragma once

// Maps each icon number to a file name without folder or extension; the position in the list is
// the number. loadIcons() walks the table, skips the names that are empty and loads the others
// into the texture slot of the same number, so inserting or removing an entry in the middle shifts
// all later icons. An unused number needs an empty string, because the loader reads the first
// character without testing for null, and entries left off the end would be null pointers. A name
// may appear twice: "wheel" stands at 14 and 27, and each gets its own texture.
inline constexpr const char* kIconNames[212] = {
    "wnd_close", "control_none", "control_graph", "", "trash", "smooth",
    "bezier", "bezier-corner", "corner", "sheet_up", "sheet_down", "",
    "folder", "folder_open", "wheel", "minimize", "maximize", "ctrl_pressure",
    "ctrl_tilt", "ctrl_rotation", "ctrl_direction", "ctrl_stroke_speed", "ctrl_random", "ctrl_fade",
    "ctrl_after_correction", "cheack_on", "cheack", "wheel", "ctrl_strdirection", "reversew",
    "opacity", "mask", "newlayer", "combo", "customform", "circle",
    "bristle", "brush_p1", "", "", "arrow_right", "eraser",
    "ctrl_guides_link", "merge_layers", "duplicate_layer", "preserve_opacity", "tool_movelayer", "colorpicker",
    "brush", "fill", "selection", "wizard", "layers", "navigator",
    "brushes", "brushoptions", "tools", "up", "wndfill", "eye",
    "cheack_simple", "tiles", "lasso", "gradient", "zoom", "hand",
    "picker", "keyboard", "brush_p4", "brush_p5", "brush_p6", "",
    "", "", "", "", "", "undo",
    "redo", "reverse_colors", "mixer", "clipping1", "clipping2", "custom1",
    "custom2", "custom3", "chain", "swatches", "ref", "lock",
    "reset100", "resetrotation", "mirror", "lassop", "crop", "select_circle",
    "colorpicker_tri", "colorpicker_lim", "reverseh", "sync", "ctrld", "tab",
    "layerup", "layerdown", "corneralt", "ruler", "pause", "play",
    "stepback", "stepfwd", "stop", "rewind", "save", "script",
    "clone", "gradient_r", "gradient_c", "gradient_s", "finger", "spiral",
    "burl", "burlm", "f_lens", "f_rgb", "gpu", "shadow",
    "shadow_mid", "clearlayer", "clearselection", "navigator_vert", "transfer_down", "antialias",
    "disable", "align_left", "align_midx", "align_right", "align_top", "align_midy",
    "align_bot", "magnet", "kalei", "kalei_six", "duplicator", "texttool",
    "textsize", "textalign_left", "textalign_mid", "textalign_right", "deny", "import",
    "export", "rename", "invert", "invert_selection", "apply_mask", "selectall",
    "hide_selection", "autohide_selection", "capture_form", "color_range", "refine_edge", "newdoc",
    "saveas", "placeimage", "recent", "language", "tabletsettings", "copy",
    "copymerged", "paste", "cut", "seamless", "hue", "image_resize",
    "canvas_resize", "blur", "sharpen", "lumatoalpha", "help", "about",
    "update", "color_lib", "back", "warp", "warp_sphere", "warp_fisheye",
    "warp_flag", "warp_arch", "warp_arc", "warp_bulge", "warp_custom", "anchorpoint",
    "ctrl_startingdirection", "capture_texture", "statistic", "blackwhite", "pickarea", "imagerotate",
    "video", "animopt", "select_plus", "select_minus", "select_mult", "reselect",
    "brfold", "brfold_l", "brfold_closed", "brfold_empty", "separator", "cat_separator",
    "loading", "filter",
};

// A picture of "/Icons/" outside the table: the free transform's pivot
// marker, loaded by the frame's overlay.
inline constexpr const char* kPivotIconName = "pivot";
