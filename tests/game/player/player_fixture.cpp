/*
 * Builds the on-foot character that the player tests share by assembling a scene as YAML text and
 * loading it. SetUp registers modules, systems, clips and templates, and only then can build() or
 * buildScene() create objects that name them. build() joins the body, six guns, thrower and baton
 * into one text, because the parts refer to each other by id, and then fills the pointers the
 * tests use. draw() and the header's helpers advance the game in whole frames.
 */
#include "tests/game/player/player_fixture.h"

#include <yaml-cpp/yaml.h>

#include "game/npc/module.h"
#include "game/player/module.h"
#include "platform/anim/module.h"
#include "platform/audio/module.h"
#include "platform/input/module.h"
#include "platform/core/assets.h"
#include "platform/core/transform.h"
#include "platform/packages/tactical/module.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/store/store.h"
#include "platform/ui/module.h"

using namespace platform;

namespace precinct_test {
namespace {

// One firearm object: its clips, its sources and its nodes.
std::string gun(const std::string& id, const std::string& type, const std::string& fields, const std::string& clips,
                const std::string& children = "") {
  // Indented to fit the list under the Weapons node. The id prefixes the gun's own nodes, as in
  // pistol_sounds, pistol_ejector and pistol_flash, so it must be unique in the scene. `fields`
  // joins the gun component's map and must not begin with a comma; `children` is appended to the
  // child list and needs the same eight spaces of indent and a closing newline.
  return "      - name: " + id + "\n        id: " + id + "\n        position: [0.2, -0.2, 0.45]\n        components:\n" +
         "        - {type: Animation, playAutomatically: false, clips: [" + clips + "]}\n" +
         "        - {type: AudioSource, playOnAwake: false}\n" +
         "        - {type: " + type + ", normalposition: [0.2, -0.2, 0.45], aimposition: [0, -0.1, 0.3], " +
         "retractPos: [0.2, -0.8, 0.3], runposition: [0.1, -0.3, 0.3], speed: 1, player: '@player', rayfirer: '@view', " +
         "myAudioSource: '@" + id + "_sounds:AudioSource', fireAudioSource: '@" + id + ":AudioSource', " +
         "emptySound: 'clip:click', readySound: 'clip:click', reloadSound: 'clip:click', fireSound: 'clip:bang', " +
         "shell: 'template:case', shellPos: '@" + id + "_ejector', shellejectdelay: 0.05, muzzle: '@" + id + "_flash', " +
         "grenadethrower: '@thrower', meleeweapon: '@baton'" + (fields.empty() ? "" : ", " + fields) + "}\n" +
         "        children:\n" +
         "        - {name: Sounds, id: " + id + "_sounds, components: [{type: AudioSource, playOnAwake: false}]}\n" +
         "        - {name: Ejector, id: " + id + "_ejector, position: [0.1, 0, 0.1]}\n" +
         "        - {name: Flash, id: " + id + "_flash, active: false, position: [0, 0, 0.5]}\n" + children;
}

// Used by the pistol, the machinegun and the RPG. The other kinds pass lists of their own, since
// their fire or reload clips differ.
const char* kClips = "{name: fire, length: 0.2}, {name: reload, length: 1}, {name: ready, length: 0.3}, {name: hide, length: 0.3}";

// The text is parsed when the template is registered, so malformed YAML fails in SetUp and not
// when something is spawned.
void addTemplate(const char* name, const char* yaml) { Assets::addTemplate(name, std::string(name) + ".yaml", YAML::Load(yaml)); }

}  // namespace

// The base class comes first because it provides the engine that the systems are added to.
// Animation, audio and store state is static, so it is reset here to keep one test's leftovers out
// of the next. The three systems are members of the test and are handed over by address.
void PlayerTest::SetUp() {
  PhysicsTest::SetUp();
  anim::registerModule();
  audio::registerModule();
  render::registerModule();
  ui::registerModule();
  tactical::registerModule();
  input::registerModule();
  game::npc::registerModule();
  game::player::registerModule();
  AnimationSystem::reset();
  AudioSystem::reset();
  engine->addSystem(&input, InputSystem::kOrder);
  engine->addSystem(&animation, AnimationSystem::kOrder);
  engine->addSystem(&audio, AudioSystem::kOrder);
  Store::deleteAll();
  // These names are what the scene's clip: references use. Clips are a tenth of a second long,
  // apart from the walking loop.
  for (const char* c : {"click", "bang", "hurt1", "hurt2", "hurt3", "step"}) Assets::addClip({c, 0.1f});
  Assets::addClip({"walk", 0.5f});
  // The case finds its own audio source through the id case_root.
  addTemplate("case", "{name: Case, id: case_root, components: [{type: Rigidbody, mass: 0.05}, {type: BoxCollider, size: [0.02, 0.02, 0.05]},"
                      " {type: AudioSource, playOnAwake: false}, {type: shell, desiredmask: 21, shellsounds: ['clip:click'],"
                      " myAudioSource: '@case_root:AudioSource'}]}");
  // Shared by the grenade and the rocket, so both explode with the same radius, power and damage.
  addTemplate("blast", "{name: Blast, components: [{type: explosionForce, radius: 5, power: 200, damage: 150}]}");
  addTemplate("hand_grenade", "{name: Grenade, components: [{type: Rigidbody, mass: 0.4}, {type: SphereCollider, radius: 0.08},"
                              " {type: grenade, explosion: 'template:blast'}]}");
  // Gravity is off, so the rocket is not pulled down on its way to the target, unlike the grenade.
  addTemplate("flying_rocket", "{name: Rocket, components: [{type: Rigidbody, mass: 1, useGravity: false},"
                               " {type: SphereCollider, radius: 0.1}, {type: rocket, explosion: 'template:blast'}]}");
  // Removes itself after 0.05 s, so tracers do not pile up over a long burst.
  addTemplate("tracer", "{name: Tracer, components: [{type: LineRenderer}, {type: waitAndDestroy, waitTime: 0.05}]}");
  addTemplate("dead_body", "{name: DeadBody}");
}

// The assets go last, after the base class has torn down, because objects in the scene use these
// clips and templates.
void PlayerTest::TearDown() {
  Input::reset();
  Store::deleteAll();
  PhysicsTest::TearDown();
  Assets::clear();
}

// Does not clear what is already there, so a test can call it after build() to add objects to the
// same world.
void PlayerTest::buildScene(const std::string& yaml) {
  scene_file::buildFromString("objects:\n" + yaml, "player_test.yaml");
}

void PlayerTest::build(const std::string& extra) {
  // The floor box is 1 m thick and centred at -0.5, which puts its top at y = 0. The mask -2049
  // has every bit set except bit 11 (2048), the player's own layer, so the character's rays pass
  // through its own body. The weapon list fixes the slot numbers that draw() and weapon() take,
  // and its order must match what the tests expect.
  std::string s = R"(- name: Floor
  position: [0, -0.5, 0]
  components: [{type: BoxCollider, size: [200, 1, 200]}]
- name: Player
  id: player
  tag: Player
  layer: 11
  position: [0, 0.05, 0]
  components:
  - {type: CharacterMover, radius: 0.35, height: 2, center: [0, 1, 0]}
  - {type: AudioSource, playOnAwake: false}
  - {type: playerrotate}
  - {type: playercontroller, mycamera: '@view', myAudioSource: '@player:AudioSource', myAudioSource2: '@voice:AudioSource',
     walkloop: 'clip:walk', runloop: 'clip:walk', crouchloop: 'clip:walk', climbloop: 'clip:walk',
     hurtsounds: ['clip:hurt1', 'clip:hurt2', 'clip:hurt3'], Deadplayer: 'template:dead_body', mask: -2049}
  - {type: weaponselector, Weapons: ['@pistol', '@mg', '@mini', '@shotgun', '@twins', '@rpg'], grenade: 2,
     switchsound: 'clip:click', myaudio: '@player:AudioSource', myaudioSource: '@player:AudioSource', ownsEveryWeapon: true}
  children:
  - {name: Voice, id: voice, components: [{type: AudioSource, playOnAwake: false}]}
  - name: View
    id: view
    tag: MainCamera
    position: [0, 1.75, 0]
    components:
    - {type: Camera, fieldOfView: 65}
    - {type: camerarotate}
    - {type: raycastfire, mask: -2049, lineprefab: 'template:tracer'}
    children:
    - name: Weapons
      id: weapons
      children:
)";
  // Made a std::string so that the machinegun can append its extra clip with +.
  const std::string clips = kClips;
  s += gun("pistol", "genericShooter", "ammo: 200, currentammo: 20", clips);
  // Adds a second reload clip and eight bullet nodes, each of which the component refers to by id.
  s += gun("mg", "machinegun", "ammo: 200, currentammo: 30, reload2Anim: reload2, reload2Sound: 'clip:bang', "
                               "bullet1: '@b1', bullet2: '@b2', bullet3: '@b3', bullet4: '@b4', bullet5: '@b5', bullet6: '@b6', "
                               "bullet7: '@b7', bullet8: '@b8'",
           clips + ", {name: reload2, length: 0.6}",
           "        - {name: B1, id: b1}\n        - {name: B2, id: b2}\n        - {name: B3, id: b3}\n        - {name: B4, id: b4}\n"
           "        - {name: B5, id: b5}\n        - {name: B6, id: b6}\n        - {name: B7, id: b7}\n        - {name: B8, id: b8}\n");
  // The fire clip lasts 0.05 s against the pistol's 0.2 s.
  s += gun("mini", "minigun", "ammo: 500, currentammo: 100, barrels: '@barrels', barrelrotatedirection: [0, 0, 1]",
           "{name: fire, length: 0.05}, {name: reload, length: 1}, {name: ready, length: 0.3}, {name: hide, length: 0.3}",
           "        - {name: Barrels, id: barrels}\n");
  // The reload is split into a start, a clip per shell and an end, so there is no clip called
  // plain reload.
  s += gun("shotgun", "shotgun", "ammo: 20, currentammo: 6, projectilecount: 8, handshell: '@hand_shell'",
           "{name: fire, length: 0.3}, {name: pump, length: 0.4}, {name: reload_start, length: 0.3}, "
           "{name: reload_shell, length: 0.5}, {name: reload_end, length: 0.4}, {name: ready, length: 0.3}, {name: hide, length: 0.3}",
           "        - {name: HandShell, id: hand_shell, active: false}\n");
  // The left and right sides have their own flashes and sound sources but share one ejector. The
  // second source is the Sounds child, which also serves as myAudioSource.
  s += gun("twins", "akimboShooter", "ammo: 100, currentammo: 30, muzzle1: '@left_flash', muzzle2: '@right_flash', "
                                     "shellPos1: '@twins_ejector', shellPos2: '@twins_ejector', fireAudioSource1: '@twins:AudioSource', "
                                     "fireAudioSource2: '@twins_sounds:AudioSource'",
           "{name: fire_left, length: 0.2}, {name: fire_right, length: 0.2}, {name: reload, length: 1}, {name: ready, length: 0.3}, "
           "{name: hide, length: 0.3}",
           "        - {name: LeftFlash, id: left_flash, active: false, position: [-0.3, 0, 0.5]}\n"
           "        - {name: RightFlash, id: right_flash, active: false, position: [0.3, 0, 0.5]}\n");
  // The launch point is 1.2 m in front of the gun, about 1.65 m ahead of the camera, so the rocket
  // starts well outside the character's 0.35 m radius.
  s += gun("rpg", "RPG", "ammo: 3, currentammo: 1, rocket: '@rpg_rocket', projectile: 'template:flying_rocket', "
                         "projectilePos: '@rpg_launch', shell: null",
           clips, "        - {name: Rocket, id: rpg_rocket}\n        - {name: Launch, id: rpg_launch, position: [0, 0, 1.2]}\n");
  // Four spaces of indent make these siblings of the Weapons node under the camera, not guns in a
  // slot. Both start inactive, and all six guns refer to the same two. The baton's swing calls
  // strike halfway through, at 0.2 s.
  s += R"(    - name: Thrower
      id: thrower
      active: false
      position: [0, 0, 0.6]
      components:
      - {type: Animation, playAutomatically: false, clips: [{name: throwAnim, length: 0.5}]}
      - {type: AudioSource, playOnAwake: false}
      - {type: throwgrenade, throwforce: 300, ejectdelay: 0.2, projectile: 'template:hand_grenade', throwSound: 'clip:click',
         myAudioSource: '@thrower:AudioSource', player: '@player'}
    - name: Baton
      id: baton
      active: false
      components:
      - {type: Animation, playAutomatically: false, clips: [{name: swing, length: 0.4, events: [{time: 0.2, method: strike}]}]}
      - {type: MeleeStrike, rayfirer: '@view:raycastfire'}
)";
  // `extra` is pasted after the last child, so its entries must start in the first column to count
  // as objects of their own.
  buildScene(s + extra);
  // Looked up after each build, as the pointers are null until the scene exists. A test that loads
  // another scene has to fill them itself.
  GameObject* root = find("Player");
  pc = root->getComponent<game::playercontroller>();
  inventory = root->getComponent<game::weaponselector>();
  caster = find("View")->getComponent<game::raycastfire>();
}

GameObject* PlayerTest::find(const char* name) const { return GameObject::find(name); }

void PlayerTest::draw(int slot) {
  // A slot that is current but still hidden also takes this branch, which covers the start of a
  // test, when currentweapon is 0 and the pistol is not out yet. A slot already showing skips to
  // the final wait.
  if (inventory->currentweapon != slot || !inventory->Weapons[static_cast<std::size_t>(slot)]->gameObject().activeSelf()) {
    // The selector starts on slot 0 half a second in; every other slot is reached by NextWeapons.
    seconds(0.6f);
    // Ends only because every slot is owned and NextWeapons comes round to each, so `slot` must be
    // a valid index. Going from slot 1 to 0 takes five steps, or 2.75 s of game time. The pause
    // lets one switch finish before the next is asked for.
    while (inventory->currentweapon != slot) {
      inventory->NextWeapons();
      seconds(0.55f);
    }
  }
  // Longer than the 0.3 s ready clip, so the gun can be used when this returns.
  seconds(0.4f);
}

// The mover is 2 m tall with its centre 1 m above the root, so the root's position is at the
// soles.
vec3 PlayerTest::feet() const { return pc->transform().position(); }

}  // namespace precinct_test
