/*
 * Records a run of the game frame by frame into a binary file, reads such a file back and plays it
 * into an engine. The recorder observes pointer events and input feeds and writes a frame record
 * whenever feeds arrive; the reader turns the records back into frames, which the player hands to
 * the same event system and input layer. A hash of the game state, taken at the same point of the
 * input phase on both sides, shows whether the replay still follows the recording. Writer and
 * reader share one field order, so a change to one needs the same change in the other.
 */
#include "platform/app/replay.h"

#include <cstring>
#include <filesystem>

#include "fmt/format.h"
#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/ui/rect_transform.h"

namespace platform {

namespace {
constexpr char kMagic[8] = {'P', 'R', 'C', 'T', 'R', 'P', 'L', 'Y'};

// FNV-1a, 64 bits.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= c[i];
      h *= 1099511628211ull;
    }
  }
  // Hashes the raw memory of v, so the width of its type counts as well as its value. A type with
  // padding bytes could hash differently for equal values and must not be passed here.
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  // The length goes in first to keep neighbouring texts apart: "ab" then "c" would otherwise feed
  // the same bytes as "a" then "bc".
  void text(const std::string& s) {
    value(s.size());
    bytes(s.data(), s.size());
  }
};

void put(std::FILE* f, const void* p, std::size_t n) {
  if (std::fwrite(p, 1, n, f) != n) throw ReplayError("the replay file could not be written");
}
// Writes the value as it lies in memory, with no conversion. The size of T is therefore part of
// the file format, which is why callers cast int, bool and size values to fixed-width types that
// match the reader's get<T>().
template <class T>
void put(std::FILE* f, const T& v) {
  put(f, &v, sizeof v);
}
void putString(std::FILE* f, const std::string& s) {
  put(f, static_cast<uint32_t>(s.size()));
  put(f, s.data(), s.size());
}
void putEvents(std::FILE* f, const std::vector<ReplayPointerEvent>& events) {
  // The count and the loop share the limit of 65535, so the number written matches the events that
  // follow; events past it are dropped.
  put(f, static_cast<uint16_t>(std::min<std::size_t>(events.size(), 65535)));
  for (std::size_t i = 0; i < events.size() && i < 65535; ++i) {
    put(f, static_cast<uint8_t>(events[i].kind));
    put(f, static_cast<int32_t>(events[i].id));
    put(f, events[i].at.x);
    put(f, events[i].at.y);
  }
}
void putButton(std::FILE* f, uint16_t name, const InputFeeds::Button& b) {
  put(f, name);
  put(f, b.holders);
  // Bit 0 is pressed and bit 1 released, so a button pressed and released within one frame is
  // written as 3. ReplayReader::getButton() undoes this.
  put(f, static_cast<uint8_t>((b.pressed ? 1 : 0) | (b.released ? 2 : 0)));
}
}  // namespace

