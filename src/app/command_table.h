// The command table: one row per hot-key entry, in entry order, with the
// entry's name and the command it runs. The hot-key dispatcher, the menus,
// the custom panels' replay and the script player all run a command through
// its row (`_keyboard::runCommand`), so each command has one body whoever
// asks for it.
#pragma once

// What a row's command is told of the call: the entry, and whether it is a
// press (or the release of a chord that is still held) and a key repeat.
struct _commandcall {
  int id = 0;
  bool keyDown = true;
  bool repeat = false;
};

enum class _commandkind : unsigned char {
  runs,   // the row runs its command
  held,   // no command: other code reads whether the entry's keys are held
  blank,  // an unused entry: never listed, no keys
};

struct _commandrow {
  int id;
  const wchar_t* name;
  void (*run)(const _commandcall& call);
  _commandkind kind = _commandkind::runs;
};

// The row of entry id; nullptr outside the table.
const _commandrow* commandRow(int id);
