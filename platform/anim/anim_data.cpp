/*
 * Turns YAML text into rig, clip and graph definitions, and answers the lookups and time
 * calculations made on them. A clip is checked against its rig and a graph against its clip set,
 * both fetched through callbacks, so names become indices or pointers while reading. Small typed
 * readers do the checking: each returns a usable value or ends in fail, which throws an
 * AnimDataError with the file, position and field. Within a definition the order of reading
 * matters, because later sections refer to earlier ones. The definitions keep plain pointers to
 * the rigs and clips they name, so those must outlive them.
 */
#include "platform/anim/anim_data.h"

#include "platform/anim/pose.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace platform::anim {
namespace {

// The file being read and what it describes, so every error says both.
struct Source {
  // A reference, so the caller's string must live as long as this Source. The text below is a copy
  // that the parsers change as they learn a clip's name or enter a layer.
  const std::string& file;
  std::string what;  // "rig humanoid"
};

// Never returns, which lets the value readers end with a call to it. An undefined node has no
// position to ask for, so it is reported at 0:0; yaml-cpp counts from zero, so a real mark gets 1
// added to both numbers.
[[noreturn]] void fail(const Source& src, const YAML::Node& n, const std::string& field, const std::string& message) {
  YAML::Mark m = n.IsDefined() ? n.Mark() : YAML::Mark::null_mark();
  int line = m.is_null() ? 0 : m.line + 1;
  int column = m.is_null() ? 0 : m.column + 1;
  throw AnimDataError(src.file, line, column, src.what + (field.empty() ? "" : ", " + field), message);
}

// Supplies the "found ..." half of the messages. It accepts undefined nodes, since a missing field
// often ends up here.
std::string describe(const YAML::Node& n) {
  if (!n.IsDefined() || n.IsNull()) return "nothing";
  if (n.IsScalar()) return "'" + n.Scalar() + "'";
  if (n.IsSequence()) return "a list";
  return "a mapping";
}

// Builds the path shown in errors: "bones[2]" and "name" give "bones[2].name", while an empty
// first part, used at the top level, adds no dot.
std::string join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "." + b; }
std::string item(const std::string& a, std::size_t i) { return a + "[" + std::to_string(i) + "]"; }

// Syntax errors get the same form as the format errors. Empty text parses to a null node, which
// the callers' requireMap then refuses.
YAML::Node parse(std::string_view yaml, const Source& src) {
  try {
    return YAML::Load(std::string(yaml));
  } catch (const YAML::ParserException& e) {
    throw AnimDataError(src.file, e.mark.line + 1, e.mark.column + 1, src.what, e.msg);
  }
}

// Has to run before keys are looked up in the node, because yaml-cpp throws its own error, without
// file or field, when a scalar is indexed by key.
void requireMap(const Source& src, const YAML::Node& n, const std::string& field) {
  if (!n.IsDefined() || !n.IsMap()) fail(src, n, field, "expected a mapping, found " + describe(n));
}

// A field the format requires; its absence is reported at the mapping that lacks it.
YAML::Node need(const Source& src, const YAML::Node& parent, const char* key, const std::string& field) {
  // A key written without a value still counts as defined here; the typed reader that takes the
  // result refuses it.
  YAML::Node n = parent[key];
  if (!n.IsDefined()) fail(src, parent, join(field, key), "missing");
  return n;
}

// Catches misspelt keys: a field the format does not have is an error, not a silent default.
void onlyKeys(const Source& src, const YAML::Node& n, const std::string& field, std::initializer_list<const char*> keys) {
  // Looks at one level only, so every nested mapping needs its own call with its own list of keys.
  for (auto it : n) {
    const std::string& k = it.first.Scalar();
    if (std::none_of(keys.begin(), keys.end(), [&](const char* key) { return k == key; })) {
      std::string list;
      for (const char* key : keys) list += std::string(list.empty() ? "" : ", ") + key;
      fail(src, it.first, join(field, k), "unknown field; expected one of " + list);
    }
  }
}

float number(const Source& src, const YAML::Node& n, const std::string& field) {
  if (n.IsDefined() && n.IsScalar()) {
    try {
      // The conversion throws on text such as "abc"; the empty catch lets that case fall through
      // to the shared error below. YAML can also spell infinity and not-a-number, which the finite
      // test keeps out of the definitions.
      float f = n.as<float>();
      if (std::isfinite(f)) return f;
    } catch (const YAML::Exception&) {
    }
  }
  fail(src, n, field, "expected a number, found " + describe(n));
}

// YAML scalars carry no type here, so a name written as 3 is taken as the text "3". An empty text
// is an error, so callers can rely on at least one character.
std::string text(const Source& src, const YAML::Node& n, const std::string& field) {
  if (!n.IsDefined() || !n.IsScalar() || n.Scalar().empty()) fail(src, n, field, "expected a text, found " + describe(n));
  return n.Scalar();
}

// Takes just these spellings; "on" or "TRUE" is an error.
bool boolean(const Source& src, const YAML::Node& n, const std::string& field) {
  if (n.IsDefined() && n.IsScalar()) {
    const std::string& s = n.Scalar();
    if (s == "true" || s == "True" || s == "yes") return true;
    if (s == "false" || s == "False" || s == "no") return false;
  }
  fail(src, n, field, "expected true or false, found " + describe(n));
}