// The result depends on the order in which objects and store entries are visited as well as on
// their values. Adding, removing or reordering a hashed field changes the result, so recordings
// made before such a change no longer match at their checkpoints.
uint64_t stateHash(const Engine& engine) {
  Hasher h;
  h.value(engine.clock().frameCount);
  h.value(engine.clock().time);
  // Siblings share their parent's world matrix: worked out once per parent (the same call
  // position() makes, so the same value), not once per child, over a city of objects. The walk
  // is depth first, so the parents of the object at hand are the stack's.
  struct Parent {
    const Transform* t;
    mat4 world;
    bool known;
  };
  // Static to keep its storage from one call to the next. This makes the function unfit for nested
  // calls or for use from two threads at once.
  static std::vector<Parent> parents;
  parents.clear();
  // Entries are popped until the top is the parent of the object at hand. For A, A/B, A/B/C, A/D
  // the stack at D drops C and B and keeps A; a root object empties it and takes the position()
  // branch.
  detail::forEachObject(true, [&](GameObject& o) {
    const Transform& t = o.transform();
    while (!parents.empty() && parents.back().t != t.parent()) parents.pop_back();
    h.text(o.name());
    h.value(o.activeSelf());
    h.value(t.rotation());
    // An interface element's position is laid out from its rectangle, once in the presentation
    // phase and, in a window, once more when the canvases are drawn: what is set in lateUpdate
    // is laid out a frame earlier in a window. Its rectangle is the state; the layout follows.
    if (const auto* rt = o.getComponent<ui::RectTransform>()) {
      h.value(rt->anchorMin);
      h.value(rt->anchorMax);
      h.value(rt->pivot);
      h.value(rt->anchoredPosition);
      h.value(rt->sizeDelta);
      h.value(rt->drivenOffset);
    } else if (!t.parent() || parents.empty()) {
      h.value(t.position());
    } else {
      Parent& p = parents.back();
      // The matrix is worked out when the first child needs it, so an object without children
      // costs none.
      if (!p.known) {
        p.world = t.parent()->localToWorldMatrix();
        p.known = true;
      }
      h.value(vec3(p.world * vec4(t.localPosition(), 1)));
    }
    parents.push_back({&t, mat4(1), false});
    return true;
  });
  for (const auto& [key, value] : Store::backend().entries()) {
    h.text(key);
    // The type index is hashed before the value, so that entries of different types are told apart
    // even when their value bytes agree.
    h.value(value.index());
    if (const int* i = std::get_if<int>(&value)) h.value(*i);
    else if (const float* x = std::get_if<float>(&value)) h.value(*x);
    else h.text(std::get<std::string>(value));
  }
  return h.h;
}

// Takes a snapshot of the global state at the moment of the call. It has to be made before the
// first frame runs, or later values of the settings and the store would be recorded as the start.
ReplayHeader currentReplayHeader(const std::string& build, int startScene, const std::string& sceneFile) {
  ReplayHeader h;
  h.version = ReplayRecorder::kVersion;
  h.build = build;
  h.seed = Random::currentSeed();
  const Screen screen = App::screen();
  h.width = screen.width;
  h.height = screen.height;
  h.dpi = static_cast<int>(screen.dpi);
  h.wallClock = WallClock::formatUtc(WallClock::now());
  h.headless = App::headless();
  h.startScene = startScene;
  h.sceneFile = sceneFile;
  h.settings = Settings::entries();
  h.store = Store::backend().entries();
  return h;
}

// Settings are laid over the present ones, so a key the header lacks keeps its value, while the
// store is emptied first and ends up with the recorded entries. A wall clock text that does not
// parse leaves the clock as it is.
void applyReplayStart(const ReplayHeader& header) {
  Random::seed(header.seed);
  for (const auto& [k, v] : header.settings) Settings::set(k, v);
  if (auto t = WallClock::parse(header.wallClock)) WallClock::set(*t);
  Store::deleteAll();
  for (const auto& [key, value] : header.store) {
    if (const int* i = std::get_if<int>(&value)) Store::setInt(key, *i);
    else if (const float* x = std::get_if<float>(&value)) Store::setFloat(key, *x);
    else Store::setString(key, std::get<std::string>(value));
  }
}

// ---- recording ----

namespace {
// The field order here is the one the ReplayReader constructor expects. The version written is the
// recorder's own constant, not header.version, because the layout below is that version's.
void putHeader(std::FILE* f, const ReplayHeader& header) {
  put(f, kMagic, sizeof kMagic);
  put(f, ReplayRecorder::kVersion);
  putString(f, header.build);
  put(f, header.seed);
  put(f, static_cast<int32_t>(header.width));
  put(f, static_cast<int32_t>(header.height));
  put(f, static_cast<int32_t>(header.dpi));
  putString(f, header.wallClock);
  put(f, static_cast<uint8_t>(header.headless ? 1 : 0));
  put(f, static_cast<int32_t>(header.startScene));
  putString(f, header.sceneFile);
  put(f, header.leadInFrames);
  put(f, static_cast<uint32_t>(header.settings.size()));
  for (const auto& [k, v] : header.settings) {
    putString(f, k);
    putString(f, v);
  }
  put(f, static_cast<uint32_t>(header.store.size()));
  for (const auto& [k, v] : header.store) {
    putString(f, k);
    put(f, static_cast<uint8_t>(v.index()));
    if (const int* i = std::get_if<int>(&v)) put(f, static_cast<int32_t>(*i));
    else if (const float* x = std::get_if<float>(&v)) put(f, *x);
    else putString(f, std::get<std::string>(v));
  }
}

ReplayRecorder*& currentRecorder() {
  static ReplayRecorder* recorder = nullptr;
  return recorder;
}
}  // namespace

