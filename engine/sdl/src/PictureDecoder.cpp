/*
 * Decodes a fixed list of pictures on a worker thread and hands each surface to whoever takes it
 * first. The worker publishes a surface and then raises decoded_ under the mutex; Take waits for
 * that count to pass its file's index. Surfaces nobody took are freed by the destructor once the
 * thread has ended.
 */
#include "PictureDecoder.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <utility>

#include "ImageLibrary.h"

namespace qe {

PictureDecoder::PictureDecoder(std::vector<std::string> files)
    : files_(std::move(files)), surfaces_(files_.size(), nullptr) {
  // Started last, when files_ and surfaces_ have their final sizes, since Run uses both at once.
  thread_ = std::thread([this] { Run(); });
}

PictureDecoder::~PictureDecoder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  thread_.join();
  for (SDL_Surface* s : surfaces_)
    if (s) SDL_FreeSurface(s);
}

void PictureDecoder::Run() {
  const ImageLibrary& images = ImageLibrary::Get();
  for (size_t i = 0; i < files_.size(); ++i) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
    }
    // Decoded without the lock, so that Take can collect earlier pictures meanwhile.
    SDL_Surface* s = images.Load(files_[i]);
    {
      std::lock_guard lock(mutex_);
      surfaces_[i] = s;
      decoded_ = i + 1;
    }
    done_.notify_all();
  }
  // Stopped early: whoever waits is woken (and finds nothing).
  std::lock_guard lock(mutex_);
  decoded_ = files_.size();
  done_.notify_all();
}

SDL_Surface* PictureDecoder::Take(const std::string& file) {
  auto it = std::find(files_.begin(), files_.end(), file);
  if (it == files_.end()) return nullptr;
  const size_t i = size_t(it - files_.begin());
  std::unique_lock lock(mutex_);
  // Index 2 is ready once decoded_ is 3 or more. A file listed twice resolves to its first index,
  // so a second Take of it gets null.
  done_.wait(lock, [&] { return decoded_ > i; });
  return std::exchange(surfaces_[i], nullptr);
}

}  // namespace qe
