/*
 * Simulates an advertising service locally: ad units load after a set delay, may fail to fill,
 * appear as overlays and close by timer or by request. Calls from the ad objects change a unit's
 * state at once under one mutex, but their events only join a queue. Each tick advances the
 * countdown and the timers, takes the whole queue and runs it after releasing the lock. A unit
 * goes from Idle to Loading, Loaded and, for full-screen formats, Showing, then back to Idle;
 * Destroyed is final. Methods named with Locked, and raiseLater, expect the caller to hold the
 * mutex.
 */
#include "platform/services/ads/ad_service.h"

#include <algorithm>
#include <cmath>

#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/ads/rewarded_video_ad.h"

namespace platform::ads {
namespace {

// Clock readings are sums of 1/60 steps; a wait of exactly one second must end on frame 60.
constexpr double kTimeEpsilon = 1e-6;

// Handles remember the service that was in this slot when they were made, so replacing it with
// setCurrent affects only ads created afterwards.
std::shared_ptr<Service>& currentSlot() {
  static std::shared_ptr<Service> s;
  return s;
}

const char* stateName(detail::Unit::State s) {
  switch (s) {
    case detail::Unit::State::Idle: return "idle";
    case detail::Unit::State::Loading: return "loading";
    case detail::Unit::State::Loaded: return "loaded";
    case detail::Unit::State::Showing: return "showing";
    case detail::Unit::State::Destroyed: return "destroyed";
  }
  return "?";
}

}  // namespace

const char* formatName(Format f) {
  switch (f) {
    case Format::Banner: return "banner";
    case Format::Interstitial: return "interstitial";
    case Format::Rewarded: return "rewarded video";
  }
  return "?";
}

// Two extras come out as "a=1, b=2"; the separator is left off while the string is still empty.
std::string AdRequest::describe() const {
  if (extras_.empty()) return "no extras";
  std::string s;
  for (auto& [k, v] : extras_) s += (s.empty() ? "" : ", ") + k + "=" + v;
  return s;
}

// One unit is one pixel at 160 dpi, so 320 dpi gives 2.0. A zero or negative dpi falls back to
// 1.0, which also keeps rectLocked from dividing by zero.
float pixelsPerUnit() {
  float dpi = App::screen().dpi;
  return dpi > 0 ? dpi / 160.0f : 1.0f;
}

// Only these three values come from the settings; the other fields, such as interstitialAutoClose
// and fillSeed, keep the defaults of the struct.
ServiceConfig ServiceConfig::fromSettings() {
  ServiceConfig c;
  c.loadLatency = Settings::getNumber("ads.load_latency", c.loadLatency, 0.0, 600.0);
  c.fillRate = Settings::getNumber("ads.fill_rate", c.fillRate, 0.0, 1.0);
  c.rewardedLength = Settings::getNumber("ads.rewarded_length", c.rewardedLength, 0.0, 600.0);
  return c;
}

// Must run on the main thread, because the constructing thread is the one clockNow lets read the
// engine clock. Headless runs start in Auto so that full-screen ads close without a player.
Service::Service(ServiceConfig config)
    : config_(config),
      mainThread_(std::this_thread::get_id()),
      control_(App::headless() ? Control::Auto : Control::Player),
      fill_(config.fillSeed) {
  log::infof("ads: local advertising service started (load latency {}s, fill rate {}, rewarded length {}s)",
             config_.loadLatency, config_.fillRate, config_.rewardedLength);
}

Service::~Service() = default;

std::shared_ptr<Service> Service::current() { return currentSlot(); }
void Service::setCurrent(std::shared_ptr<Service> service) { currentSlot() = std::move(service); }

// Other threads, and runs without an engine, get the time of the last tick instead of touching the
// engine. Reading now_ needs the mutex, which load and show already hold.
double Service::clockNow() const {
  if (std::this_thread::get_id() == mainThread_ && Engine::exists()) return Engine::current().clock().unscaledTime;
  return now_;
}

bool Service::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

// Callbacks pile up until the countdown ends, so a restart delays the earlier ones too and then
// runs them all. After completion a further call sets a countdown of one tick just to deliver its
// callback; initialized_ stays true meanwhile.
void Service::initialize(std::function<void(const InitializationStatus&)> done) {
  std::lock_guard lock(mutex_);
  if (!running_) return;
  if (done) initCallbacks_.push_back(std::move(done));
  if (initialized_) {
    log::info("ads: initialise called again; already initialised");
    initializing_ = true;
    initFramesLeft_ = 1;
    return;
  }
  log::info(initializing_ ? "ads: initialisation restarted" : "ads: initialising");
  initializing_ = true;
  // At least one tick, so the callback never runs inside this call. With 3 frames it runs in the
  // third tick; 0 or less behaves as 1.
  initFramesLeft_ = std::max(1, config_.initializationFrames);
}

bool Service::initialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

std::shared_ptr<RewardedVideoAd> Service::rewardedVideo() {
  {
    std::lock_guard lock(mutex_);
    if (rewarded_) return rewarded_;
  }
  // Made outside the lock: the object registers its unit with the service.
  auto made = std::make_shared<RewardedVideoAd>(weak_from_this());
  std::lock_guard lock(mutex_);
  // Another thread may have stored an object while the lock was free; the first one stored wins,
  // so all callers share it. The object gets a weak reference, since a strong one would form a
  // cycle with rewarded_.
  if (!rewarded_) rewarded_ = std::move(made);
  return rewarded_;
}

void Service::setControl(Control control) {
  std::lock_guard lock(mutex_);
  control_ = control;
  // Indexed by the enum's value, so the names must stay in the order in which Control declares its
  // values.
  static const char* names[] = {"player", "automatic", "manual"};
  log::infof("ads: full-screen ads answered by: {}", names[static_cast<int>(control)]);
}

Control Service::control() const {
  std::lock_guard lock(mutex_);
  return control_;
}

// The fields are filled before locking because no other thread can see the unit yet. A unit made
// after shutdown still gets its own id, but it starts as Destroyed and never enters units_, so
// tick does not touch it.
std::shared_ptr<detail::Unit> Service::createUnit(Format format, std::string unitId, AdSize size, AdPosition position,
                                                  int x, int y) {
  auto unit = std::make_shared<detail::Unit>();
  unit->format = format;
  unit->unitId = std::move(unitId);
  unit->size = size;
  unit->position = position;
  unit->x = x;
  unit->y = y;
  std::lock_guard lock(mutex_);
  unit->id = nextId_++;
  if (!running_) {
    unit->state = detail::Unit::State::Destroyed;
    return unit;
  }
  units_.push_back(unit);
  if (format == Format::Banner) {
    if (position == AdPosition::Custom)
      log::infof("ads: banner view {} created for {} ({}x{} at {},{})", unit->id, unit->unitId, size.width, size.height, x,
                 y);
    else
      log::infof("ads: banner view {} created for {} ({} {})", unit->id, unit->unitId,
                 size.fullWidthAdaptive ? "full-width adaptive" : std::to_string(size.width) + "x" + std::to_string(size.height),
                 position == AdPosition::Top ? "top" : "bottom");
  } else {
    if (unit->unitId.empty())  // a rewarded video names its unit with each load
      log::infof("ads: {} {} created", formatName(format), unit->id);
    else
      log::infof("ads: {} {} created for {}", formatName(format), unit->id, unit->unitId);
  }
  return unit;
}

// Loading again while Loading or Loaded is allowed: it restarts the wait, and isLoaded is false
// until the new load succeeds. A refused load changes neither the unit's id nor lastRequest_.
void Service::load(const std::shared_ptr<detail::Unit>& unit, const AdRequest& request, const std::string* unitId) {
  std::lock_guard lock(mutex_);
  if (!running_ || unit->state == detail::Unit::State::Destroyed) {
    log::warnf("ads: {} {} cannot load: it is destroyed or the service has stopped", formatName(unit->format), unit->id);
    return;
  }
  if (unit->state == detail::Unit::State::Showing) {
    log::warnf("ads: {} {} cannot load while it is on screen", formatName(unit->format), unit->id);
    return;
  }
  if (unitId) unit->unitId = *unitId;
  unit->state = detail::Unit::State::Loading;
  // The result is decided in tick, so even with zero latency the ad is not loaded when this
  // returns.
  unit->loadDueAt = clockNow() + config_.loadLatency;
  lastRequest_ = RequestRecord{unit->format, unit->unitId, request};
  log::infof("ads: loading {} {} for {} ({})", formatName(unit->format), unit->id, unit->unitId, request.describe());
}

bool Service::show(const std::shared_ptr<detail::Unit>& unit) {
  std::lock_guard lock(mutex_);
  if (!running_ || unit->state != detail::Unit::State::Loaded) {
    log::warnf("ads: {} {} not shown: it is {}", formatName(unit->format), unit->id, stateName(unit->state));
    return false;
  }
  // Only one full-screen ad may be up at a time; banners do not count. fullScreen and watchToEnd
  // rely on this when they take the first match.
  for (auto& u : units_)
    if (u != unit && u->format != Format::Banner && u->state == detail::Unit::State::Showing) {
      log::warnf("ads: {} {} not shown: {} {} is on screen", formatName(unit->format), unit->id, formatName(u->format), u->id);
      return false;
    }
  unit->state = detail::Unit::State::Showing;
  unit->shownAt = clockNow();
  if (unit->format == Format::Interstitial) ++shownInterstitials_;
  if (unit->format == Format::Rewarded) ++shownRewarded_;
  log::infof("ads: showing {} {} for {}", formatName(unit->format), unit->id, unit->unitId);
  raiseLater(unit, "ad opening", [](detail::Unit& u) { u.opening.raise(); });
  return true;
}

// The flag is separate from the state, so a banner hidden while loading still loads and stays
// invisible until shown.
void Service::setHidden(const std::shared_ptr<detail::Unit>& unit, bool hidden) {
  std::lock_guard lock(mutex_);
  if (unit->state == detail::Unit::State::Destroyed) return;
  unit->hidden = hidden;
  log::infof("ads: banner view {} {}", unit->id, hidden ? "hidden" : "shown");
}

void Service::destroyUnit(const std::shared_ptr<detail::Unit>& unit) {
  std::lock_guard lock(mutex_);
  if (unit->state == detail::Unit::State::Destroyed) return;
  // Closing has to come before the erase, because closeLocked looks the unit up in units_. The
  // state turns Destroyed under the same lock, so the queued close event finds it destroyed and is
  // not raised.
  if (unit->state == detail::Unit::State::Showing) closeLocked(*unit, false);
  unit->state = detail::Unit::State::Destroyed;
  std::erase(units_, unit);
  log::infof("ads: {} {} destroyed", formatName(unit->format), unit->id);
}

bool Service::isLoaded(const detail::Unit& unit) const {
  std::lock_guard lock(mutex_);
  return unit.state == detail::Unit::State::Loaded;
}

// The same rule is written out in overlays, which already holds the lock; change both together.
bool Service::isVisible(const detail::Unit& unit) const {
  std::lock_guard lock(mutex_);
  if (unit.format == Format::Banner) return unit.state == detail::Unit::State::Loaded && !unit.hidden;
  return unit.state == detail::Unit::State::Showing;
}

Rect Service::rectOf(const detail::Unit& unit) const {
  std::lock_guard lock(mutex_);
  return rectLocked(unit);
}

// Pixels with the origin at the top left. Takes no lock, so that overlays can call it while
// holding the mutex.
Rect Service::rectLocked(const detail::Unit& unit) const {
  Screen screen = App::screen();
  float s = pixelsPerUnit();
  if (unit.format != Format::Banner) return {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
  float width = unit.size.fullWidthAdaptive ? static_cast<float>(screen.width) : unit.size.width * s;
  float height = unit.size.height * s;
  if (unit.size.fullWidthAdaptive) {
    // An anchored adaptive strip: about 15% of the screen's height, 50 to 90 units tall.
    float heightUnits = std::clamp(std::round(screen.height / s * 0.15f), 50.0f, 90.0f);
    height = heightUnits * s;
  }
  switch (unit.position) {
    case AdPosition::Top: return {(screen.width - width) / 2, 0, width, height};
    case AdPosition::Bottom: return {(screen.width - width) / 2, screen.height - height, width, height};
    case AdPosition::Custom: return {unit.x * s, unit.y * s, width, height};
  }
  return {};
}

bool Service::closeFullScreen() { return closeShowing(std::nullopt); }
bool Service::closeFullScreen(uint64_t id) { return closeShowing(id); }

// Without an id any full-screen ad matches. With one, a late request for an ad that is already
// gone returns false instead of closing its successor.
bool Service::closeShowing(std::optional<uint64_t> id) {
  std::lock_guard lock(mutex_);
  for (auto& u : units_)
    if (u->format != Format::Banner && u->state == detail::Unit::State::Showing && (!id || u->id == *id)) {
      if (u->format == Format::Rewarded) log::infof("ads: rewarded video {} closed before its end; no reward", u->id);
      closeLocked(*u, false);
      return true;
    }
  return false;
}

// The way to earn the reward without waiting for the timer, and the only one under Manual control,
// where tick closes nothing.
bool Service::watchToEnd() {
  std::lock_guard lock(mutex_);
  for (auto& u : units_)
    if (u->format == Format::Rewarded && u->state == detail::Unit::State::Showing) {
      closeLocked(*u, true);
      return true;
    }
  return false;
}

// Under the lock: the ad leaves the screen now; its events follow on the main thread.
void Service::closeLocked(detail::Unit& unit, bool rewarded) {
  unit.state = detail::Unit::State::Idle;
  // The caller passes a plain reference, but raiseLater needs the shared pointer, so it is found
  // again in units_. A unit no longer listed goes Idle without events.
  std::shared_ptr<detail::Unit> self;
  for (auto& u : units_)
    if (u.get() == &unit) self = u;
  if (!self) return;
  if (rewarded) {
    log::infof("ads: rewarded video {} watched to the end; reward", unit.id);
    // Queued ahead of the close event, so handlers hear of the reward first and can rely on it
    // when the ad closes.
    raiseLater(self, "ad rewarded", [](detail::Unit& u) { u.rewarded.raise(Reward{"reward", 1}); });
  }
  log::infof("ads: {} {} closed", formatName(unit.format), unit.id);
  raiseLater(self, "ad closed", [](detail::Unit& u) { u.closed.raise(); });
}

// Banners are listed even while hidden or not loaded, with visible set to false; full-screen ads
// appear only while showing.
std::vector<Overlay> Service::overlays() const {
  std::lock_guard lock(mutex_);
  std::vector<Overlay> out;
  for (auto& u : units_) {
    bool banner = u->format == Format::Banner;
    bool visible = banner ? (u->state == detail::Unit::State::Loaded && !u->hidden) : u->state == detail::Unit::State::Showing;
    if (!banner && !visible) continue;
    Overlay o;
    o.id = u->id;
    o.format = u->format;
    o.unitId = u->unitId;
    o.position = u->position;
    o.rect = rectLocked(*u);
    o.visible = visible;
    // Measured from the last tick, not the live clock: with a length of 30, an ad shown at 10.0
    // and a last tick at 22.0 leave 18. It stops at zero if the ad stays up longer, as it can
    // under Manual control.
    if (u->format == Format::Rewarded) o.remaining = std::max(0.0, config_.rewardedLength - (now_ - u->shownAt));
    out.push_back(std::move(o));
  }
  return out;
}

std::optional<Overlay> Service::fullScreen() const {
  for (auto& o : overlays())
    if (o.format != Format::Banner) return o;
  return std::nullopt;
}

// Counts are taken when show succeeds, so ads closed early are included; banners give 0.
int Service::shownCount(Format format) const {
  std::lock_guard lock(mutex_);
  return format == Format::Interstitial ? shownInterstitials_ : format == Format::Rewarded ? shownRewarded_ : 0;
}

std::optional<RequestRecord> Service::lastRequest() const {
  std::lock_guard lock(mutex_);
  return lastRequest_;
}

void Service::post(std::string site, std::function<void()> event) {
  std::lock_guard lock(mutex_);
  postLocked(std::move(site), std::move(event));
}

// Events offered after shutdown are dropped silently.
void Service::postLocked(std::string site, std::function<void()> event) {
  if (running_) queue_.push_back({std::move(site), std::move(event)});
}

void Service::raiseLater(const std::shared_ptr<detail::Unit>& unit, std::string site,
                         std::function<void(detail::Unit&)> raise) {
  // A weak pointer, so that a waiting event does not keep a discarded unit alive.
  std::weak_ptr<detail::Unit> weak = unit;
  postLocked(std::move(site), [weak, raise = std::move(raise)] {
    // An object destroyed since the event started hears nothing of it.
    if (auto u = weak.lock(); u && u->state != detail::Unit::State::Destroyed) raise(*u);
  });
}

// realNow must follow the same clock as clockNow, because it is compared with the loadDueAt and
// shownAt values taken from there.
void Service::tick(double realNow) {
  std::vector<Queued> due;
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    now_ = realNow;

    if (initializing_ && --initFramesLeft_ <= 0) {
      initializing_ = false;
      initialized_ = true;
      InitializationStatus status{{"local", true, "local advertising service"}};
      log::info("ads: initialisation complete");
      for (auto& cb : initCallbacks_)
        postLocked("ads initialisation complete", [cb = std::move(cb), status] { cb(status); });
      initCallbacks_.clear();
    }

    for (auto& u : std::vector(units_)) {
      if (u->state == detail::Unit::State::Loading && realNow + kTimeEpsilon >= u->loadDueAt) {
        // The draw lies in [0, 1), so a rate of 0 never fills; at 0.25 a draw of 0.1 fills and
        // 0.25 does not. A rate of 1 skips the draw and leaves the generator's sequence untouched.
        bool filled = config_.fillRate >= 1 || std::uniform_real_distribution<double>(0, 1)(fill_) < config_.fillRate;
        if (filled) {
          u->state = detail::Unit::State::Loaded;
          log::infof("ads: {} {} loaded for {}", formatName(u->format), u->id, u->unitId);
          raiseLater(u, "ad loaded", [](detail::Unit& x) { x.loaded.raise(); });
        } else {
          u->state = detail::Unit::State::Idle;
          log::infof("ads: {} {} for {} failed to load: no fill", formatName(u->format), u->id, u->unitId);
          raiseLater(u, "ad failed to load", [](detail::Unit& x) { x.failedToLoad.raise(AdError{"No fill"}); });
        }
      }
      // Under Player control an interstitial stays until closeFullScreen, while a rewarded video
      // still ends by itself at its full length. Auto also closes interstitials after
      // interstitialAutoClose seconds.
      if (u->state != detail::Unit::State::Showing || control_ == Control::Manual) continue;
      double shownFor = realNow - u->shownAt;
      if (u->format == Format::Interstitial && control_ == Control::Auto &&
          shownFor + kTimeEpsilon >= config_.interstitialAutoClose)
        closeLocked(*u, false);
      else if (u->format == Format::Rewarded && shownFor + kTimeEpsilon >= config_.rewardedLength)
        closeLocked(*u, true);
    }
    // Events queued earlier in this tick go out with this batch; those posted by the handlers
    // below land in the emptied queue and wait for the next tick.
    due.swap(queue_);
  }
  // Runs in queue order without the mutex, so a handler may call back into the service, for
  // example to load the next ad when one closes.
  for (auto& q : due) {
    if (Engine::exists())
      Engine::current().guard(nullptr, q.site.c_str(), q.fn);
    else
      q.fn();
  }
}

// Final for this service: initialize, load and show refuse once running_ is false. Handles still
// own their units, so each is marked Destroyed before the list is cleared. Waiting events and
// initialisation callbacks are discarded unrun.
void Service::shutdown() {
  std::lock_guard lock(mutex_);
  if (!running_) return;
  running_ = false;
  for (auto& u : units_) u->state = detail::Unit::State::Destroyed;
  units_.clear();
  queue_.clear();
  initCallbacks_.clear();
  log::info("ads: local advertising service stopped");
}

}  // namespace platform::ads