ReplayRecorder::ReplayRecorder(const std::string& path, const ReplayHeader& header) : path_(path), header_(header) {
  std::error_code ec;
  if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty()) std::filesystem::create_directories(parent, ec);
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw ReplayError(fmt::format("{}: cannot write the replay: {}", path, std::strerror(errno)));
  // The run's own file covers the run from its first frame, so it has no lead-in whatever the
  // caller passed; writeCopy() fills the field in for a copy.
  header_.leadInFrames = 0;
  try {
    putHeader(file_, header_);
  } catch (const ReplayError& e) {
    // The destructor does not run for an object whose constructor throws, so the file has to be
    // closed here.
    std::fclose(file_);
    throw ReplayError(fmt::format("{}: {}", path, e.what()));
  }
  // Remembered so that writeCopy() can put a new header in front and copy the records from here
  // on.
  headerEnd_ = std::ftell(file_);
  std::fflush(file_);
  Input::setFeedObserver([this](double realDelta) { onFeeds(realDelta); });
  ui::EventSystem::setPointerObserver([this](ui::EventSystem::PointerEventKind k, int id, vec2 at) { onPointer(k, id, at); });
  currentRecorder() = this;
}

// The observers hold this pointer, so they are removed before the members go. Copies still waiting
// are marked failed because their callers share the records and would otherwise see them pending
// for good.
ReplayRecorder::~ReplayRecorder() {
  Input::setFeedObserver(nullptr);
  ui::EventSystem::setPointerObserver(nullptr);
  if (currentRecorder() == this) currentRecorder() = nullptr;
  if (file_) std::fclose(file_);
  for (auto& s : saves_) {
    s->state = ReplaySave::State::Failed;
    s->message = "the recording ended before the replay could be saved";
  }
}

ReplayRecorder* ReplayRecorder::current() { return currentRecorder(); }

// Frames count from 1 and frames_ goes up in the input phase, so a mark set later in frame 301
// stores 301 and a copy gets a lead-in of 300. A mark before the first frame stores 1, since 0
// stands for no mark.
void ReplayRecorder::markPartStart() { partStart_ = frames_ > 0 ? frames_ : 1; }

// Only queues the request; onFeeds() carries it out at the next frame's input. The caller watches
// the shared record, which turns from Pending to Saved or Failed, and gets Failed at once when the
// file is already closed.
std::shared_ptr<const ReplaySave> ReplayRecorder::saveCopy(const std::string& path) {
  auto save = std::make_shared<ReplaySave>();
  save->path = path;
  if (!file_) {
    save->state = ReplaySave::State::Failed;
    save->message = "the run is no longer being recorded";
  } else {
    saves_.push_back(save);
  }
  return save;
}

