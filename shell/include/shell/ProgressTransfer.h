#pragma once
// "Back up progress" and "Restore progress" from the settings panel.
//
// A backup goes to <data folder>/backups/progress-<time>.quibbly-backup (owner
// read and write only: it holds the identifier that signs this installation's
// guest in), and a notice shows its file name and short code. A restore takes
// the newest backup in that folder, checks it whole, shows what it would change
// and asks first; a damaged, foreign or missing backup is refused with the
// reason and changes nothing. A restore replaces every stored setting but this
// machine's own (the window's place, backend writes still queued) and reloads
// the progress at once.
#include <filesystem>
#include <functional>
#include <string>

#include "progress/ProgressBackup.h"

class ProgressTransfer {
 public:
  static std::filesystem::path Folder();

  // The two buttons: each ends in a popup of PopupYesNo.
  static void BackUp();
  static void Restore();

  // The steps under them. WriteBackup saves the progress first, then writes
  // the file; `code` is its short code.
  static bool WriteBackup(std::filesystem::path& written, std::string& code, std::string& error);
  // The newest backup file in Folder(); empty when there is none.
  static std::filesystem::path Newest();
  static bool ReadBackup(const std::filesystem::path& file, ProgressBackup::Contents& out, std::string& error);
  // Replaces the stored progress with the backup's, saves and reloads it.
  static bool Apply(const ProgressBackup::Contents& backup, std::string& error);

  // Run after a restore so that screens show the restored progress.
  static std::function<void()> onRestored;
};
