#pragma once
// Replays: a run written down as it goes — the seed, the settings, the store as it was at the
// start, the screen, and for every frame its real delta, the pointer events and what the input
// backends fed — so it can be played again through the same input path to the same end.
//
// The file is binary, little-endian, versioned, and flushed after every frame, so a run that
// crashes leaves a file that replays up to the crash:
//   "PRCTRPLY" u32 version, string build, u64 seed, i32 width, height, dpi, string wall clock,
//   u8 headless (0 when the game side ran windowed: physics drawn between steps, ads shown to the
//   player), i32 start scene, string scene file, u64 lead-in frames (format 3: the frames before
//   the part the file was saved for, such as a level; 0 for a whole run),
//   u32 n × (string key, string value) settings, u32 n × (string key, u8 type, value) store
//   then records, each a tag byte: 'N' u16 id string (a control name, once), 'F' a frame,
//   'H' u64 frame u64 hash (a checkpoint every 60 frames, just before that frame), 'E' u64 frames u64 hash (the end),
//   'C' u64 frame u64 hash (format 3: a copy saved during the run ends with that frame, its
//   state hash taken as a checkpoint's is).
// Format 2 files (no lead-in, no 'C') are still read.
// Strings are u32 length + bytes. A frame: f64 real delta, then the pointer events from before
// the frame and during its input phase (u16 count each; u8 kind, i32 id, f32 x, f32 y), then
// u8 1 and the feeds, or u8 0 when they are as the frame before.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/input/input.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/event_system.h"

namespace platform {

class Engine;

// What a replay must set before its first frame.
struct ReplayHeader {
  uint32_t version = 0;
  std::string build;
  uint64_t seed = 0;
  int width = 0, height = 0, dpi = 0;
  std::string wallClock;
  // Whether the game side ran headless. A windowed run draws physics between steps (the follow
  // cameras aim from those poses) and leaves full-screen ads to the player, so its replay must run
  // the game side the same way even when nothing is drawn.
  bool headless = true;
  int startScene = 0;
  std::string sceneFile;
  // Frames that only lead up to what the file was saved for (a level saved from its pause
  // panel: everything from the start of the run until the level came up). Played, not shown.
  uint64_t leadInFrames = 0;
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<std::pair<std::string, StoredValue>> store;
};

struct ReplayPointerEvent {
  ui::EventSystem::PointerEventKind kind = ui::EventSystem::PointerEventKind::Down;
  int id = 0;
  vec2 at{0};
};

struct ReplayFrame {
  double realDelta = 0;
  std::vector<ReplayPointerEvent> before, during;
  InputFeeds feeds;
};

// The state a run ends in, as one number: every object's name, shown state and pose, the clocks
// and the store. Two runs that end alike give the same hash.
uint64_t stateHash(const Engine& engine);

class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a copy asked of the recorder (ReplayRecorder::saveCopy) went.
struct ReplaySave {
  enum class State { Pending, Saved, Failed } state = State::Pending;
  std::string path;
  std::string message;  // what went wrong, when it failed
  uint64_t frames = 0;  // the frames the copy holds, once saved
};

class ReplayRecorder {
 public:
  static constexpr uint32_t kVersion = 3;
  static constexpr uint32_t kOldestVersion = 2;
  static constexpr uint64_t kCheckpointFrames = 60;

  // Opens `path` (a ReplayError when it cannot be written) and writes the header. From then on it
  // listens to the input layer and the event system until finish() or destruction. The newest
  // recorder alive is the run's (current()).
  ReplayRecorder(const std::string& path, const ReplayHeader& header);
  ~ReplayRecorder();
  // The recorder of this run, or null when nothing is recorded.
  static ReplayRecorder* current();
  // Writes the end record with the final state hash and closes the file.
  void finish(const Engine& engine);
  uint64_t frames() const { return frames_; }
  bool recording() const { return file_ != nullptr; }