// The copy: the header with its lead-in, the records up to this frame's, the cut, this frame's
// records. Written beside its name and moved there once whole, so no half copy is ever left.
void ReplayRecorder::writeCopy(ReplaySave& save, long framesFrom, uint64_t hash) {
  const std::string part = save.path + ".part";
  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
  // Closes whichever handles are still open, so a handle closed earlier must be set to null first
  // or it would be closed twice.
  auto fail = [&](const std::string& what) {
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    std::error_code ec;
    std::filesystem::remove(part, ec);
    save.state = ReplaySave::State::Failed;
    save.message = what;
    log::warnf("{}: the replay was not saved: {}", save.path, what);
  };
  std::error_code ec;
  if (auto parent = std::filesystem::path(save.path).parent_path(); !parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) return fail(ec.message());
  }
  in = std::fopen(path_.c_str(), "rb");
  if (!in) return fail(fmt::format("the recording cannot be read back: {}", std::strerror(errno)));
  out = std::fopen(part.c_str(), "wb");
  if (!out) return fail(std::strerror(errno));
  auto copy = [&](long from, long to) {
    std::fseek(in, from, SEEK_SET);
    char buf[1 << 15];
    // A negative to means copy until the end of the file: left stays at -1 and an empty read ends
    // the loop. With a given end, 70000 bytes go as 32768, 32768 and 4464, and an empty read
    // before that is an error.
    for (long left = to < 0 ? -1 : to - from; left != 0;) {
      const std::size_t want = left < 0 ? sizeof buf : std::min<std::size_t>(sizeof buf, static_cast<std::size_t>(left));
      const std::size_t got = std::fread(buf, 1, want, in);
      if (got == 0) {
        if (left > 0) throw ReplayError("the recording ended short while it was copied");
        break;
      }
      put(out, buf, got);
      if (left > 0) left -= static_cast<long>(got);
    }
  };
  // Cleared so that the handler below can tell a system error, which it reports by its text, from
  // a ReplayError that came without one.
  errno = 0;
  try {
    ReplayHeader h = header_;
    h.leadInFrames = partStart_ > 0 ? partStart_ - 1 : 0;
    putHeader(out, h);
    copy(headerEnd_, framesFrom);
    // The cut stands before the frame it names, so the reader has met it by the time the player
    // reaches that frame.
    put(out, 'C');
    put(out, frames_);
    put(out, hash);
    copy(framesFrom, -1);
  } catch (const ReplayError& e) {
    return fail(errno ? std::strerror(errno) : e.what());
  }
  std::fclose(in);
  in = nullptr;
  // Buffered data may fail to reach the disk as late as here, so both results are checked before
  // the rename. Each errno is saved at once, as the next call may overwrite it.
  const bool flushed = std::fflush(out) == 0;
  const int flushErr = errno;
  const bool closed = std::fclose(out) == 0;
  const int closeErr = errno;
  out = nullptr;
  if (!flushed || !closed) return fail(std::strerror(!flushed ? flushErr : closeErr));
  std::filesystem::rename(part, save.path, ec);
  if (ec) return fail(ec.message());
  save.state = ReplaySave::State::Saved;
  save.frames = frames_;
  log::infof("replay: {} frames saved to {} (the first {} lead in); state hash {:016x}", frames_, save.path,
             partStart_ > 0 ? partStart_ - 1 : 0, hash);
}

// Ids are given out in order of first use, from 0. The first use also writes the 'N' record, so a
// call can add bytes to the file and must not happen in the middle of another record.
uint16_t ReplayRecorder::nameId(const std::string& name) {
  if (auto it = names_.find(name); it != names_.end()) return it->second;
  const auto id = static_cast<uint16_t>(names_.size());
  names_.emplace(name, id);
  put(file_, 'N');
  put(file_, id);
  putString(file_, name);
  return id;
}

void ReplayRecorder::onPointer(ui::EventSystem::PointerEventKind kind, int id, vec2 at) {
  // Events that arrive between frames are replayed before engine.frame(), the others from within
  // the input phase, so the two groups are kept apart.
  const bool during = Engine::exists() && Engine::current().inFrame();
  (during ? during_ : before_).push_back({kind, id, at});
}