// The size is checked before the items are read, and each item reports its own index, such as
// "position[1]".
vec3 vector3(const Source& src, const YAML::Node& n, const std::string& field) {
  if (!n.IsDefined() || !n.IsSequence() || n.size() != 3) fail(src, n, field, "expected a list of 3 numbers, found " + describe(n));
  return {number(src, n[0], field + "[0]"), number(src, n[1], field + "[1]"), number(src, n[2], field + "[2]")};
}

// Three numbers are Euler degrees (Z, then X, then Y); four are a quaternion [x, y, z, w].
quat rotation(const Source& src, const YAML::Node& n, const std::string& field) {
  if (!n.IsDefined()) fail(src, n, field, "missing");
  if (n.IsSequence() && n.size() == 3) return math::euler(vector3(src, n, field));
  if (n.IsSequence() && n.size() == 4) {
    // The constructor takes w first while the file puts it last, hence index 3 in front: [0, 0, 0,
    // 1] becomes the identity.
    quat q(number(src, n[3], field + "[3]"), number(src, n[0], field + "[0]"), number(src, n[1], field + "[1]"),
           number(src, n[2], field + "[2]"));
    // Normalising a zero quaternion would divide by zero. Other lengths are accepted and scaled to
    // 1, so rounded numbers in a file do no harm.
    if (glm::length(q) < 1e-6f) fail(src, n, field, "a quaternion of length 0 is no rotation");
    return glm::normalize(q);
  }
  fail(src, n, field, "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w], found " + describe(n));
}

// Works for an enum that has an enumNames overload, which also supplies the list in the error. The
// match is exact, including upper and lower case.
template <class E>
E enumValue(const Source& src, const YAML::Node& n, const std::string& field) {
  if (n.IsDefined() && n.IsScalar())
    for (auto& e : enumNames(E{}))
      if (n.Scalar() == e.name) return static_cast<E>(e.value);
  std::string list;
  for (auto& e : enumNames(E{})) list += std::string(list.empty() ? "" : ", ") + e.name;
  fail(src, n, field, "expected one of " + list + ", found " + describe(n));
}

// Three numbers give an opaque colour with alpha 1. Values are not clamped to 0 to 1.
Colour colour(const Source& src, const YAML::Node& n, const std::string& field) {
  if (n.IsDefined() && n.IsSequence() && (n.size() == 3 || n.size() == 4)) {
    Colour c{number(src, n[0], field + "[0]"), number(src, n[1], field + "[1]"), number(src, n[2], field + "[2]"),
             n.size() == 4 ? number(src, n[3], field + "[3]") : 1.0f};
    return c;
  }
  fail(src, n, field, "expected a colour [r, g, b] or [r, g, b, a], found " + describe(n));
}

// ---- rigs ----

int boneOf(const Source& src, const RigDef& rig, const YAML::Node& n, const std::string& field) {
  // Searches the bones read so far, so it is used for ik and lookAt after the bone list is
  // complete.
  std::string name = text(src, n, field);
  int b = rig.boneIndex(name);
  if (b < 0) fail(src, n, field, "no bone named '" + name + "' in rig " + rig.name);
  return b;
}

// Reads one limb; fields left out keep the defaults of LimbDef. The paint part is only read here:
// the caller checks it against the rig, which this function does not get.
LimbDef readLimb(const Source& src, const YAML::Node& n, const std::string& field, const BoneDef& bone, std::size_t index) {
  requireMap(src, n, field);
  onlyKeys(src, n, field, {"name", "mesh", "size", "offset", "rotation", "part"});
  LimbDef l;
  // An unnamed limb is called after its bone and its place in the list, counted from 0: the second
  // limb of "Spine" becomes "Spine_1".
  l.name = n["name"] ? text(src, n["name"], join(field, "name")) : bone.name + "_" + std::to_string(index);
  if (!n["mesh"]) fail(src, n, join(field, "mesh"), "a limb needs a mesh (Box, Sphere, Capsule or Cylinder)");
  l.mesh = enumValue<PrimitiveMesh>(src, n["mesh"], join(field, "mesh"));
  if (n["size"]) l.size = vector3(src, n["size"], join(field, "size"));
  if (n["offset"]) l.offset = vector3(src, n["offset"], join(field, "offset"));
  if (n["rotation"]) l.rotation = rotation(src, n["rotation"], join(field, "rotation"));
  if (n["part"]) l.part = text(src, n["part"], join(field, "part"));
  return l;
}

}  // namespace

// Puts the place and reason into what() as "file:line:column: field: message" and keeps the pieces
// apart as well. The base class is initialised before the members, so the strings are joined
// before they are moved from.
AnimDataError::AnimDataError(std::string file_, int line_, int column_, std::string field_, std::string message_)
    : std::runtime_error(file_ + ":" + std::to_string(line_) + ":" + std::to_string(column_) + ": " + field_ + ": " + message_),
      file(std::move(file_)),
      line(line_),
      column(column_),
      field(std::move(field_)),
      message(std::move(message_)) {}

