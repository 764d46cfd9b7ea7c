/*
 * Backs up the player's progress to a file and restores the newest such file. WriteBackup saves
 * the live state, serialises the store, checks the text by reading it back and puts it in the
 * backup folder. Restore goes through Newest and ReadBackup and then asks the player; Apply
 * changes the store only after a yes. Results are reported through Notice, which falls back to the
 * log when the popup is absent.
 */
#include "shell/ProgressTransfer.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/FileText.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "progress/Global.h"
#include "shell/PopupYesNo.h"

std::function<void()> ProgressTransfer::onRestored;

namespace {

constexpr int kTextHeight = 40;
// The shift gives 4,194,304 bytes, or 4 MiB.
constexpr std::uintmax_t kLargestBackup = 4 << 20;  // far above any real progress

std::string LocalTime(const char* format) {
  std::time_t now = std::chrono::system_clock::to_time_t(Global::now());
  std::tm local{};
  localtime_r(&now, &local);
  // The expanded format must fit in 40 characters with its terminator, since strftime leaves the
  // buffer undefined otherwise; the formats used here need at most 20.
  char text[40];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// "2026-12-24T12:40:00" as "24 Dec 2026, 12:40"; the text itself otherwise.
std::string Readable(const std::string& iso) {
  std::tm t{};
  if (!strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%S", &t)) return iso;
  char text[40];
  std::strftime(text, sizeof text, "%d %b %Y, %H:%M", &t);
  return text;
}

void Notice(const std::string& title, const std::string& text) {
  // The null action is dropped when the button is wired, so OK just closes the notice.
  if (PopupYesNo::instance) PopupYesNo::instance->setPopUpOk(title, text, nullptr, kTextHeight, "OK", false);
  else qe::LogWarning(title + ": " + text);
}

}  // namespace

std::filesystem::path ProgressTransfer::Folder() { return qe::Platform::Get().dataDir / "backups"; }

bool ProgressTransfer::WriteBackup(std::filesystem::path& written, std::string& code, std::string& error) {
  qe::SettingsStore* store = Global::Store();
  // The comma operator sets the message first and then yields false for the return, a form used
  // throughout this file.
  if (!store) return error = "There is no saved progress to back up.", false;
  Global::SaveData();  // what the screens show is what goes in
  store->Save();
  const std::string text =
      ProgressBackup::Write(store->Entries(), qe::Platform::Get().DeviceIdentifier(), LocalTime("%Y-%m-%dT%H:%M:%S"));
  ProgressBackup::Contents check;
  // Reading the text back proves that it can be restored before any file is made, and it also
  // supplies the code shown to the player.
  if (!ProgressBackup::Read(text, check, error)) return false;
  std::error_code ec;
  // An error here is not reported at once; without the folder, opening the file below fails and
  // gives the message.
  std::filesystem::create_directories(Folder(), ec);
  std::filesystem::path file = Folder() / ("progress-" + LocalTime("%Y%m%d-%H%M%S") + ProgressBackup::kExtension);
  // Two backups within one second would share a name, so the second gets -2, the next -3, and no
  // earlier backup is overwritten.
  for (int n = 2; std::filesystem::exists(file, ec); ++n)
    file = Folder() / ("progress-" + LocalTime("%Y%m%d-%H%M%S") + "-" + std::to_string(n) + ProgressBackup::kExtension);
  // Written beside, then renamed: a backup is whole or not there at all.
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    // The flush comes before this test so that buffered write errors, such as a full disk, show up
    // here. The enclosing block then closes the file ahead of the rename.
    if (!out) {
      std::filesystem::remove(part, ec);
      return error = "The backup could not be written to " + Folder().string() + ".", false;
    }
  }
  // Access is narrowed to the owner while the file still has its temporary name, so the final name
  // appears with these rights in place.
  chmod(part.c_str(), S_IRUSR | S_IWUSR);
  std::filesystem::rename(part, file, ec);
  if (ec) return error = "The backup could not be written: " + ec.message() + ".", false;
  written = file;
  code = check.code;
  return true;
}

void ProgressTransfer::BackUp() {
  std::filesystem::path file;
  std::string code, error;
  if (!WriteBackup(file, code, error)) return Notice("Backup Failed", error);
  qe::Platform::Get().SetClipboardText(code);
  Notice("Progress Backed Up", "Backup code " + code + " (copied)\nSaved in the data folder's backups as\n" +
                                   file.filename().string() + "\nKeep it private: it signs you in.");
}

std::filesystem::path ProgressTransfer::Newest() {
  std::filesystem::path best;
  std::filesystem::file_time_type bestTime{};
  std::error_code ec;
  // With the error code form, a folder that does not exist gives an empty loop and so an empty
  // path, which Restore reports as no backup.
  for (const auto& e : std::filesystem::directory_iterator(Folder(), ec)) {
    if (!e.is_regular_file(ec) || e.path().extension() != ProgressBackup::kExtension) continue;
    auto t = e.last_write_time(ec);
    // The first file is taken by the empty test, because the file clock's epoch varies and a
    // default time may be later than real ones. Equal times are settled by the greater path, so
    // the order of the directory does not matter.
    if (best.empty() || t > bestTime || (t == bestTime && e.path() > best)) best = e.path(), bestTime = t;
  }
  return best;
}

bool ProgressTransfer::ReadBackup(const std::filesystem::path& file, ProgressBackup::Contents& out, std::string& error) {
  std::error_code ec;
  // When the size cannot be read, file_size returns the largest possible value, so such a file is
  // refused here too.
  if (std::filesystem::file_size(file, ec) > kLargestBackup) return error = "This is not a Quibbly progress backup.", false;
  std::string why;
  std::optional<std::string> text = qe::ReadFileText(file, &why);
  if (!text) return error = "The backup could not be read.", false;
  return ProgressBackup::Read(*text, out, error);
}

bool ProgressTransfer::Apply(const ProgressBackup::Contents& backup, std::string& error) {
  qe::SettingsStore* store = Global::Store();
  if (!store) return error = "There is no progress store to restore into.", false;
  // This machine's own settings stay; everything else becomes the backup's.
  std::vector<std::string> gone;
  for (const auto& [key, value] : store->Entries())
    if (!ProgressBackup::IsLocalKey(key) && !backup.settings.count(key)) gone.push_back(key);
  // The keys were collected first, so the store is not changed while its entries are being walked.
  for (const auto& key : gone) store->DeleteKey(key);
  for (const auto& [key, value] : backup.settings) {
    // A value is an int, a float or a string, and each keeps its type in the store; the last
    // branch relies on there being no fourth kind.
    if (auto* i = std::get_if<int>(&value)) store->SetInt(key, *i);
    else if (auto* f = std::get_if<float>(&value)) store->SetFloat(key, *f);
    else store->SetString(key, std::get<std::string>(value));
  }
  // Saving comes before the identifier changes, so a failed save leaves this machine's identifier
  // as it was.
  if (!store->Save()) return error = "The restored progress could not be saved; it is kept until the game closes.", false;
  if (!qe::Platform::Get().SetDeviceIdentifier(backup.deviceId))
    qe::LogWarning("restored backup: its device identifier was not usable; this one is kept");
  // The reload precedes the callback, so listeners see the restored progress and not the old
  // values in memory.
  Global::ReloadFromStore();
  if (onRestored) onRestored();
  return true;
}

void ProgressTransfer::Restore() {
  const std::filesystem::path file = Newest();
  if (file.empty())
    return Notice("No Backup Found", "There is no backup in the data folder's backups.\nNothing was changed.");
  ProgressBackup::Contents backup;
  std::string error;
  if (!ReadBackup(file, backup, error))
    return Notice("Backup Refused", file.filename().string() + "\n" + error + "\nNothing was changed.");
  qe::SettingsStore* store = Global::Store();
  if (!store) return Notice("Restore Failed", "There is no progress store to restore into.");
  // Brings the store up to date with the running game, so the listed changes compare the backup
  // with what the player has now.
  Global::SaveData();
  std::string text = "Backup " + backup.code + " of " + Readable(backup.created) + "\n";
  for (const auto& line : ProgressBackup::Changes(store->Entries(), backup.settings)) text += line + "\n";
  text += "Restore it over your progress?";
  // With nobody to ask, the restore is not carried out.
  if (!PopupYesNo::instance) return;
  PopupYesNo::instance->setPopUp(
      "Restore Progress?", text,
      [backup] {
        std::string why;
        const bool done = Apply(backup, why);
        // The question closes after this; the answer opens in the next frame.
        auto answer = [done, why, code = backup.code] {
          if (done) Notice("Progress Restored", "Backup " + code + " is your progress now.");
          else Notice("Restore Failed", why);
        };
        if (qe::Scene* scene = qe::Scene::Current()) scene->Post(answer);
        else answer();
      },
      nullptr, kTextHeight, "Restore", true, false);
}