// Writes one frame from the delta and the pointer events gathered so far. Names are looked up with
// names_.at() once the record has begun, which writes nothing and relies on the nameId() calls
// having registered them.
void ReplayRecorder::writeFeeds(const InputFeeds& f) {
  // Names first: a name record may not fall inside the frame record.
  for (const auto& b : f.buttons) nameId(b.name);
  for (const auto& b : f.keys) nameId(b.name);
  for (const auto& a : f.axes) nameId(a.name);
  put(file_, 'F');
  put(file_, lastDelta_);
  putEvents(file_, before_);
  putEvents(file_, during_);
  // The first frame counts as changed even if its feeds equal the default ones, because there is
  // no earlier frame to refer to.
  const bool changed = !haveLast_ || !(f == last_);
  put(file_, static_cast<uint8_t>(changed ? 1 : 0));
  if (!changed) return;
  put(file_, static_cast<uint16_t>(f.buttons.size()));
  for (const auto& b : f.buttons) putButton(file_, names_.at(b.name), b);
  put(file_, static_cast<uint16_t>(f.keys.size()));
  for (const auto& b : f.keys) putButton(file_, names_.at(b.name), b);
  // Mouse buttons are told apart by their place in the list; the 0 fills the name field and the
  // reader discards it.
  for (const auto& m : f.mouse) putButton(file_, 0, m);
  put(file_, static_cast<uint16_t>(f.axes.size()));
  for (const auto& a : f.axes) {
    put(file_, names_.at(a.name));
    put(file_, a.value);
    put(file_, a.analog);
    put(file_, a.fed);
  }
  put(file_, f.pointer);
  put(file_, static_cast<uint8_t>((f.pointerKnown ? 1 : 0) | (f.locked ? 2 : 0) | (f.visible ? 4 : 0)));
  put(file_, f.motion);
  put(file_, f.scroll);
  last_ = f;
  haveLast_ = true;
}

// Runs once for each set of feeds and drives the recording: it counts the frame, writes a
// checkpoint if one is due, then the frame, then any copies asked for. A write error closes the
// file and ends the recording, while the game runs on.
void ReplayRecorder::onFeeds(double realDelta) {
  if (!file_) return;
  InputFeeds f;
  Input::captureFeeds(f);
  lastDelta_ = realDelta;
  try {
    ++frames_;
    const long framesFrom = std::ftell(file_);
    const bool checkpoint = frames_ % kCheckpointFrames == 0 && Engine::exists();
    // Hashing walks the whole scene, so it is done only for a checkpoint or a waiting copy. Both
    // use the same value, taken before the frame's records are written.
    const uint64_t hash = (checkpoint || !saves_.empty()) && Engine::exists() ? stateHash(Engine::current()) : 0;
    // The checkpoint goes before its frame, so a replay has read it when it reaches that frame.
    if (checkpoint) {
      put(file_, 'H');
      put(file_, frames_);
      put(file_, hash);
    }
    writeFeeds(f);
    before_.clear();
    during_.clear();
    std::fflush(file_);
    // Reached after the flush, so the copies can read this frame from the file. A copy that fails
    // marks its own record and leaves the recording going.
    auto saves = std::move(saves_);
    saves_.clear();
    for (auto& s : saves) writeCopy(*s, framesFrom, hash);
  } catch (const ReplayError& e) {
    log::errorf("{}: {}; recording stopped", path_, e.what());
    std::fclose(file_);
    file_ = nullptr;
    for (auto& s : saves_) {
      s->state = ReplaySave::State::Failed;
      s->message = "the recording stopped: it could not be written";
    }
    saves_.clear();
  }
}

// The end hash is taken from the engine as it stands at this call, not in an input phase as the
// checkpoints are, and ReplayPlayer::outcome() compares it in the same way.
void ReplayRecorder::finish(const Engine& engine) {
  if (!file_) return;
  const uint64_t hash = stateHash(engine);
  put(file_, 'E');
  put(file_, frames_);
  put(file_, hash);
  std::fclose(file_);
  file_ = nullptr;
  log::infof("replay: {} frames recorded to {}; state hash {:016x}", frames_, path_, hash);
}

// ---- reading ----

