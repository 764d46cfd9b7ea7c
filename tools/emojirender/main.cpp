// emojirender: the emoji pictures EmojisNew/<name>.png, rendered from the colour emoji
// font through SDL2_ttf, with no display (no SDL video at all).
//
//   emojirender --catalogue Emoji/catalogue.json --font NotoColorEmoji.ttf --out EmojisNew
//               [--all] [--names FILE]... [--avatars FILE]... [--stamp FILE] [--jobs N]
//
// --all renders every catalogue emoji; otherwise the names of the --names lists (one
// name per line, '#' comments) and of the --avatars files ({"avatars": [names]}).
// The lists are checked against the catalogue either way. Incremental: the stamp file
// records what each picture was made from (characters, font, sizes, renderer
// version); a picture whose record matches and whose file exists is left alone, and
// pictures of names no longer rendered are removed.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quibbly_tools/catalogue.h"

namespace fs = std::filesystem;
using quibbly::tools::Catalogue;
using quibbly::tools::CatalogueEntry;

namespace {

// Bump when the picture-making changes, to redo every picture.
constexpr int kRenderVersion = 1;
constexpr int kPointSize = 109;  // NotoColorEmoji's one bitmap strike (136x128 glyphs)

// An empty `stamp` is replaced by a path derived from `out`, and `jobs` of 0 or less means one
// writer thread per hardware thread, within the limits main sets.
struct Options {
  std::string catalogue, font, out, stamp;
  std::vector<std::string> names_files, avatar_files;
  bool all = false;
  int size = 128;
  int jobs = 0;
};

// Exits with 2, also for --help, which passes an empty problem; failures while working return 1
// from main instead.
[[noreturn]] void Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "emojirender: " << problem << "\n";
  std::cerr << "usage: emojirender --catalogue FILE --font FILE --out DIR [--all]\n"
               "                   [--names FILE]... [--avatars FILE]... [--stamp FILE]\n"
               "                   [--jobs N] [--size PIXELS]\n";
  std::exit(2);
}

Options ParseArgs(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances the loop's own index, so the value is not read again as an option. It runs only in
    // the branch that matched, which is why --all consumes nothing after it.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    if (a == "--catalogue") o.catalogue = value();
    else if (a == "--font") o.font = value();
    else if (a == "--out") o.out = value();
    else if (a == "--stamp") o.stamp = value();
    else if (a == "--names") o.names_files.push_back(value());
    else if (a == "--avatars") o.avatar_files.push_back(value());
    else if (a == "--all") o.all = true;
    else if (a == "--size") o.size = std::stoi(value());
    else if (a == "--jobs") o.jobs = std::stoi(value());
    else if (a == "-h" || a == "--help") Usage("");
    else Usage("unknown argument '" + a + "'");
  }
  if (o.catalogue.empty() || o.font.empty() || o.out.empty()) {
    Usage("--catalogue, --font and --out are required");
  }
  if (o.size < 8 || o.size > 1024) Usage("--size must be 8..1024");
  // Appended to the folder's name, so "EmojisNew" gives "EmojisNew.stamp" beside the folder, not
  // among the pictures.
  if (o.stamp.empty()) o.stamp = o.out + ".stamp";
  return o;
}

// Throws when the file cannot be opened. For the name lists main turns that into one of the listed
// errors; for the stamp it means starting without a record.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::string Unknown(const Catalogue& cat, const std::string& name) {
  std::string msg = "unknown emoji '" + name + "'";
  const auto s = cat.Suggest(name);
  if (!s.empty()) msg += " (did you mean '" + s[0] + "'?)";
  return msg;
}

