#ifndef JULIA_TESTS_SUPPORT_SPY_LOG_H_
#define JULIA_TESTS_SUPPORT_SPY_LOG_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// The lines the SDL spy logs for the program's calls, each as it succeeds.
namespace spy {

inline constexpr char kInit[] = "SDL_Init 0x00000020 -> 0";
inline constexpr char kCreateWindow[] =
    "SDL_CreateWindow \"Julia\" 0x1fff0000 0x1fff0000 640 480 0x00000004 -> "
    "window";
inline constexpr char kCreateRenderer[] =
    "SDL_CreateRenderer window -1 0x00000002 -> renderer";
inline constexpr char kCreateTexture[] =
    "SDL_CreateTexture renderer 0x16362004 0 640 480 -> texture";
inline constexpr char kUpdateTexture[] =
    "SDL_UpdateTexture texture null pixels 2560 -> 0";
inline constexpr char kRenderCopy[] =
    "SDL_RenderCopy renderer texture null null -> 0";
inline constexpr char kRenderPresent[] = "SDL_RenderPresent renderer";
inline constexpr char kDelay[] = "SDL_Delay 50";
inline constexpr char kPollNothing[] = "SDL_PollEvent -> none";
inline constexpr char kPollQuit[] = "SDL_PollEvent -> 0x100";
inline constexpr char kDestroyTexture[] = "SDL_DestroyTexture texture";
inline constexpr char kDestroyRenderer[] = "SDL_DestroyRenderer renderer";
inline constexpr char kDestroyWindow[] = "SDL_DestroyWindow window";
inline constexpr char kQuit[] = "SDL_Quit";

// The screen opened: SDL, the window, its renderer and the frame's texture.
inline const std::vector<std::string> kOpening = {
    kInit, kCreateWindow, kCreateRenderer, kCreateTexture};
// One frame shown: the buffer uploaded, copied onto the window, presented.
inline const std::vector<std::string> kShowFrame = {kUpdateTexture, kRenderCopy,
                                                    kRenderPresent};
// The screen closed, in the reverse order of its making.
inline const std::vector<std::string> kClosing = {
    kDestroyTexture, kDestroyRenderer, kDestroyWindow, kQuit};

}  // namespace spy

// The lines the SDL spy logged, one per SDL call, in call order.
std::vector<std::string> ReadSpyLog(const std::string& path);

// Follows the spy's log while the program appends to it: each Refresh takes
// in the lines completed since the last, so a long log is read once.
class SpyLogFollower {
 public:
  explicit SpyLogFollower(std::string path) : path_(std::move(path)) {}

  void Refresh();

  const std::vector<std::string>& lines() const { return lines_; }
  // What each poll took: 0 for nothing, else the event's type.
  const std::vector<uint32_t>& polls() const { return polls_; }
  // How many frames were presented.
  size_t presents() const { return presents_; }
  // How many lines begin with `prefix`.
  size_t Count(const std::string& prefix) const;

 private:
  void Take(const std::string& line);

  std::string path_;
  long offset_ = 0;
  std::string partial_;
  std::vector<std::string> lines_;
  std::vector<uint32_t> polls_;
  size_t presents_ = 0;
};

// The lines that begin with `prefix`.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& log,
                                           const std::string& prefix);

// The log from the first line that begins with `prefix` to the end, or empty.
std::vector<std::string> TailFrom(const std::vector<std::string>& log,
                                  const std::string& prefix);

// The lists, one after another.
std::vector<std::string> Joined(
    std::initializer_list<std::vector<std::string>> lists);

#endif  // JULIA_TESTS_SUPPORT_SPY_LOG_H_
