#pragma once
// The vocabulary of the advertising service: requests with extra parameters, banner sizes and
// places, errors, rewards, adapter states, and the handler lists its ad objects raise.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::ads {

enum class Format { Banner, Interstitial, Rewarded };
const char* formatName(Format f);

// One load request. Extras travel with it to the service ("npa" = "1": non-personalised ads).
class AdRequest {
 public:
  AdRequest& addExtra(std::string key, std::string value) {
    extras_[std::move(key)] = std::move(value);
    return *this;
  }
  std::optional<std::string> extra(const std::string& key) const {
    auto it = extras_.find(key);
    if (it == extras_.end()) return std::nullopt;
    return it->second;
  }
  const std::map<std::string, std::string>& extras() const { return extras_; }
  // "npa=1" style text for the log; "none" without extras.
  std::string describe() const;

 private:
  std::map<std::string, std::string> extras_;
};

// Banner sizes are in density-independent units (pixels divided by dpi / 160).
struct AdSize {
  int width = 0;
  int height = 0;
  bool fullWidthAdaptive = false;
  static AdSize adaptiveFullWidth() { return {0, 0, true}; }
  static AdSize custom(int w, int h) { return {w, h, false}; }
};

enum class AdPosition { Top, Bottom, Custom };

struct AdError {
  std::string message;
};

struct Reward {
  std::string type;
  double amount = 0;
};

struct AdapterStatus {
  std::string name;
  bool ready = false;
  std::string description;
};
using InitializationStatus = std::vector<AdapterStatus>;

// A screen rectangle: top-left corner and size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Handlers of one ad event. Handlers may be removed while the event is being raised; a removed
// handler is not called any more.
template <class... A>
class Event {
 public:
  using Handler = std::function<void(A...)>;
  int add(Handler h) {
    handlers_.emplace_back(++next_, std::move(h));
    return next_;
  }
  void remove(int token) {
    std::erase_if(handlers_, [token](const auto& p) { return p.first == token; });
  }
  void clear() { handlers_.clear(); }
  std::size_t size() const { return handlers_.size(); }
  void raise(A... args) {
    auto snapshot = handlers_;
    for (auto& [token, h] : snapshot) {
      bool live = std::any_of(handlers_.begin(), handlers_.end(), [t = token](const auto& p) { return p.first == t; });
      if (live) h(args...);
    }
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_ = 0;
};

}  // namespace platform::ads