// Names of a list file: one per line, blanks around ignored, '#' starts a comment.
std::vector<std::string> ReadNameList(const std::string& path, const Catalogue& cat,
                                      std::vector<std::string>& errors) {
  std::vector<std::string> names;
  std::istringstream in(ReadFile(path));
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    // The comment is cut off first, so a line holding only a comment has no word left and is
    // skipped like a blank one. A name may also be followed by a comment on its line.
    if (auto h = line.find('#'); h != std::string::npos) line.erase(h);
    std::istringstream words(line);
    std::string name, extra;
    if (!(words >> name)) continue;
    if (words >> extra) {
      // Problems are collected with file and line number and reading goes on, so one run reports
      // all the bad lines.
      errors.push_back(path + ":" + std::to_string(no) + ": one name per line");
      continue;
    }
    const auto* e = cat.Resolve(name);
    if (!e) {
      errors.push_back(path + ":" + std::to_string(no) + ": " + Unknown(cat, name));
      continue;
    }
    // Stores the entry's own name, not the text of the file, because main compares the wanted
    // names with entry names.
    names.push_back(e->name);
  }
  return names;
}

// Syntax errors and a wrong shape are added to `errors` here, while a file that cannot be opened
// throws a different exception that passes through to main. Unlike the name lists, names are
// looked up with Find() and kept as written.
std::vector<std::string> ReadAvatars(const std::string& path, const Catalogue& cat,
                                     std::vector<std::string>& errors) {
  std::vector<std::string> names;
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(ReadFile(path));
  } catch (const nlohmann::json::exception& e) {
    errors.push_back(path + ": " + e.what());
    return names;
  }
  if (!root.is_object() || !root.contains("avatars") || !root["avatars"].is_array()) {
    errors.push_back(path + ": expected {\"avatars\": [names]}");
    return names;
  }
  const auto& list = root["avatars"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = path + ": avatars[" + std::to_string(i) + "]: ";
    if (!list[i].is_string()) {
      errors.push_back(where + "not a string");
      continue;
    }
    const std::string name = list[i].get<std::string>();
    if (!cat.Find(name)) {
      errors.push_back(where + Unknown(cat, name));
      continue;
    }
    names.push_back(name);
  }
  return names;
}

// Stands for the font by size and modification time, without reading its contents, so touching the
// file is enough to redo the pictures. Both calls throw when the file is missing, so main checks
// for it first.
std::string FontKey(const std::string& font) {
  const auto size = fs::file_size(font);
  const auto time = fs::last_write_time(font).time_since_epoch().count();
  return std::to_string(size) + "@" + std::to_string(time);
}

// Joins all that a picture depends on, for example "v1/128/109/" followed by the font key and the
// characters. Keys are only compared for equality, so a change in any part makes the picture due
// again; a new setting that affects the pixels has to be added here.
std::string PictureKey(const CatalogueEntry& e, const std::string& font_key, int size) {
  return "v" + std::to_string(kRenderVersion) + "/" + std::to_string(size) + "/" +
         std::to_string(kPointSize) + "/" + font_key + "/" + e.chars;
}