ReplayReader::ReplayReader(const std::string& path) : path_(path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw ReplayError(fmt::format("{}: cannot open the replay: {}", path, std::strerror(errno)));
  char magic[8];
  read(magic, sizeof magic);
  if (std::memcmp(magic, kMagic, sizeof magic) != 0) damaged("this is not a replay file");
  header_.version = get<uint32_t>();
  if (header_.version < ReplayRecorder::kOldestVersion || header_.version > ReplayRecorder::kVersion)
    throw ReplayError(fmt::format("{}: a replay of format {}; this build reads formats {} to {}", path, header_.version,
                                  ReplayRecorder::kOldestVersion, ReplayRecorder::kVersion));
  header_.build = getString();
  header_.seed = get<uint64_t>();
  header_.width = get<int32_t>();
  header_.height = get<int32_t>();
  header_.dpi = get<int32_t>();
  header_.wallClock = getString();
  const auto headless = get<uint8_t>();
  if (headless > 1) damaged(fmt::format("a headless flag of {}", headless));
  header_.headless = headless == 1;
  header_.startScene = get<int32_t>();
  header_.sceneFile = getString();
  if (header_.version >= 3) header_.leadInFrames = get<uint64_t>();
  const auto settings = get<uint32_t>();
  for (uint32_t i = 0; i < settings; ++i) {
    // The key is read in a statement of its own because C++ does not fix the order in which
    // function arguments are evaluated, and the key comes first in the file.
    std::string k = getString();
    header_.settings.emplace_back(std::move(k), getString());
  }
  const auto entries = get<uint32_t>();
  for (uint32_t i = 0; i < entries; ++i) {
    std::string k = getString();
    const auto type = get<uint8_t>();
    if (type == 0) header_.store.emplace_back(std::move(k), StoredValue(static_cast<int>(get<int32_t>())));
    else if (type == 1) header_.store.emplace_back(std::move(k), StoredValue(get<float>()));
    else if (type == 2) header_.store.emplace_back(std::move(k), StoredValue(getString()));
    else damaged(fmt::format("a stored value of unknown type {}", type));
  }
}

ReplayReader::~ReplayReader() {
  if (file_) std::fclose(file_);
}

// The byte reported is the position after the last read, so it lies just past the faulty value
// rather than at its start.
void ReplayReader::damaged(const std::string& what) const {
  const long at = file_ ? std::ftell(file_) : -1;
  throw ReplayError(fmt::format("{}: damaged replay at byte {}: {}", path_, at, what));
}

void ReplayReader::read(void* out, std::size_t n) {
  if (std::fread(out, 1, n, file_) != n) damaged("the file ends in the middle of a record");
}

std::string ReplayReader::getString() {
  const auto n = get<uint32_t>();
  // A damaged length could ask for up to 4 GiB; texts over 1 MiB are refused before memory is set
  // aside for them.
  if (n > (1u << 20)) damaged(fmt::format("a text of {} bytes", n));
  std::string s(n, '\0');
  if (n) read(s.data(), n);
  return s;
}

const std::string& ReplayReader::name(uint16_t id) const {
  auto it = names_.find(id);
  if (it == names_.end()) damaged(fmt::format("control name {} used before it was named", id));
  return it->second;
}

InputFeeds::Button ReplayReader::getButton(uint16_t& id) {
  InputFeeds::Button b;
  id = get<uint16_t>();
  b.holders = get<uint32_t>();
  const auto flags = get<uint8_t>();
  b.pressed = flags & 1;
  b.released = flags & 2;
  return b;
}

