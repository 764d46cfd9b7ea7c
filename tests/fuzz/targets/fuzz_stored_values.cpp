// The stored-value loader: a settings database holding any rows (any kind, any
// SQLite type, any bytes) loads without a crash, keeps only values of their kind,
// and the progress store's clamping and moment reading hold their ranges.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "progress/MomentCodec.h"
#include "progress/StoredRanges.h"

namespace {

// The process id in the name keeps fuzzers that run side by side from sharing a database.
std::filesystem::path folder;

// Random bytes would hardly ever spell a key that StoredRanges::Of has a range for, so some rows
// take one of these.
const char* kKeys[] = {"Coins", "Level", "LevelS14", "stageNumber", "StageStar3", "StageCount0", "launch",
                       "TotalSpinsLeft", "dateTime", "spinTime", "ans0", "sounds"};

void WriteRows(const std::filesystem::path& file, FuzzedDataProvider& in) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // The value column has no declared type, so SQLite keeps each bound integer, real, text or blob
  // as it is, without converting it.
  sqlite3_exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings VALUES (?1, ?2, ?3)", -1, &put, nullptr);
  for (int row = 0; row < 16 && in.remaining_bytes() > 0; ++row) {
    std::string key = in.ConsumeBool() ? kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)]
                                       : in.ConsumeRandomLengthString(16);
    sqlite3_bind_text(put, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    // The kind is drawn apart from the value's type, so a row can claim one and hold another.
    sqlite3_bind_int(put, 2, in.ConsumeIntegralInRange<int>(-1, 3));
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
      case 0: sqlite3_bind_int64(put, 3, in.ConsumeIntegral<int64_t>()); break;
      case 1: sqlite3_bind_double(put, 3, in.ConsumeFloatingPoint<double>()); break;
      case 2: {
        std::string text = in.ConsumeRandomLengthString(40);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is gone at
        // the end of this case and the row is stepped later.
        sqlite3_bind_text(put, 3, text.data(), int(text.size()), SQLITE_TRANSIENT);
        break;
      }
      case 3: {
        std::string bytes = in.ConsumeRandomLengthString(40);
        sqlite3_bind_blob(put, 3, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
      }
      default: sqlite3_bind_null(put, 3);
    }
    sqlite3_step(put);
    sqlite3_reset(put);
  }
  // An unfinalized statement would make sqlite3_close fail and leave the file open while
  // SettingsStore reads it.
  sqlite3_finalize(put);
  sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qe::SetLogThreshold(qe::LogLevel::Error);
  folder = std::filesystem::temp_directory_path() / ("quibbly-fuzz-stored-" + std::to_string(getpid()));
  // Registered after folder was constructed, so it runs before folder's destructor and can still
  // read the path.
  std::atexit([] { std::filesystem::remove_all(folder); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Rows left by an earlier input would make a failure depend on more than its own bytes.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "settings.db";
  FuzzedDataProvider in(data, size);
  WriteRows(file, in);
  qe::SettingsStore store(file);
  StoredRanges::ClampAll(store);
  for (const auto& [key, value] : store.Entries()) {
    if (auto range = StoredRanges::Of(key); range && std::holds_alternative<int>(value)) {
      int v = std::get<int>(value);
      if (v < range->min || v > range->max) std::abort();
    }
    // Each text is tried as a moment whatever its key, and one that does not decode is fine.
    if (const auto* text = std::get_if<std::string>(&value)) {
      MomentCodec::Moment moment;
      if (MomentCodec::Decode(*text, moment) &&
          (moment < qe::Clock::Earliest() || moment > qe::Clock::Latest()))
        std::abort();
    }
  }
  return 0;
}
