// The numbers of the messages the interface passes to windows and widgets
// (`_INTERFACE::sendMessage`, `_wnd::getMessage` and every widget's
// `getMessage`). This header includes nothing, so any subsystem may name
// a message.
#pragma once

enum : unsigned {
  kMsgKeyDown = 256,        // a key went down; the code is in the interface's `keyCode`
  kMsgKeyUp = 257,          // a key went up
  kMsgChar = 258,           // a character was typed; it is in the interface's `typedChar`
  kMsgMove = 512,           // the pointer moved
  kMsgLeftDown = 513,       // left button or pen down
  kMsgLeftUp = 514,         // left button or pen up
  kMsgDoubleClick = 515,    // left double click
  kMsgRightDown = 516,      // right button down
  kMsgRightUp = 517,        // right button up
  kMsgWheelUp = 523,        // wheel turned away from the user
  kMsgWheelDown = 524,      // wheel turned towards the user
  kMsgComboChosen = 7891,   // a drop-down list item was chosen (item -1 when cancelled)
  kMsgComboNamed = 7892,    // a name was typed into a drop-down list
  kMsgLongPress = 7899,     // the long-press detector fired
  kMsgCancel = 32768,       // cancel (Escape, or a press outside a modal window)
  kMsgConfirm = 765218,     // confirm (Enter)
};