// Reads records until a frame is complete. Names, checkpoints and the cut are stored on the way,
// so they are in place before the frame that needs them is returned. Once finished_ is set,
// further calls return nothing.
std::optional<ReplayFrame> ReplayReader::next() {
  while (!finished_) {
    int tag = std::fgetc(file_);
    if (tag == EOF) {
      // Cut off after a whole record: the recorded run ended without closing its file.
      finished_ = true;
      break;
    }
    switch (tag) {
      case 'N': {
        const auto id = get<uint16_t>();
        names_[id] = getString();
        break;
      }
      case 'H': {
        const auto frame = get<uint64_t>();
        checkpoints_.emplace_back(frame, get<uint64_t>());
        break;
      }
      case 'E': {
        const auto frames = get<uint64_t>();
        end_ = std::make_pair(frames, get<uint64_t>());
        finished_ = true;
        break;
      }
      case 'C': {
        // The format allows one cut per file, and none before version 3. It is also added to the
        // checkpoints, so the player compares its hash without a separate path.
        if (header_.version < 3 || cut_) damaged("a cut record where none belongs");
        const auto frame = get<uint64_t>();
        cut_ = std::make_pair(frame, get<uint64_t>());
        checkpoints_.push_back(*cut_);
        break;
      }
      case 'F': {
        ReplayFrame f;
        f.realDelta = get<double>();
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too.
        if (!(f.realDelta >= 0 && f.realDelta <= 1)) damaged(fmt::format("a frame of {} s", f.realDelta));
        for (auto* list : {&f.before, &f.during}) {
          const auto n = get<uint16_t>();
          for (uint16_t i = 0; i < n; ++i) {
            ReplayPointerEvent e;
            const auto kind = get<uint8_t>();
            if (kind > 2) damaged(fmt::format("a pointer event of unknown kind {}", kind));
            e.kind = static_cast<ui::EventSystem::PointerEventKind>(kind);
            e.id = get<int32_t>();
            e.at.x = get<float>();
            e.at.y = get<float>();
            list->push_back(e);
          }
        }
        // A 0 means the feeds equal those of the frame before, so last_ has to be updated whenever
        // a full set is read.
        if (get<uint8_t>() == 0) {
          f.feeds = last_;
          return f;
        }
        auto readButtons = [&](std::vector<InputFeeds::Button>& out) {
          const auto n = get<uint16_t>();
          for (uint16_t i = 0; i < n; ++i) {
            uint16_t id = 0;
            InputFeeds::Button b = getButton(id);
            b.name = name(id);
            out.push_back(std::move(b));
          }
        };
        readButtons(f.feeds.buttons);
        readButtons(f.feeds.keys);
        for (auto& m : f.feeds.mouse) {
          uint16_t unused = 0;
          m = getButton(unused);
        }
        const auto axes = get<uint16_t>();
        for (uint16_t i = 0; i < axes; ++i) {
          InputFeeds::Axis a;
          a.name = name(get<uint16_t>());
          read(a.value.data(), sizeof(float) * a.value.size());
          a.analog = get<uint32_t>();
          a.fed = get<uint32_t>();
          f.feeds.axes.push_back(std::move(a));
        }
        f.feeds.pointer = get<vec2>();
        const auto flags = get<uint8_t>();
        f.feeds.pointerKnown = flags & 1;
        f.feeds.locked = flags & 2;
        f.feeds.visible = flags & 4;
        f.feeds.motion = get<vec2>();
        f.feeds.scroll = get<float>();
        last_ = f.feeds;
        return f;
      }
      default: damaged(fmt::format("an unknown record '{}'", static_cast<char>(tag)));
    }
  }
  return std::nullopt;
}

// ---- playing back ----

namespace {
void dispatch(const ReplayPointerEvent& e) {
  switch (e.kind) {
    case ui::EventSystem::PointerEventKind::Down:
      // The recorded position is put in place before the press is handled; this is done for the
      // primary pointer alone.
      if (e.id == ui::kPrimaryPointer) Input::setPointerPosition(e.at);
      ui::EventSystem::pointerDown(e.id, e.at);
      break;
    case ui::EventSystem::PointerEventKind::Move: ui::EventSystem::pointerMove(e.id, e.at); break;
    case ui::EventSystem::PointerEventKind::Up: ui::EventSystem::pointerUp(e.id, e.at); break;
  }
}
}  // namespace

