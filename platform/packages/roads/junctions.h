#pragma once
// Who may cross a junction: an AI vehicle about to enter one claims it and the others coming to
// it wait short of it until the claim is given up (the holder has driven out) or goes stale
// (not renewed for `kStale` seconds of game time: the holder stopped driving or vanished).
namespace platform::roads {

class Junctions {
 public:
  static constexpr float kStale = 0.5f;
  // True when `who` holds the junction at `node` now (taking it if free); renews the claim.
  static bool claim(int node, const void* who, float now);
  static void release(int node, const void* who);
  static void releaseAll(const void* who);
  static void clear();
};

}  // namespace platform::roads
