// Form packs: named lists of tip forms in the user's library, one file each
// in the pack folders under "Brush/Packs/". The store `bfp` holds every pack
// and folder; slot 0 is the built-in pack, which has no file. Deleted packs
// and folders keep their slots (not present) until the next load, so
// indices held elsewhere stay valid.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kPackForms = 60;   // forms one pack holds at most
constexpr int32_t kPackVersion = 142;

struct _pack {
  int32_t count = 3;                 // forms in the pack
  int32_t forms[kPackForms] = {};    // indices into `brformf`
  uint8_t present = 1;               // 0 once deleted
  std::wstring path;                 // folder, "/", file name, under "Brush/Packs/"
  std::wstring name = L"set";        // shown in the forms panel
  int32_t spare = 0;
  int32_t folder = 0;                // index into `packFolders`
};

struct _packsgroup {
  std::wstring name;                 // the folder under "Brush/Packs/"
  uint8_t exists = 1;                // 0 once deleted
};

class _brformspacks {
 public:
  int32_t packCount = 0;
  int32_t currentPack = 0;           // the pack selected in the forms panel
  std::vector<_pack> packs;
  std::vector<_packsgroup> packFolders;
  int32_t packFolderCount = 0;

  // Reads a pack file (version, count, name, the forms' resource ids) into
  // slot; ids no form has become form 0. A file that cannot be read, or
  // whose count does not fit what it holds, is reported ("Can not load
  // pack.dat") and the slot keeps what it had. Forms beyond 60 are dropped.
  bool load(const std::wstring& path, int slot);
  // Writes every present pack but slot 0, each through a temporary file; a
  // pack that cannot be written is reported and the others still are.
  void save();
  // Adds a pack of three copies of the first present form to the pack
  // folder selected in the forms panel; written by the next save.
  void newPreset();
  // Creates the pack folder name under "Brush/Packs/" with one new pack in
  // it. Names that are empty, "." or "..", or hold a path separator are
  // refused, as is a folder that cannot be created; false then, and the
  // store is unchanged.
  bool createFolderForPacks(const std::wstring& name);
  // Deletes the selected pack's file and marks it not present.
  void deleteCurrentPreset();
  // Deletes the selected pack folder with its files; its packs and the
  // folder are marked not present.
  void deletePacksFolder();
};

// Whether name may be created or deleted as one folder under "Brush/Packs/".
bool isValidPackFolderName(const std::wstring& name);
