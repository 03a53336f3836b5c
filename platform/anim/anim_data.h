#pragma once
// What content/anims/ holds, as loaded: rigs (named bones with their rest placement and the
// primitive limbs they carry), clips (keyed bone rotations and positions on one rig) and
// animator graphs (layers of states and transitions over one clip set).
//
//   content/anims/humanoid.rig.yaml        rig "humanoid"
//   content/anims/humanoid/*.clip.yaml     clip set "humanoid" (each file one clip)
//   content/anims/humanoid.graph.yaml      graph "humanoid"
//
// Keys are deltas from the rest pose: a bone's local rotation is rest × key, its local position
// rest + key. A bone a clip does not key stays at rest under that clip, so poses blend from
// identity and a clip moves only what it names.
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/render/primitive_mesh.h"

namespace platform::anim {

// A problem in an anim file: where it is and what was expected.
class AnimDataError : public std::runtime_error {
 public:
  AnimDataError(std::string file, int line, int column, std::string field, std::string message);
  std::string file;
  int line = 0;  // 1-based; 0 when unknown
  int column = 0;
  std::string field;  // "bones[3].limbs[0].mesh"
  std::string message;
};

// ---- Rigs ----

struct LimbDef {
  std::string name;
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  vec3 size{0.1f};  // the primitive's local scale
  vec3 offset{0};   // from the bone, in the bone's space
  quat rotation{1, 0, 0, 0};
  std::string part;  // the paint part colouring it
};

struct BoneDef {
  std::string name;
  int parent = -1;  // an earlier bone; -1 for the root
  vec3 position{0};  // rest, in the parent's space
  quat rotation{1, 0, 0, 0};
  std::vector<LimbDef> limbs;
};

// A paint part's default: a material of the asset table or a plain colour.
struct PartDef {
  std::string name;
  std::string material;  // asset name; empty when `colour` is used
  Colour colour;
};

// Upper bone, middle bone, end bone; `hint` is the way the middle joint bends, in figure space
// (knees forward, elbows back), used when the limb is straight and gives no bend of its own.
struct IKChainDef {
  int upper = -1, middle = -1, end = -1;
  vec3 hint{0, 0, 1};
  bool valid() const { return end >= 0; }
};

struct RigDef {
  std::string name;
  std::string file;
  std::vector<BoneDef> bones;  // parents before children
  std::vector<PartDef> parts;
  std::array<IKChainDef, 4> ik{};  // by AvatarIKGoal
  int head = -1;                    // the bone the look-at turns; it looks along its +Z at rest
  float headMaxAngle = 70;          // degrees the look-at may turn the head from the animated pose

  int boneIndex(std::string_view name) const;
  const PartDef* part(std::string_view name) const;
  // True when `bone` is `ancestor` or below it.
  bool isUnder(int bone, int ancestor) const;
};

// ---- Clips ----

struct RotationKey {
  float time = 0;
  quat value{1, 0, 0, 0};
  // The arc to the next key (the first, after the last), measured once at load so sampling
  // pays no arc cosine: its angle in radians, and whether the next key is on the far side.
  float arc = 0;
  bool flipNext = false;
};
// Fills each key's arc to its successor.
void measureArcs(std::vector<RotationKey>& keys);
struct PositionKey {
  float time = 0;
  vec3 value{0};
};

struct BoneTrack {
  int bone = -1;
  std::vector<RotationKey> rotation;  // sorted by time
  std::vector<PositionKey> position;
};

struct ClipDef {
  std::string name;
  std::string file;
  const RigDef* rig = nullptr;
  float length = 1;
  WrapMode wrapMode = WrapMode::Once;
  std::vector<AnimationEvent> events;
  std::vector<BoneTrack> tracks;
  std::vector<PositionKey> root;  // root motion: the figure's displacement since the clip's start

  bool loops() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }
  // The clip's own time for an unbounded play time (wrapped, mirrored or clamped).
  float localTime(double playTime) const;
  // Root displacement between two unbounded play times (whole loops counted).
  vec3 rootDelta(double from, double to) const;
};

struct ClipSet {
  std::string name;
  const RigDef* rig = nullptr;
  std::vector<std::unique_ptr<ClipDef>> clips;
  const ClipDef* find(std::string_view clipName) const;
};

// ---- Animator graphs ----

enum class ConditionTest { True, False, Trigger, Greater, Less, Equals, NotEquals };

struct ConditionDef {
  int parameter = -1;  // into GraphDef::parameters
  ConditionTest test = ConditionTest::True;
  float value = 0;
};

struct TransitionDef {
  int from = -1;  // -1: any state
  int to = 0;
  std::vector<ConditionDef> conditions;
  float blend = 0.25f;    // seconds of cross-fade
  float exitTime = -1;    // normalised time of `from` before which it is not taken; < 0: none
};

struct MotionDef {
  const ClipDef* clip = nullptr;
  float threshold = 0;
  float speed = 1;  // playback rate of the clip at this threshold (a run played faster as a sprint)
};

struct StateDef {
  std::string name;
  const ClipDef* clip = nullptr;  // a state with neither clip nor motions poses nothing
  int blendParameter = -1;        // a 1-D blend over `motions` by this float parameter
  std::vector<MotionDef> motions;  // ascending thresholds
  float speed = 1;
  bool empty() const { return !clip && motions.empty(); }
};

struct LayerDef {
  std::string name;
  float weight = 1;
  std::vector<std::string> mask;  // bones (with everything below them) this layer poses; empty: all
  int defaultState = 0;
  std::vector<StateDef> states;
  std::vector<TransitionDef> transitions;
  int stateIndex(std::string_view name) const;
};

struct GraphDef {
  std::string name;
  std::string file;
  const ClipSet* clips = nullptr;
  std::vector<AnimatorParameter> parameters;
  std::vector<LayerDef> layers;
};

// ---- Parsing (each throws AnimDataError) ----

std::unique_ptr<RigDef> parseRig(std::string_view yaml, const std::string& file, const std::string& name);
// `findRig` resolves the rig the clip names.
std::unique_ptr<ClipDef> parseClip(std::string_view yaml, const std::string& file, const std::string& defaultName,
                                   const std::function<const RigDef*(const std::string&)>& findRig);
std::unique_ptr<GraphDef> parseGraph(std::string_view yaml, const std::string& file, const std::string& name,
                                     const std::function<const ClipSet*(const std::string&)>& findClips);

// ---- The library: files under content/anims, loaded on first use and kept ----

class AnimLibrary {
 public:
  // The folder names resolve in; content/anims of the asset table's content folder by default.
  static void setRoot(std::string dir);
  static std::string root();
  // Null (and one error line naming the file, line and field) when missing or bad.
  static const RigDef* rig(std::string_view name);
  static const ClipSet* clipSet(std::string_view name);
  static const GraphDef* graph(std::string_view name);
  // A material of `colour` that lives for the program (figures paint limbs with it).
  static const Material* colourMaterial(const Colour& colour);
  // Every problem of every rig, clip and graph file under `dir` (content/anims).
  static std::vector<AnimDataError> check(const std::string& dir);
  // Forgets what was loaded (tests that rewrite files between cases).
  static void clear();
};

}  // namespace platform::anim
