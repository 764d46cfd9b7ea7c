/*
 * Keeps two structures in step: map_ finds a slot by key, and order_ lists the keys by last use.
 * Each slot holds its own list position, so Find and Insert can move or remove a key without
 * searching. Insert drops any old texture under the key, then has MakeRoom evict from the front.
 */
#include "TextureCache.h"

namespace qe {

TextureCache::~TextureCache() {
  for (auto& [key, slot] : map_) SDL_DestroyTexture(slot.entry.texture);
}

const TextureCache::Entry* TextureCache::Find(const std::string& key, uint64_t frame) {
  auto it = map_.find(key);
  if (it == map_.end()) return nullptr;
  it->second.frame = frame;
  // Splicing relinks the node, so the stored iterator stays valid.
  order_.splice(order_.end(), order_, it->second.order);
  return &it->second.entry;
}

void TextureCache::MakeRoom(size_t incoming, uint64_t frame) {
  auto it = order_.begin();
  while (bytes_ + incoming > budget_ && it != order_.end()) {
    auto slot = map_.find(*it);
    if (slot->second.frame == frame) break;  // everything after it is this frame's too
    bytes_ -= Bytes(slot->second.entry);
    freed_ += Bytes(slot->second.entry);
    SDL_DestroyTexture(slot->second.entry.texture);
    map_.erase(slot);
    it = order_.erase(it);
  }
}

const TextureCache::Entry* TextureCache::Insert(const std::string& key, Entry entry, uint64_t frame) {
  if (auto old = map_.find(key); old != map_.end()) {
    bytes_ -= Bytes(old->second.entry);
    freed_ += Bytes(old->second.entry);
    SDL_DestroyTexture(old->second.entry.texture);
    order_.erase(old->second.order);
    map_.erase(old);
  }
  // Runs before the new key is listed, so the new entry is never a candidate for eviction.
  MakeRoom(Bytes(entry), frame);
  order_.push_back(key);
  Slot& slot = map_[key];
  slot.entry = entry;
  slot.frame = frame;
  slot.order = std::prev(order_.end());
  bytes_ += Bytes(entry);
  return &slot.entry;
}

}  // namespace qe