  // Marks the frame being run as the start of a part worth saving on its own (a level coming up);
  // a later mark replaces it.
  void markPartStart();
  bool partStarted() const { return partStart_ > 0; }
  // Asks for a replay of the run so far at `path`, with the frames before the last mark as its
  // lead-in. It is written at the next frame's input, where checkpoints are taken, so it ends on
  // a state its replay can compare; the returned record tells how it went from then on.
  std::shared_ptr<const ReplaySave> saveCopy(const std::string& path);

 private:
  void onFeeds(double realDelta);
  void writeCopy(ReplaySave& save, long framesFrom, uint64_t hash);
  void onPointer(ui::EventSystem::PointerEventKind kind, int id, vec2 at);
  void writeFeeds(const InputFeeds& f);
  uint16_t nameId(const std::string& name);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<ReplayPointerEvent> before_, during_;
  InputFeeds last_;
  bool haveLast_ = false;
  double lastDelta_ = 0;
  uint64_t frames_ = 0;
  std::unordered_map<std::string, uint16_t> names_;
  ReplayHeader header_;
  long headerEnd_ = 0;     // where the records begin
  uint64_t partStart_ = 0;  // the frame the last marked part came up in (0: none)
  std::vector<std::shared_ptr<ReplaySave>> saves_;
};

// Reads a replay. Every problem (another version, a damaged or cut-short file) is a ReplayError
// naming the file and the byte where it was found.
class ReplayReader {
 public:
  explicit ReplayReader(const std::string& path);
  ~ReplayReader();
  const ReplayHeader& header() const { return header_; }
  // The next frame, or none at the end of the recording (its end record read, or the file ended
  // cleanly after a whole frame: a run that crashed).
  std::optional<ReplayFrame> next();
  // Checkpoints met so far (frame number, hash) and the end record, when read.
  const std::vector<std::pair<uint64_t, uint64_t>>& checkpoints() const { return checkpoints_; }
  std::optional<std::pair<uint64_t, uint64_t>> end() const { return end_; }
  // For a copy saved during a run: its last frame and the state hash at that frame's input.
  std::optional<std::pair<uint64_t, uint64_t>> cut() const { return cut_; }

 private:
  [[noreturn]] void damaged(const std::string& what) const;
  void read(void* out, std::size_t n);
  template <class T>
  T get() {
    T v;
    read(&v, sizeof v);
    return v;
  }
  std::string getString();
  InputFeeds::Button getButton(uint16_t& nameId);
  const std::string& name(uint16_t id) const;

  std::FILE* file_ = nullptr;
  std::string path_;
  ReplayHeader header_;
  InputFeeds last_;
  std::unordered_map<uint16_t, std::string> names_;
  std::vector<std::pair<uint64_t, uint64_t>> checkpoints_;
  std::optional<std::pair<uint64_t, uint64_t>> end_, cut_;
  bool finished_ = false;
};

// Plays a replay's frames into the engine, through the input path the recording came from,
// checking the state hash at every checkpoint. The outcome says where a replay parted from the
// recording, if it did.
struct ReplayOutcome {
  bool matched = false;
  uint64_t frames = 0;
  uint64_t hash = 0;
  std::string message;
};

class ReplayPlayer {
 public:
  explicit ReplayPlayer(ReplayReader& reader);
  ~ReplayPlayer();
  // Runs one recorded frame; false at the end of the recording.
  bool step(Engine& engine);
  uint64_t framesPlayed() const { return frames_; }
  // After the last step: whether the run ended as recorded.
  ReplayOutcome outcome(const Engine& engine) const;

 private:
  ReplayReader& reader_;
  std::optional<ReplayFrame> frame_;
  uint64_t frames_ = 0;
  std::size_t checkpoint_ = 0;
  std::string divergence_;
  std::optional<uint64_t> cutHash_;  // the state at the saved copy's last frame, once reached
};

// Puts the recorded start in place: the seed, the settings and the store (after the store
// module has started on the replay's data directory).
void applyReplayStart(const ReplayHeader& header);
ReplayHeader currentReplayHeader(const std::string& build, int startScene, const std::string& sceneFile);

}  // namespace platform