// A linear search that gives -1 for an unknown name. parseRig relies on that both to refuse
// duplicates and to find parents.
int RigDef::boneIndex(std::string_view n) const {
  for (std::size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == n) return static_cast<int>(i);
  return -1;
}

// The pointer goes into the parts vector, so adding parts can invalidate it. Null means there is
// no such part.
const PartDef* RigDef::part(std::string_view n) const {
  for (auto& p : parts)
    if (p.name == n) return &p;
  return nullptr;
}

// Climbs the parent links until it meets the ancestor or a negative index. A bone counts as under
// itself, and a negative bone is under nothing. The climb ends because parseRig gives each child a
// higher index than its parent.
bool RigDef::isUnder(int bone, int ancestor) const {
  for (int b = bone; b >= 0; b = bones[static_cast<std::size_t>(b)].parent)
    if (b == ancestor) return true;
  return false;
}

// Reads parts, then bones, then ik and lookAt, whatever their order in the file: limbs name parts,
// and the last two name bones. The first error throws, so the caller never gets a half-read rig.
std::unique_ptr<RigDef> parseRig(std::string_view yaml, const std::string& file, const std::string& name) {
  Source src{file, "rig " + name};
  YAML::Node root = parse(yaml, src);
  requireMap(src, root, "");
  onlyKeys(src, root, "", {"bones", "parts", "ik", "lookAt"});
  auto rig = std::make_unique<RigDef>();
  rig->name = name;
  rig->file = file;

  if (YAML::Node parts = root["parts"]) {
    requireMap(src, parts, "parts");
    for (auto it : parts) {
      PartDef p;
      p.name = it.first.Scalar();
      std::string field = "parts." + p.name;
      if (it.second.IsScalar()) {
        const std::string& s = it.second.Scalar();
        // The prefix is 9 characters long, so a text of exactly that size has no name after it.
        // "material:Fur" passes and leaves "Fur".
        if (!s.starts_with("material:") || s.size() <= 9)
          fail(src, it.second, field, "expected \"material:NAME\" or a colour [r, g, b], found " + describe(it.second));
        p.material = s.substr(9);
      } else {
        p.colour = colour(src, it.second, field);
      }
      rig->parts.push_back(std::move(p));
    }
  }

  YAML::Node bones = root["bones"];
  // When the key is missing there is no node to point at, so the error is placed at the whole
  // mapping instead.
  if (!bones.IsSequence() || bones.size() == 0) fail(src, bones.IsDefined() ? bones : root, "bones", "a rig needs a list of bones");
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const YAML::Node& b = bones[i];
    std::string field = item("bones", i);
    requireMap(src, b, field);
    onlyKeys(src, b, field, {"name", "parent", "position", "rotation", "limbs"});
    BoneDef bone;
    bone.name = text(src, need(src, b, "name", field), join(field, "name"));
    // Checked before this bone is added, so a hit means an earlier one has the name. Tracks, masks
    // and chains find bones by name and need it to be unique.
    if (rig->boneIndex(bone.name) >= 0) fail(src, b["name"], join(field, "name"), "a second bone named '" + bone.name + "'");
    if (b["parent"]) {
      std::string parent = text(src, b["parent"], join(field, "parent"));
      // The current bone is not in the list yet, so a bone that names itself or a later one is
      // refused. This keeps parents at lower indices and rules out cycles.
      bone.parent = rig->boneIndex(parent);
      if (bone.parent < 0) fail(src, b["parent"], join(field, "parent"), "no bone '" + parent + "' before this one (parents come first)");
    } else if (i > 0) {
      // Keeps the rig a single tree. The first bone cannot name a parent either, since none comes
      // before it.
      fail(src, b, join(field, "parent"), "only the first bone is the root; this one needs a parent");
    }
    if (b["position"]) bone.position = vector3(src, b["position"], join(field, "position"));
    if (b["rotation"]) bone.rotation = rotation(src, b["rotation"], join(field, "rotation"));
    if (YAML::Node limbs = b["limbs"]) {
      if (!limbs.IsSequence()) fail(src, limbs, join(field, "limbs"), "expected a list of limbs, found " + describe(limbs));
      for (std::size_t l = 0; l < limbs.size(); ++l) {
        LimbDef limb = readLimb(src, limbs[l], item(join(field, "limbs"), l), bone, l);
        // A limb may go without a part, but a part it names must be declared.
        if (!limb.part.empty() && !rig->part(limb.part))
          fail(src, limbs[l]["part"], item(join(field, "limbs"), l) + ".part", "no paint part '" + limb.part + "' in parts");
        bone.limbs.push_back(std::move(limb));
      }
    }
    rig->bones.push_back(std::move(bone));
  }

  if (YAML::Node ik = root["ik"]) {
    requireMap(src, ik, "ik");
    for (auto it : ik) {
      std::string field = "ik." + it.first.Scalar();
      // The mapping's key is itself the goal and must be one of the enum's names.
      AvatarIKGoal goal = enumValue<AvatarIKGoal>(src, it.first, field);
      const YAML::Node& c = it.second;
      requireMap(src, c, field);
      onlyKeys(src, c, field, {"bones", "hint"});
      YAML::Node list = c["bones"];
      if (!list.IsSequence() || list.size() != 3)
        fail(src, list.IsDefined() ? list : c, join(field, "bones"), "expected [upper, middle, end] bones");
      IKChainDef chain;
      chain.upper = boneOf(src, *rig, list[0], join(field, "bones[0]"));
      chain.middle = boneOf(src, *rig, list[1], join(field, "bones[1]"));
      chain.end = boneOf(src, *rig, list[2], join(field, "bones[2]"));
      // The three bones must be directly linked, not merely ancestors: with a twist bone between
      // upper and middle the chain is refused.
      if (rig->bones[static_cast<std::size_t>(chain.middle)].parent != chain.upper ||
          rig->bones[static_cast<std::size_t>(chain.end)].parent != chain.middle)
        fail(src, list, join(field, "bones"), "each bone of the chain must be the parent of the next");
      if (c["hint"]) chain.hint = vector3(src, c["hint"], join(field, "hint"));
      // Also tests the default hint when the file gives none, because the next line divides by the
      // length. A hint of [0, 0, 2] is stored as [0, 0, 1], so only its direction counts.
      if (glm::length(chain.hint) < 1e-6f) fail(src, c["hint"], join(field, "hint"), "the bend hint needs a direction");
      chain.hint = glm::normalize(chain.hint);
      rig->ik[static_cast<std::size_t>(goal)] = chain;
    }
  }
  if (YAML::Node look = root["lookAt"]) {
    requireMap(src, look, "lookAt");
    onlyKeys(src, look, "lookAt", {"bone", "maxAngle"});
    rig->head = boneOf(src, *rig, need(src, look, "bone", "lookAt"), "lookAt.bone");
    // Out-of-range angles are clamped, not refused: 200 becomes 180 and -10 becomes 0.
    if (look["maxAngle"]) rig->headMaxAngle = std::clamp(number(src, look["maxAngle"], "lookAt.maxAngle"), 0.0f, 180.0f);
  }
  return rig;
}

