/*
 * Adds the advertising module to the app and gives scenario scripts a command to steer ads and
 * named values to read ad and analytics state. Each handler looks its service up when it runs, so
 * registration can come before the services exist. With no advertising service running, the ads
 * values raise a script error; with no analytics service, its values fall back to false, empty
 * text or zero.
 */
#include "platform/services/module.h"

#include <cmath>

#include "platform/app/app.h"
#include "platform/app/scenario.h"
#include "platform/services/ads/ads_module.h"
#include "platform/services/analytics/analytics_service.h"
#include "platform/ui/module.h"

namespace platform::services {
namespace {

ads::Service& runningAds() {
  auto s = ads::Service::current();
  if (!s) throw scenario::ScriptError("the advertising service is not running");
  return *s;
}

// Tells the two kinds of banner apart by position alone: a custom position means the big one, any
// other the ordinary one. The first match wins, and an empty result means no such banner is among
// the overlays. A banner that is found may still be hidden, which is why callers test its visible
// flag as well.
std::optional<ads::Overlay> banner(bool big) {
  for (auto& o : runningAds().overlays())
    if (o.format == ads::Format::Banner && (o.position == ads::AdPosition::Custom) == big) return o;
  return std::nullopt;
}

void registerScenario() {
  using scenario::Args;
  using scenario::Context;
  scenario::addCommand("ads", "ads manual | auto | close | watch", [](Context&, const Args& a) {
    if (a.size() != 1) throw scenario::ScriptError("usage: ads manual | auto | close | watch");
    ads::Service& s = runningAds();
    const std::string& what = a[0];
    if (what == "manual") s.setControl(ads::Control::Manual);
    else if (what == "auto") s.setControl(ads::Control::Auto);
    else if (what == "close") {
      // A script error stands for a wrongly written command or a service that is not running;
      // Failure stands for a well-formed command that finds nothing to act on.
      if (!s.closeFullScreen()) throw scenario::Failure("ads close: no interstitial or rewarded video is on screen");
    } else if (what == "watch") {
      if (!s.watchToEnd()) throw scenario::Failure("ads watch: no rewarded video is on screen");
    } else {
      throw scenario::ScriptError("usage: ads manual | auto | close | watch (found '" + what + "')");
    }
  });
  scenario::addRoot("ads.shown.interstitial", 0, [](Context&, const Args&) {
    return Value::of(static_cast<double>(runningAds().shownCount(ads::Format::Interstitial)), true);
  });
  scenario::addRoot("ads.shown.rewarded", 0, [](Context&, const Args&) {
    return Value::of(static_cast<double>(runningAds().shownCount(ads::Format::Rewarded)), true);
  });
  scenario::addRoot("ads.showing", 0, [](Context&, const Args&) {
    auto full = runningAds().fullScreen();
    // Any full-screen ad that is not an interstitial reads as "rewarded".
    return Value::of(std::string(full ? (full->format == ads::Format::Interstitial ? "interstitial" : "rewarded") : "none"));
  });
  scenario::addRoot("ads.initialized", 0, [](Context&, const Args&) { return Value::of(runningAds().initialized()); });
  scenario::addRoot("ads.banner.visible", 0, [](Context&, const Args&) {
    auto b = banner(false);
    return Value::of(b && b->visible);
  });
  scenario::addRoot("ads.bigbanner.visible", 0, [](Context&, const Args&) {
    auto b = banner(true);
    return Value::of(b && b->visible);
  });
  // [x, y, width, height] in density-independent units, as the big banner was asked for.
  scenario::addRoot("ads.bigbanner.rect", 0, [](Context&, const Args&) {
    auto b = banner(true);
    if (!b) return Value::null();
    // Dividing turns the overlay's pixels back into units: at 3 pixels per unit, a width of 960
    // reads as 320.
    float s = ads::pixelsPerUnit();
    Value v;
    v.kind = Value::Kind::Vector;
    v.vector = {b->rect.x / s, b->rect.y / s, b->rect.width / s, b->rect.height / s};
    return v;
  });
  scenario::addRoot("ads.requests.last.npa", 0, [](Context&, const Args&) {
    auto r = runningAds().lastRequest();
    if (!r) return Value::null();
    auto npa = r->request.extra("npa");
    // Null covers two cases a script cannot tell apart here: no request yet, or a last request
    // without this extra.
    return npa ? Value::of(*npa) : Value::null();
  });
  scenario::addRoot("ads.requests.last.unit", 0, [](Context&, const Args&) {
    auto r = runningAds().lastRequest();
    return r ? Value::of(r->unitId) : Value::null();
  });
  scenario::addRoot("analytics.available", 0, [](Context&, const Args&) {
    auto* s = analytics::Service::current();
    return Value::of(s && s->available());
  });
  scenario::addRoot("analytics.last", 0, [](Context&, const Args&) {
    auto* s = analytics::Service::current();
    return Value::of(s ? s->lastEvent() : std::string());
  });
  scenario::addRoot("analytics.sent", 0, [](Context&, const Args&) {
    auto* s = analytics::Service::current();
    return Value::of(static_cast<double>(s ? s->sentCount() : 0), true);
  });
}

}  // namespace

void registerModule() {
  // Repeat calls return early, so neither the module nor the script names are registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  ui::registerModule();  // the overlays are interface objects
  App::addModule(&ads::adsModule());
  registerScenario();
}

}  // namespace platform::services
