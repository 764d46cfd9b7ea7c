#pragma once
// Textures made on the fly (rendered text runs, tinted copies of pictures),
// least recently used first out, within a budget of texture bytes (4 per pixel). Entries used in the current frame are
// never evicted, so one frame that draws more text than the budget holds goes
// over it until a later frame's insert brings it back under.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace qe {

class TextureCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };

  explicit TextureCache(size_t budgetBytes) : budget_(budgetBytes) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The entry for key, marked as used in `frame`; null when absent.
  const Entry* Find(const std::string& key, uint64_t frame);
  // Takes ownership of the texture; evicts old entries to make room first.
  const Entry* Insert(const std::string& key, Entry entry, uint64_t frame);
  size_t bytes() const { return bytes_; }
  size_t size() const { return map_.size(); }
  size_t budget() const { return budget_; }
  // Bytes of textures destroyed since the cache was made.
  size_t freed() const { return freed_; }
  void SetBudget(size_t bytes) { budget_ = bytes; }

 private:
  struct Slot {
    Entry entry;
    uint64_t frame = 0;
    std::list<std::string>::iterator order;
  };
  static size_t Bytes(const Entry& e) { return size_t(e.w) * size_t(e.h) * 4; }
  void MakeRoom(size_t incoming, uint64_t frame);

  size_t budget_;
  size_t bytes_ = 0;
  size_t freed_ = 0;
  std::list<std::string> order_;  // most recently used at the back
  std::unordered_map<std::string, Slot> map_;
};

}  // namespace qe