// ---- clips ----

float ClipDef::localTime(double playTime) const {
  // Maps time since the start of play to a time within the clip. The first test guards the
  // divisions below against a length of 0.
  if (length <= 0) return 0;
  double len = length;
  switch (wrapMode) {
    case WrapMode::Loop: {
      // With a length of 2, time 5 gives 5 - 2 * 2 = 1, and time 2 gives 0, not 2. Rounding down
      // keeps negative times in range too: -0.5 gives 1.5. The sum is done in double so that long
      // play times keep their fractions.
      double t = playTime - std::floor(playTime / len) * len;
      return static_cast<float>(t);
    }
    case WrapMode::PingPong: {
      double pass = std::floor(playTime / len);
      double t = playTime - pass * len;
      // Odd passes run backwards: with a length of 2, time 2.5 is pass 1 with 0.5 left, which
      // gives 1.5. The test is against 0 and not 1 because the remainder of a negative odd pass is
      // -1.
      if (static_cast<long long>(pass) % 2 != 0) t = len - t;
      return static_cast<float>(t);
    }
    default:
      // The other modes hold the first or last moment outside the clip.
      return static_cast<float>(std::clamp(playTime, 0.0, len));
  }
}


// Gives how far the root track moves between two play times, not where it is. Without a track or a
// length the answer is zero, and swapping the two times flips the sign.
vec3 ClipDef::rootDelta(double from, double to) const {
  if (root.empty() || length <= 0) return vec3(0);
  if (!loops()) return samplePosition(root, localTime(to), length, false) - samplePosition(root, localTime(from), length, false);
  // A loop's displacement accumulates: each whole pass adds the track's end-to-start shift.
  double len = length;
  // Without this shift a step across the loop's seam would jump back to the start. Take length 2,
  // a track running from 0 to 3, at 2.25 at time 1.5 and at 0.75 at time 0.5: from 1.5 to 2.5 the
  // result is (3 + 0.75) - 2.25 = 1.5.
  vec3 perPass = samplePosition(root, length, length, false) - samplePosition(root, 0, length, false);
  auto at = [&](double t) {
    double pass = std::floor(t / len);
    return perPass * static_cast<float>(pass) + samplePosition(root, static_cast<float>(t - pass * len), length, false);
  };
  return at(to) - at(from);
}

// Stores with each key what blending towards the next one needs. It must run again if the keys
// change.
void measureArcs(std::vector<RotationKey>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const quat& a = keys[i].value;
    // The last key is paired with the first, which covers the seam of a loop. A single key is
    // paired with itself and gets an arc of 0.
    const quat& b = keys[(i + 1) % keys.size()].value;
    float c = glm::dot(a, b);
    // A quaternion and its negative are the same rotation; a negative dot product means the next
    // key must be flipped to turn the short way.
    keys[i].flipNext = c < 0;
    // The arc is half the angle of the turn: keys 90 degrees apart have a dot product of about
    // 0.707 and an arc of about 0.785 radians. Rounding can push the product just above 1, where
    // acos gives not-a-number, hence the limit.
    keys[i].arc = std::acos(std::min(std::abs(c), 1.0f));
  }
}

