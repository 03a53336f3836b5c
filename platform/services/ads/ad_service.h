#pragma once
// The local advertising service. It stands where a phone's advertising SDK would: it
// initialises with a completion callback, loads banners, interstitials and rewarded videos
// with a latency and a fill rate, shows them as overlays and raises their events.
//
// Threads: ad objects are made, loaded and shown from the main thread. Playback control
// (closing a full-screen ad, a video running out) may come from any thread, as an SDK's
// callbacks do. Whatever thread an event starts on, it is queued and delivered on the main
// thread, in the frame's presentation phase, to the handlers attached at that moment.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/ads/ad_types.h"

namespace platform::ads {

class RewardedVideoAd;

// Who answers a full-screen ad: the player (close control, the video's countdown), the
// headless run by itself (interstitials close after a second, videos play out), or a script
// step by step (`ads close`, `ads watch`).
enum class Control { Player, Auto, Manual };

struct ServiceConfig {
  double loadLatency = 1;       // real seconds from a load request to its answer
  double fillRate = 1;          // chance that a load is filled
  double rewardedLength = 5;    // real seconds a rewarded video plays
  double interstitialAutoClose = 1;  // real seconds an interstitial stays up when nobody answers it
  int initializationFrames = 3; // frames from initialise to its completion
  uint32_t fillSeed = 0x5eed;
  // ads.load_latency, ads.fill_rate, ads.rewarded_length (clamped to sane ranges).
  static ServiceConfig fromSettings();
};

namespace detail {
// The service-side record of one ad object. The fields under "service" belong to the
// service's lock; the handler lists are touched on the main thread only.
struct Unit {
  enum class State { Idle, Loading, Loaded, Showing, Destroyed };
  uint64_t id = 0;
  Format format = Format::Banner;
  std::string unitId;
  AdSize size;
  AdPosition position = AdPosition::Top;
  int x = 0, y = 0;  // density-independent, for AdPosition::Custom

  // service
  State state = State::Idle;
  double loadDueAt = 0;
  bool hidden = false;  // banners: hidden by the caller
  double shownAt = 0;   // full-screen: when it opened

  // main thread
  Event<> loaded;
  Event<const AdError&> failedToLoad;
  Event<> opening;
  Event<> closed;
  Event<const Reward&> rewarded;
};
}  // namespace detail

// What is on screen, for drawing and for scripts. Rects are in pixels.
struct Overlay {
  uint64_t id = 0;
  Format format = Format::Banner;
  std::string unitId;
  AdPosition position = AdPosition::Top;
  Rect rect;
  bool visible = false;
  double remaining = 0;  // rewarded videos: seconds left on the countdown
};

struct RequestRecord {
  Format format = Format::Banner;
  std::string unitId;
  AdRequest request;
};

class Service : public std::enable_shared_from_this<Service> {
 public:
  explicit Service(ServiceConfig config = {});
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // The running service (started by the services module), or null.
  static std::shared_ptr<Service> current();
  static void setCurrent(std::shared_ptr<Service> service);

  const ServiceConfig& config() const { return config_; }

  // Completes a few frames later; a call while one is under way starts it again, and every
  // waiting callback is called once when it completes. After completion, later calls
  // complete on the next frame.
  void initialize(std::function<void(const InitializationStatus&)> done);
  bool initialized() const;

  // The one rewarded-video object the service shares with every caller.
  std::shared_ptr<RewardedVideoAd> rewardedVideo();

  // Full-screen playback control; thread-safe.
  void setControl(Control control);
  Control control() const;
  // Closes the interstitial or rewarded video on screen (a video closed early pays nothing).
  bool closeFullScreen();
  // The same for one ad: false unless that interstitial or rewarded video is on screen.
  bool closeFullScreen(uint64_t id);
  // The rewarded video on screen plays out now: reward, then close.
  bool watchToEnd();

  std::vector<Overlay> overlays() const;
  std::optional<Overlay> fullScreen() const;
  int shownCount(Format format) const;
  std::optional<RequestRecord> lastRequest() const;

  // Once a frame on the main thread: answers due loads, completes initialisation, runs the
  // full-screen countdowns, then delivers queued events.
  void tick(double realNow);
  // Queues an event for the main thread; any thread.
  void post(std::string site, std::function<void()> event);
  // Stops answering: pending loads are dropped, overlays go, queued events are discarded.
  void shutdown();
  bool running() const;

  // For the ad objects.
  std::shared_ptr<detail::Unit> createUnit(Format format, std::string unitId, AdSize size, AdPosition position, int x,
                                           int y);
  // `unitId` replaces the unit's when given (the shared rewarded video loads for any unit).
  void load(const std::shared_ptr<detail::Unit>& unit, const AdRequest& request, const std::string* unitId = nullptr);
  bool show(const std::shared_ptr<detail::Unit>& unit);
  void setHidden(const std::shared_ptr<detail::Unit>& unit, bool hidden);
  void destroyUnit(const std::shared_ptr<detail::Unit>& unit);
  bool isLoaded(const detail::Unit& unit) const;
  bool isVisible(const detail::Unit& unit) const;
  Rect rectOf(const detail::Unit& unit) const;  // pixels

 private:
  double clockNow() const;
  Rect rectLocked(const detail::Unit& unit) const;
  void closeLocked(detail::Unit& unit, bool rewarded);
  bool closeShowing(std::optional<uint64_t> id);  // any full-screen ad when no id
  void postLocked(std::string site, std::function<void()> event);
  void raiseLater(const std::shared_ptr<detail::Unit>& unit, std::string site,
                  std::function<void(detail::Unit&)> raise);

  ServiceConfig config_;
  std::thread::id mainThread_;
  mutable std::mutex mutex_;
  bool running_ = true;
  double now_ = 0;
  Control control_;
  std::mt19937 fill_;
  uint64_t nextId_ = 1;
  std::vector<std::shared_ptr<detail::Unit>> units_;
  std::shared_ptr<RewardedVideoAd> rewarded_;
  // Initialisation
  bool initialized_ = false;
  bool initializing_ = false;
  int initFramesLeft_ = 0;
  std::vector<std::function<void(const InitializationStatus&)>> initCallbacks_;
  int shownInterstitials_ = 0;
  int shownRewarded_ = 0;
  std::optional<RequestRecord> lastRequest_;
  struct Queued {
    std::string site;
    std::function<void()> fn;
  };
  std::vector<Queued> queue_;
};

// Banner size in pixels for a size in density-independent units on the current screen.
float pixelsPerUnit();

}  // namespace platform::ads