// The feed source runs inside engine.frame(), where the recorder's observer ran in the recorded
// run. step() must have set frame_ by then. The callback holds this pointer, hence the destructor
// that removes it.
ReplayPlayer::ReplayPlayer(ReplayReader& reader) : reader_(reader) {
  Input::setFeedSource([this] {
    if (!frame_) return;
    for (const ReplayPointerEvent& e : frame_->during) dispatch(e);
    Input::restoreFeeds(frame_->feeds);
    ++frames_;
    // The checkpoint is taken where the recording took it: in this frame's input phase.
    const auto& cps = reader_.checkpoints();
    while (checkpoint_ < cps.size() && cps[checkpoint_].first < frames_) ++checkpoint_;  // none taken: frames skipped
    std::optional<uint64_t> h;
    // Several checkpoints can name one frame: a copy saved at frame 120 has both the regular one
    // and the cut. The state is hashed once for them, and only the first mismatch is kept, as
    // later ones follow from it.
    for (; checkpoint_ < cps.size() && cps[checkpoint_].first == frames_ && Engine::exists(); ++checkpoint_) {
      if (!h) h = stateHash(Engine::current());
      if (divergence_.empty() && *h != cps[checkpoint_].second)
        divergence_ = fmt::format("the run parted from the recording by frame {} (state hash {:016x}, recorded {:016x})",
                                  frames_, *h, cps[checkpoint_].second);
    }
    // The cut is among the checkpoints, so h is set when its frame is reached.
    if (h && reader_.cut() && reader_.cut()->first == frames_) cutHash_ = h;
  });
}

ReplayPlayer::~ReplayPlayer() { Input::setFeedSource(nullptr); }

// The order repeats the recorded run: events from between frames first, then the frame, whose feed
// source supplies the rest. frames_ goes up in that callback, not here.
bool ReplayPlayer::step(Engine& engine) {
  frame_ = reader_.next();
  if (!frame_) return false;
  for (const ReplayPointerEvent& e : frame_->before) dispatch(e);
  engine.frame(frame_->realDelta);
  return true;
}

// Judges the run in order: a mismatch at a checkpoint outweighs the rest, then comes a cut, then a
// missing end record, and last the comparison of frame count and end hash.
ReplayOutcome ReplayPlayer::outcome(const Engine& engine) const {
  ReplayOutcome o;
  o.frames = frames_;
  o.hash = stateHash(engine);
  if (!divergence_.empty()) {
    o.message = divergence_;
    return o;
  }
  if (const auto cut = reader_.cut()) {
    // A copy saved during a run ends with a frame whose input-time state was written down.
    if (frames_ != cut->first || !cutHash_) {
      o.message = fmt::format("{} frames replayed of {} saved", frames_, cut->first);
    } else {
      // Reports the hash from the cut frame's input phase, since the engine has moved on by the
      // rest of that frame. It is known to match, as a difference would have set divergence_.
      o.hash = *cutHash_;
      o.matched = true;
      o.message = fmt::format("{} frames replayed ({} leading in); the run reached the saved moment as recorded (state hash {:016x})",
                              frames_, reader_.header().leadInFrames, o.hash);
    }
    return o;
  }
  // Without an end record there is no final hash to compare, so the run counts as matched once no
  // checkpoint differed.
  if (!reader_.end()) {
    o.message = fmt::format("{} frames replayed; the recording has no end (the recorded run stopped early), so only its "
                            "checkpoints were compared",
                            frames_);
    o.matched = true;
    return o;
  }
  const auto [frames, hash] = *reader_.end();
  if (frames != frames_) {
    o.message = fmt::format("{} frames replayed of {} recorded", frames_, frames);
  } else if (hash != o.hash) {
    o.message = fmt::format("the run ended in another state (state hash {:016x}, recorded {:016x})", o.hash, hash);
  } else {
    o.matched = true;
    o.message = fmt::format("{} frames replayed; the run ended as recorded (state hash {:016x})", frames_, o.hash);
  }
  return o;
}

}  // namespace platform