// Returns a pointer owned by the set, or null for an unknown name.
const ClipDef* ClipSet::find(std::string_view clipName) const {
  for (auto& c : clips)
    if (c->name == clipName) return c.get();
  return nullptr;
}

// Reads the rig and the length first, because tracks are checked against the one and key times
// against the other. The rig comes from findRig and is kept as a plain pointer.
std::unique_ptr<ClipDef> parseClip(std::string_view yaml, const std::string& file, const std::string& defaultName,
                                   const std::function<const RigDef*(const std::string&)>& findRig) {
  Source src{file, "clip " + defaultName};
  YAML::Node root = parse(yaml, src);
  requireMap(src, root, "");
  onlyKeys(src, root, "", {"name", "rig", "length", "wrapMode", "events", "bones", "root"});
  auto clip = std::make_unique<ClipDef>();
  clip->file = file;
  clip->name = root["name"] ? text(src, root["name"], "name") : defaultName;
  // From here on errors use the clip's own name, which may differ from the default one.
  src.what = "clip " + clip->name;
  std::string rigName = text(src, need(src, root, "rig", ""), "rig");
  clip->rig = findRig(rigName);
  if (!clip->rig) fail(src, root["rig"], "rig", "rig '" + rigName + "' did not load");
  if (root["length"]) clip->length = number(src, root["length"], "length");
  // Tested even when the file gives no length, so the default has to pass as well. The wrapping
  // code divides by this value.
  if (clip->length <= 0) fail(src, root["length"], "length", "a clip's length must be above 0");
  if (root["wrapMode"]) clip->wrapMode = enumValue<WrapMode>(src, root["wrapMode"], "wrapMode");
  // Default is settled here, so the finished clip never holds it. Once makes localTime clamp to
  // the clip's ends.
  if (clip->wrapMode == WrapMode::Default) clip->wrapMode = WrapMode::Once;

  // Reads the time of one key of a bone or root track. It uses the clip's length, which must be
  // set by now. The small slack lets a rounded last key pass, such as 1.00005 in a clip of length
  // 1, and the time is stored as written. Two keys may share a time, but none may go back.
  auto keyTime = [&](const YAML::Node& k, const std::string& field, float previous) {
    float t = number(src, need(src, k, "t", field), join(field, "t"));
    if (t < 0 || t > clip->length + 1e-4f) fail(src, k["t"], join(field, "t"), "a key's time must lie within 0 and the clip's length");
    if (t < previous) fail(src, k["t"], join(field, "t"), "keys must come in time order");
    return t;
  };

  if (YAML::Node events = root["events"]) {
    if (!events.IsSequence()) fail(src, events, "events", "expected a list of {time, method, argument}");
    for (std::size_t i = 0; i < events.size(); ++i) {
      std::string field = item("events", i);
      requireMap(src, events[i], field);
      onlyKeys(src, events[i], field, {"time", "method", "argument"});
      AnimationEvent e;
      e.time = number(src, need(src, events[i], "time", field), join(field, "time"));
      // Events have the same bounds as keys but no order check; they are stored in file order.
      if (e.time < 0 || e.time > clip->length + 1e-4f) fail(src, events[i]["time"], join(field, "time"), "an event's time must lie within 0 and the clip's length");
      e.method = text(src, need(src, events[i], "method", field), join(field, "method"));
      if (events[i]["argument"]) {
        if (!events[i]["argument"].IsScalar()) fail(src, events[i]["argument"], join(field, "argument"), "expected a text or number");
        // Kept as text whatever it looks like, so 5 is stored as "5".
        e.argument = events[i]["argument"].Scalar();
      }
      clip->events.push_back(std::move(e));
    }
  }

  if (YAML::Node rootKeys = root["root"]) {
    if (!rootKeys.IsSequence()) fail(src, rootKeys, "root", "expected a list of {t, pos} keys");
    float prev = 0;
    for (std::size_t i = 0; i < rootKeys.size(); ++i) {
      std::string field = item("root", i);
      requireMap(src, rootKeys[i], field);
      onlyKeys(src, rootKeys[i], field, {"t", "pos"});
      PositionKey k;
      // The stored time also becomes the lower limit for the next key.
      k.time = prev = keyTime(rootKeys[i], field, prev);
      k.value = vector3(src, need(src, rootKeys[i], "pos", field), join(field, "pos"));
      clip->root.push_back(k);
    }
  }

  YAML::Node bones = root["bones"];
  // A clip may leave out bones altogether, and the loop below then has nothing to read.
  if (bones.IsDefined() && !bones.IsMap()) fail(src, bones, "bones", "expected a mapping of bone names to key lists");
  for (auto it : bones) {
    std::string boneName = it.first.Scalar();
    std::string field = "bones." + boneName;
    BoneTrack track;
    track.bone = clip->rig->boneIndex(boneName);
    if (track.bone < 0) fail(src, it.first, field, "no bone named '" + boneName + "' in rig " + clip->rig->name);
    const YAML::Node& keys = it.second;
    if (!keys.IsSequence() || keys.size() == 0) fail(src, keys, field, "expected a list of keys {t, rot, pos}");
    float prev = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::string kf = item(field, i);
      requireMap(src, keys[i], kf);
      onlyKeys(src, keys[i], kf, {"t", "rot", "pos"});
      float t = prev = keyTime(keys[i], kf, prev);
      if (!keys[i]["rot"] && !keys[i]["pos"]) fail(src, keys[i], kf, "a key sets rot, pos or both");
      // Rotation and position go into separate lists, each with its own times. Keys at 0 and 1
      // with both and one at 0.5 with only rot give three rotation keys and two position keys, so
      // the two lists cannot share an index.
      if (keys[i]["rot"]) track.rotation.push_back({t, rotation(src, keys[i]["rot"], join(kf, "rot"))});
      if (keys[i]["pos"]) track.position.push_back({t, vector3(src, keys[i]["pos"], join(kf, "pos"))});
    }
    // Has to wait until the whole list is read, because the last key's arc leads back to the
    // first.
    measureArcs(track.rotation);
    clip->tracks.push_back(std::move(track));
  }
  return clip;
}

