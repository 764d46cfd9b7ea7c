#pragma once
// Decodes a list of picture files on a thread of its own, in order, while the
// main thread does something else (a window being made): the first screen's
// pictures are then ready when it is drawn. The thread opens the image library
// too, so that its loading also happens off the main thread.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace qe {

class PictureDecoder {
 public:
  explicit PictureDecoder(std::vector<std::string> files);
  // Stops after the picture being decoded and frees those never taken.
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // The decoded picture of a listed file, the caller's from now on; waits for
  // it when it is not decoded yet. Null when the file is not listed, was taken
  // already, or could not be decoded (the caller then loads it itself).
  SDL_Surface* Take(const std::string& file);

 private:
  void Run();

  const std::vector<std::string> files_;
  std::vector<SDL_Surface*> surfaces_;  // by index in files_; null once taken
  size_t decoded_ = 0;                  // files_[0 .. decoded_) are done
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable done_;
  std::thread thread_;
};

}  // namespace qe