// The glyph picture fitted into a size x size transparent square: the square window at
// the glyph's centre when every visible pixel lies inside it (NotoColorEmoji's 136x128
// glyphs hold a 128x128 picture, so nothing is resampled), scaled to fit otherwise.
SDL_Surface* Fit(SDL_Surface* glyph, int size) {
  // `src` is either the caller's glyph or a converted copy, and only the copy is freed at the end.
  // The caller keeps the glyph and owns the returned square.
  SDL_Surface* src = glyph;
  if (glyph->format->format != SDL_PIXELFORMAT_ARGB8888) {
    src = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return nullptr;
  }
  // Starts as an inside-out box that the first visible pixel replaces; x1 still at -1 afterwards
  // means that nothing is visible, and the result is then a blank square, not a failure.
  int x0 = src->w, y0 = src->h, x1 = -1, y1 = -1;
  SDL_LockSurface(src);
  for (int y = 0; y < src->h; ++y) {
    // Rows are found by the pitch in bytes, since a surface row may be padded beyond its width.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
    for (int x = 0; x < src->w; ++x) {
      // In ARGB8888 the top byte is alpha, so any pixel that is not fully transparent counts as
      // visible.
      if ((row[x] >> 24) != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  SDL_UnlockSurface(src);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!dst) return nullptr;
  SDL_FillRect(dst, nullptr, 0);
  if (x1 >= 0) {
    // Copies the pixels with their alpha as they are; blending them onto the transparent square
    // would darken half-transparent edges.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    // For a 136x128 glyph and size 128 the window starts at (4, 0) and covers columns 4 to 131. A
    // glyph smaller than the square gives a negative start: a width of 100 gives -14, and the copy
    // below then begins at column 14 of the square.
    const int wx = (src->w - size) / 2, wy = (src->h - size) / 2;  // centred window
    if (x0 >= wx && x1 < wx + size && y0 >= wy && y1 < wy + size) {
      SDL_Rect from{std::max(wx, 0), std::max(wy, 0), std::min(size, src->w), std::min(size, src->h)};
      SDL_Rect to{from.x - wx, from.y - wy, from.w, from.h};
      SDL_BlitSurface(src, &from, dst, &to);
    } else {
      const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
      // The smaller ratio keeps the proportions and makes the longer side fill the square. A
      // visible box of 136x100 at size 128 scales by 0.94 to 128x94 and is placed 17 rows down.
      // The minimum of 1 keeps a very thin box from rounding to nothing.
      const double scale = std::min(1.0 * size / bw, 1.0 * size / bh);
      SDL_Rect from{x0, y0, bw, bh};
      const int w = std::max(1, static_cast<int>(bw * scale + 0.5));
      const int h = std::max(1, static_cast<int>(bh * scale + 0.5));
      SDL_Rect to{(size - w) / 2, (size - h) / 2, w, h};
      SDL_SoftStretchLinear(src, &from, dst, &to);
    }
  }
  if (src != glyph) SDL_FreeSurface(src);
  return dst;
}

// Writes pictures on worker threads while the main thread renders (SDL_ttf is used
// from the main thread only).
class Writer {
 public:
  // Needs at least one thread, or Put() would wait forever once the queue is full; main clamps the
  // number to 1 or more.
  explicit Writer(int jobs) {
    for (int i = 0; i < jobs; ++i) threads_.emplace_back([this] { Run(); });
  }
  // Joins on every way out of the scope, because destroying a thread that can still be joined ends
  // the program. After an explicit Finish() the thread list is empty and this does nothing more.
  ~Writer() { Finish(); }
  // Takes over the surface, which the worker frees after saving. Waiting while 64 pictures are
  // queued keeps a fast renderer from filling memory: at 128x128 with 4 bytes a pixel that is
  // about 4 MB.
  void Put(SDL_Surface* s, fs::path path, std::string name) {
    std::unique_lock lock(mu_);
    room_.wait(lock, [&] { return queue_.size() < 64; });
    queue_.push_back({s, std::move(path), std::move(name)});
    ready_.notify_one();
  }
  void Finish() {
    {
      // The lock is released before the joins, as the workers need it to empty the queue and to
      // record their results.
      std::lock_guard lock(mu_);
      done_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }
  // Workers fill both of these under the mutex, so they may be read without it only once Finish()
  // has joined the threads.
  std::vector<std::string> failed;  // "name: reason", after Finish
  std::set<std::string> written;

 private:
  struct Job {
    SDL_Surface* surface;
    fs::path path;
    std::string name;
  };
  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mu_);
        ready_.wait(lock, [&] { return done_ || !queue_.empty(); });
        // Reached with an empty queue only after `done_` is set, so jobs still waiting when
        // Finish() is called are written before the thread ends.
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
        room_.notify_one();
      }
      // Saving happens outside the lock, so pictures are encoded in parallel. The temporary name
      // and the rename keep a half-written file from appearing under the final name, where the
      // next run would only test that it exists.
      const fs::path tmp = job.path.string() + ".tmp";
      const bool ok = IMG_SavePNG(job.surface, tmp.string().c_str()) == 0;
      // SDL keeps its error text per thread, so it is fetched here, on the thread that failed, and
      // before another SDL call can replace it.
      std::string err = ok ? "" : IMG_GetError();
      SDL_FreeSurface(job.surface);
      std::error_code ec;
      if (ok) fs::rename(tmp, job.path, ec);
      std::lock_guard lock(mu_);
      if (!ok || ec) {
        // The message is built before the temporary file is removed, because that call reuses
        // `ec`.
        failed.push_back(job.name + ": cannot write " + job.path.string() + ": " + (ok ? ec.message() : err));
        fs::remove(tmp, ec);
      } else {
        written.insert(job.name);
      }
    }
  }
  std::mutex mu_;
  // `ready_` wakes workers when there is a job or the end has come; `room_` wakes Put() when a job
  // has been taken.
  std::condition_variable ready_, room_;
  std::deque<Job> queue_;
  bool done_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  const Options opt = ParseArgs(argc, argv);
  Catalogue cat;
  try {
    cat = Catalogue::Load(opt.catalogue);
  } catch (const std::exception& e) {
    std::cerr << "emojirender: " << e.what() << "\n";
    return 1;
  }

  // What to render, in catalogue order.
  std::vector<std::string> errors;
  // A set, so a name that occurs in several lists is rendered once.
  std::set<std::string> wanted;
  for (const auto& f : opt.names_files) {
    try {
      for (auto& n : ReadNameList(f, cat, errors)) wanted.insert(n);
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  }
  for (const auto& f : opt.avatar_files) {
    try {
      for (auto& n : ReadAvatars(f, cat, errors)) wanted.insert(n);
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  }
  // Stops before any file is changed, so a misspelt name cannot lead to its picture being removed
  // as no longer wanted.
  if (!errors.empty()) {
    for (const auto& e : errors) std::cerr << e << "\n";
    std::cerr << "emojirender: " << errors.size() << " error(s) in the name lists\n";
    return 1;
  }
  std::vector<const CatalogueEntry*> set;
  for (const auto& e : cat.entries()) {
    if (opt.all || wanted.count(e.name)) set.push_back(&e);
  }

  if (!fs::exists(opt.font)) {
    std::cerr << "emojirender: " << opt.font << ": no such font (Debian package fonts-noto-color-emoji)\n";
    return 1;
  }
  const std::string font_key = FontKey(opt.font);
  const fs::path out = opt.out;
  std::error_code ec;
  fs::create_directories(out, ec);

  // The stamp of the previous run: name -> picture key.
  std::map<std::string, std::string> previous;
  if (fs::exists(opt.stamp)) {
    try {
      const auto j = nlohmann::json::parse(ReadFile(opt.stamp));
      for (const auto& [k, v] : j.at("pictures").items()) previous[k] = v.get<std::string>();
    } catch (const std::exception&) {
      previous.clear();  // an unreadable stamp only means everything is redone
    }
  }

  std::map<std::string, std::string> current;
  std::vector<const CatalogueEntry*> todo;
  for (const auto* e : set) {
    const std::string key = PictureKey(*e, font_key, opt.size);
    current[e->name] = key;
    auto it = previous.find(e->name);
    // The file itself is tested as well as the record, so a picture deleted by hand is made again.
    if (it == previous.end() || it->second != key || !fs::exists(out / (e->name + ".png"))) {
      todo.push_back(e);
    }
  }
  int removed = 0;
  // Goes by the previous stamp, not by a listing of the folder, so files this tool did not record
  // are left alone.
  for (const auto& [name, key] : previous) {
    if (!current.count(name) && fs::remove(out / (name + ".png"), ec)) ++removed;
  }

  std::vector<std::string> failures;
  std::set<std::string> rendered;
  // With nothing to do, neither SDL_ttf nor the font is opened, which keeps an up-to-date run
  // short.
  if (!todo.empty()) {
    if (TTF_Init() != 0) {
      std::cerr << "emojirender: TTF_Init: " << TTF_GetError() << "\n";
      return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Font* font = TTF_OpenFont(opt.font.c_str(), kPointSize);
    if (!font) {
      std::cerr << "emojirender: " << opt.font << ": " << TTF_GetError() << "\n";
      return 1;
    }
    // The hardware count may be reported as 0 when it is unknown; the clamp turns that into 1 and
    // also caps large machines and large --jobs values at 16.
    int jobs = opt.jobs > 0 ? opt.jobs : static_cast<int>(std::thread::hardware_concurrency());
    jobs = std::clamp(jobs, 1, 16);
    Writer writer(jobs);
    int missing_glyphs = 0;
    for (const auto* e : todo) {
      for (char32_t cp : e->codepoints) {
        // The zero-width joiner and the variation selectors steer how their neighbours are drawn
        // and have no picture of their own, so their absence from the font is not worth a warning.
        if (cp == 0x200D || cp == 0xFE0F || cp == 0xFE0E) continue;
        if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp))) {
          // A missing glyph is only a warning, printed for the first ten, and the emoji is still
          // rendered with what the font offers.
          if (missing_glyphs++ < 10) {
            std::cerr << "emojirender: warning: the font has no glyph U+" << std::hex
                      << static_cast<unsigned>(cp) << std::dec << " of '" << e->name << "'\n";
          }
        }
      }
      SDL_Surface* glyph = TTF_RenderUTF8_Blended(font, e->chars.c_str(), SDL_Color{255, 255, 255, 255});
      if (!glyph) {
        // One failed emoji is noted and the loop goes on; it makes the exit code 1 at the end.
        failures.push_back(e->name + ": " + TTF_GetError());
        continue;
      }
      SDL_Surface* pic = Fit(glyph, opt.size);
      SDL_FreeSurface(glyph);
      if (!pic) {
        failures.push_back(e->name + ": " + SDL_GetError());
        continue;
      }
      writer.Put(pic, out / (e->name + ".png"), e->name);
    }
    // Has to come before the results are read and before IMG_Quit(), since workers may still be
    // saving PNGs. The destructor would be too late, as it runs at the end of this block.
    writer.Finish();
    failures.insert(failures.end(), writer.failed.begin(), writer.failed.end());
    rendered = writer.written;
    TTF_CloseFont(font);
    IMG_Quit();
    TTF_Quit();
  }

  // The new stamp records the pictures that are now up to date.
  nlohmann::json pictures = nlohmann::json::object();
  for (const auto* e : set) {
    const bool fresh = rendered.count(e->name) > 0;
    // Pictures that were due but failed are neither fresh nor kept. They stay out of the stamp, so
    // the next run tries them again.
    const bool kept = std::find(todo.begin(), todo.end(), e) == todo.end();
    if (fresh || kept) pictures[e->name] = current[e->name];
  }
  {
    if (fs::path(opt.stamp).has_parent_path()) fs::create_directories(fs::path(opt.stamp).parent_path(), ec);
    // Written under a temporary name and renamed, like the pictures. Only "pictures" is read back
    // by the next run; the font's path is a note for people, as the keys already carry the font's
    // size and time.
    const std::string tmp = opt.stamp + ".tmp";
    std::ofstream o(tmp, std::ios::trunc);
    o << nlohmann::json{{"font", opt.font}, {"pictures", pictures}}.dump(1) << "\n";
    o.close();
    fs::rename(tmp, opt.stamp, ec);
  }

  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Failed pictures appear in neither number: with 100 wanted, 10 due and 1 failed it reports 9
  // rendered and 90 up to date.
  std::cout << "emojirender: " << set.size() << " pictures in " << out.string() << ": "
            << rendered.size() << " rendered, " << (set.size() - todo.size()) << " up to date";
  if (removed) std::cout << ", " << removed << " removed";
  std::cout << " (" << static_cast<int>(secs * 1000) << " ms)\n";
  // Comes after the stamp is saved, so a run that ends with failures still keeps the record of the
  // pictures that succeeded.
  if (!failures.empty()) {
    for (const auto& f : failures) std::cerr << "emojirender: " << f << "\n";
    std::cerr << "emojirender: " << failures.size() << " picture(s) failed\n";
    return 1;
  }
  return 0;
}