// ---- graphs ----

int LayerDef::stateIndex(std::string_view n) const {
  // Gives -1 for an unknown name; in a transition's from that same value stands for Any, so the
  // parser tests the result before storing it.
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

namespace {

// Serves both to refuse a second parameter of the same name and to resolve the names in conditions
// and blends.
int parameterIndex(const GraphDef& g, std::string_view name) {
  for (std::size_t i = 0; i < g.parameters.size(); ++i)
    if (g.parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string trim(std::string s) {
  // The character is taken as unsigned because isspace is undefined for negative values, which
  // bytes beyond ASCII can be. A text of blanks only becomes empty.
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

// "jump" (a bool is true, a trigger is set), "!grounded", "speed > 0.1", "Weapon == 2".
ConditionDef readCondition(const Source& src, const GraphDef& g, const YAML::Node& n, const std::string& field) {
  // Splits the text at an operator if it has one, then checks that the parameter's type allows
  // that kind of test.
  std::string s = trim(text(src, n, field));
  ConditionDef c;
  std::string name = s;
  std::string op;
  std::string operand;
  for (const char* o : {"==", "!=", ">", "<"}) {
    std::size_t at = s.find(o);
    // An operator at the very start has no name before it and is not split off. There is no ">=":
    // "speed >= 3" splits at ">" and leaves "= 3", which is refused as a number below.
    if (at != std::string::npos && at > 0) {
      name = trim(s.substr(0, at));
      op = o;
      operand = trim(s.substr(at + std::string(o).size()));
      break;
    }
  }
  // A leading "!" means "not" only without an operator; in "Weapon != 2" the mark belongs to the
  // comparison.
  bool negated = op.empty() && name.starts_with("!");
  if (negated) name = trim(name.substr(1));
  c.parameter = parameterIndex(g, name);
  if (c.parameter < 0) fail(src, n, field, "no parameter '" + name + "' declared in parameters");
  AnimatorParameterType type = g.parameters[static_cast<std::size_t>(c.parameter)].type;
  if (op.empty()) {
    // A trigger can only be tested for being set, so "!jump" is refused when jump is a trigger and
    // allowed when it is a bool.
    if (type == AnimatorParameterType::Trigger && !negated) c.test = ConditionTest::Trigger;
    else if (type == AnimatorParameterType::Bool) c.test = negated ? ConditionTest::False : ConditionTest::True;
    else fail(src, n, field, "'" + name + "' is not a bool or trigger; compare it (" + name + " > 0.5)");
    return c;
  }
  if (type != AnimatorParameterType::Float && type != AnimatorParameterType::Int)
    fail(src, n, field, "'" + name + "' is a bool or trigger; name it alone (" + name + " or !" + name + ")");
  // Equality is kept for whole numbers, since a float that changes over time seldom hits a value
  // exactly.
  if ((op == "==" || op == "!=") && type != AnimatorParameterType::Int)
    fail(src, n, field, "compare the float '" + name + "' with > or <, not " + op);
  try {
    std::size_t used = 0;
    c.value = std::stof(operand, &used);
    // stof stops quietly at the first character it cannot use, so "3abc" would pass as 3 without
    // this test. An empty operand makes stof itself throw, and both end in the same error.
    if (used != operand.size()) throw std::invalid_argument(operand);
  } catch (const std::exception&) {
    fail(src, n, field, "expected a number after " + op + ", found '" + operand + "'");
  }
  c.test = op == ">" ? ConditionTest::Greater : op == "<" ? ConditionTest::Less : op == "==" ? ConditionTest::Equals : ConditionTest::NotEquals;
  return c;
}

// Looks only in the graph's own clip set, so g.clips must be set before states are read.
const ClipDef* clipOf(const Source& src, const GraphDef& g, const YAML::Node& n, const std::string& field) {
  std::string name = text(src, n, field);
  const ClipDef* c = g.clips->find(name);
  if (!c) fail(src, n, field, "no clip '" + name + "' in clip set " + g.clips->name);
  return c;
}

}  // namespace

// Resolves the clip set, then the parameters, then each layer with its states before its
// transitions. Each step looks up names from the ones before, so the order must stay.
std::unique_ptr<GraphDef> parseGraph(std::string_view yaml, const std::string& file, const std::string& name,
                                     const std::function<const ClipSet*(const std::string&)>& findClips) {
  Source src{file, "graph " + name};
  YAML::Node root = parse(yaml, src);
  requireMap(src, root, "");
  onlyKeys(src, root, "", {"clips", "parameters", "layers"});
  auto g = std::make_unique<GraphDef>();
  g->name = name;
  g->file = file;
  std::string setName = text(src, need(src, root, "clips", ""), "clips");
  g->clips = findClips(setName);
  if (!g->clips) fail(src, root["clips"], "clips", "clip set '" + setName + "' did not load");

  if (YAML::Node params = root["parameters"]) {
    if (!params.IsSequence()) fail(src, params, "parameters", "expected a list of {name, kind}");
    for (std::size_t i = 0; i < params.size(); ++i) {
      std::string field = item("parameters", i);
      const YAML::Node& p = params[i];
      requireMap(src, p, field);
      onlyKeys(src, p, field, {"name", "kind", "defaultFloat", "defaultInt", "defaultBool"});
      AnimatorParameter ap;
      ap.name = text(src, need(src, p, "name", field), join(field, "name"));
      if (parameterIndex(*g, ap.name) >= 0) fail(src, p["name"], join(field, "name"), "a second parameter named '" + ap.name + "'");
      if (p["kind"]) ap.type = enumValue<AnimatorParameterType>(src, p["kind"], join(field, "kind"));
      if (p["defaultFloat"]) ap.defaultFloat = number(src, p["defaultFloat"], join(field, "defaultFloat"));
      // Read as a number and cut to a whole one, so 2.7 becomes 2.
      if (p["defaultInt"]) ap.defaultInt = static_cast<int>(number(src, p["defaultInt"], join(field, "defaultInt")));
      if (p["defaultBool"]) ap.defaultBool = boolean(src, p["defaultBool"], join(field, "defaultBool"));
      g->parameters.push_back(std::move(ap));
    }
  }

  YAML::Node layers = root["layers"];
  if (!layers.IsSequence() || layers.size() == 0) fail(src, layers.IsDefined() ? layers : root, "layers", "a graph needs a list of layers");
  for (std::size_t li = 0; li < layers.size(); ++li) {
    const YAML::Node& ln = layers[li];
    std::string lf = item("layers", li);
    requireMap(src, ln, lf);
    onlyKeys(src, ln, lf, {"name", "weight", "mask", "default", "states", "transitions"});
    LayerDef layer;
    layer.name = text(src, need(src, ln, "name", lf), join(lf, "name"));
    // Errors inside the layer now carry its name, so their paths start at "states" or
    // "transitions" without the layer's index.
    src.what = "graph " + name + ", layer " + layer.name;
    if (ln["weight"]) layer.weight = math::clamp01(number(src, ln["weight"], "weight"));
    if (YAML::Node mask = ln["mask"]) {
      if (!mask.IsSequence()) fail(src, mask, "mask", "expected a list of bone names");
      for (std::size_t i = 0; i < mask.size(); ++i) {
        std::string bone = text(src, mask[i], item("mask", i));
        // The mask is checked against the rig of the clip set but stored by name, not by index.
        if (g->clips->rig->boneIndex(bone) < 0) fail(src, mask[i], item("mask", i), "no bone named '" + bone + "' in rig " + g->clips->rig->name);
        layer.mask.push_back(bone);
      }
    }
    YAML::Node states = ln["states"];
    if (!states.IsSequence() || states.size() == 0) fail(src, states.IsDefined() ? states : ln, "states", "a layer needs a list of states");
    for (std::size_t si = 0; si < states.size(); ++si) {
      const YAML::Node& sn = states[si];
      std::string sf = item("states", si);
      requireMap(src, sn, sf);
      onlyKeys(src, sn, sf, {"name", "clip", "blend", "speed"});
      StateDef st;
      st.name = text(src, need(src, sn, "name", sf), join(sf, "name"));
      if (layer.stateIndex(st.name) >= 0) fail(src, sn["name"], join(sf, "name"), "a second state named '" + st.name + "'");
      // Having neither is allowed here; such a state keeps its default clip and an empty motion
      // list.
      if (sn["clip"] && sn["blend"]) fail(src, sn, sf, "a state holds a clip or a blend, not both");
      if (sn["clip"]) st.clip = clipOf(src, *g, sn["clip"], join(sf, "clip"));
      if (YAML::Node b = sn["blend"]) {
        std::string bf = join(sf, "blend");
        requireMap(src, b, bf);
        onlyKeys(src, b, bf, {"parameter", "motions"});
        std::string param = text(src, need(src, b, "parameter", bf), join(bf, "parameter"));
        st.blendParameter = parameterIndex(*g, param);
        // The sign is tested first, so an undeclared parameter never indexes the list.
        if (st.blendParameter < 0 || g->parameters[static_cast<std::size_t>(st.blendParameter)].type != AnimatorParameterType::Float)
          fail(src, b["parameter"], join(bf, "parameter"), "a blend follows a declared Float parameter; '" + param + "' is none");
        YAML::Node motions = b["motions"];
        if (!motions.IsSequence() || motions.size() == 0) fail(src, motions.IsDefined() ? motions : b, join(bf, "motions"), "expected a list of {clip, threshold}");
        for (std::size_t mi = 0; mi < motions.size(); ++mi) {
          std::string mf = item(join(bf, "motions"), mi);
          requireMap(src, motions[mi], mf);
          onlyKeys(src, motions[mi], mf, {"clip", "threshold", "speed"});
          MotionDef m;
          m.clip = clipOf(src, *g, need(src, motions[mi], "clip", mf), join(mf, "clip"));
          m.threshold = number(src, need(src, motions[mi], "threshold", mf), join(mf, "threshold"));
          if (motions[mi]["speed"]) {
            m.speed = number(src, motions[mi]["speed"], join(mf, "speed"));
            if (m.speed <= 0) fail(src, motions[mi]["speed"], join(mf, "speed"), "a motion's speed must be above 0");
          }
          // Equal thresholds are refused too: 0, 2, 6 passes and 0, 2, 2 does not. Neighbouring
          // motions therefore have a gap above zero between them.
          if (!st.motions.empty() && m.threshold <= st.motions.back().threshold)
            fail(src, motions[mi]["threshold"], join(mf, "threshold"), "thresholds must rise from one motion to the next");
          st.motions.push_back(m);
        }
      }
      // Unlike a motion's speed, a state's speed may be 0 or negative.
      if (sn["speed"]) st.speed = number(src, sn["speed"], join(sf, "speed"));
      layer.states.push_back(std::move(st));
    }
    // Without this key the layer keeps the default state index of LayerDef.
    if (ln["default"]) {
      std::string d = text(src, ln["default"], "default");
      layer.defaultState = layer.stateIndex(d);
      if (layer.defaultState < 0) fail(src, ln["default"], "default", "no state named '" + d + "'");
    }
    if (YAML::Node trans = ln["transitions"]) {
      if (!trans.IsSequence()) fail(src, trans, "transitions", "expected a list of {from, to, when, blend, exitTime}");
      for (std::size_t ti = 0; ti < trans.size(); ++ti) {
        const YAML::Node& tn = trans[ti];
        std::string tf = item("transitions", ti);
        requireMap(src, tn, tf);
        onlyKeys(src, tn, tf, {"from", "to", "when", "blend", "exitTime"});
        TransitionDef t;
        std::string from = text(src, need(src, tn, "from", tf), join(tf, "from"));
        if (from == "Any") {
          // Any is stored as -1. The word is tested before the state names, so a state called Any
          // cannot be named as a source.
          t.from = -1;
        } else {
          t.from = layer.stateIndex(from);
          if (t.from < 0) fail(src, tn["from"], join(tf, "from"), "no state named '" + from + "' (or Any)");
        }
        std::string to = text(src, need(src, tn, "to", tf), join(tf, "to"));
        // The states are complete by now, so a transition may lead to any state of its own layer,
        // but not to one in another.
        t.to = layer.stateIndex(to);
        if (t.to < 0) fail(src, tn["to"], join(tf, "to"), "no state named '" + to + "'");
        if (YAML::Node when = tn["when"]) {
          // A single condition may be written without a list; both forms fill the same vector.
          if (when.IsScalar()) {
            t.conditions.push_back(readCondition(src, *g, when, join(tf, "when")));
          } else {
            if (!when.IsSequence()) fail(src, when, join(tf, "when"), "expected a condition or a list of conditions");
            for (std::size_t ci = 0; ci < when.size(); ++ci)
              t.conditions.push_back(readCondition(src, *g, when[ci], item(join(tf, "when"), ci)));
          }
        }
        // A negative blend time becomes 0 instead of an error.
        if (tn["blend"]) t.blend = std::max(0.0f, number(src, tn["blend"], join(tf, "blend")));
        if (tn["exitTime"]) {
          t.exitTime = number(src, tn["exitTime"], join(tf, "exitTime"));
          // Negative values are refused because a negative exit time means "none" in the two tests
          // below.
          if (t.exitTime < 0) fail(src, tn["exitTime"], join(tf, "exitTime"), "an exit time is a normalised time of 0 or more");
        }
        // With neither there would be nothing to say when the transition fires.
        if (t.conditions.empty() && t.exitTime < 0)
          fail(src, tn, tf, "a transition needs conditions (when), an exit time, or both");
        if (t.from < 0 && t.exitTime >= 0) fail(src, tn["exitTime"], join(tf, "exitTime"), "a transition from Any has no state to time its exit by");
        layer.transitions.push_back(std::move(t));
      }
    }
    // Takes the layer's name off again, so an error found before the next layer's name is read
    // does not blame this one.
    src.what = "graph " + name;
    g->layers.push_back(std::move(layer));
  }
  return g;
}

}  // namespace platform::anim
