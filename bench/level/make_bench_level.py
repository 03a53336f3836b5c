#!/usr/bin/env python3
"""Writes content/scenes/bench_level.yaml, the benchmark level: the city with 100 armed gang
members (faction 2) fighting 20 officers (faction 1, the player's side), 50 civilians walking
the pavements (faction 0), 10 AI cars wandering the roads and 2 helicopters. The player stands
idle at the police station; bench/level_bench flies the helicopters and sets off the blasts.

    python3 bench/level/make_bench_level.py > content/scenes/bench_level.yaml
"""

HEADER = """\
# The benchmark level (bench/level_bench): the heaviest street fight the game's packages make, in
# the city, kept out of the build list so no screen reaches it. Written by
# bench/level/make_bench_level.py; change that and write it again rather than editing here.
#
#   Gang      100 armed gang members (gang_gunman, faction 2) on the streets east of the station
#   Officers  20 armed officers (faction 1, the player's side) along the road at x = 14
#   Civilians 50 bystanders (street_civilian, faction 0) on the western pavements
#   Traffic   10 AI cars wandering the road network (CarAIDriver useRoads)
#   Sky       2 helicopters, rotors turning; the bench flies them and sets off the blasts
#   Player    stands idle at the police station
objects:
- include: world/city.yaml
- name: 'Main Camera'
  tag: MainCamera
  position: [30, 40, -40]
  rotation: [40, -20, 0]
  components:
  - {type: Camera, fieldOfView: 60, farClipPlane: 400, clearFlags: Skybox}
  - {type: AudioListener}
- name: Player
  id: bench_player
  tag: Player
  layer: 11
  position: [0, 0.15, -6]
  components:
  - {type: CapsuleCollider, center: [0, 0.9, 0], radius: 0.35, height: 1.8}
  - {type: Rigidbody, isKinematic: true}
- name: NPCs
  id: npc_registry
  components:
  - {type: NPCRegistry, playerFaction: 1, player: '@bench_player'}
"""


def lcg(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) % (1 << 31)
        yield state / float(1 << 31)


def main():
    r = lcg(20)
    out = [HEADER]
    out.append("- name: Gang\n  children:\n")
    # Along the streets x = 42, 70 and z = 14, 42 east of the station.
    for i in range(100):
        line = i % 4
        t = r.__next__()
        if line == 0:
            p = (42 + (r.__next__() - 0.5) * 4, -14 + 56 * t)
        elif line == 1:
            p = (70 + (r.__next__() - 0.5) * 4, -14 + 56 * t)
        elif line == 2:
            p = (28 + 42 * t, 14 + (r.__next__() - 0.5) * 4)
        else:
            p = (28 + 42 * t, 42 + (r.__next__() - 0.5) * 4)
        out.append(f"  - {{template: gang_gunman, name: Gunman{i}, layer: 13, position: [{p[0]:.2f}, 0, {p[1]:.2f}]}}\n")
    out.append("- name: Officers\n  children:\n")
    for i in range(20):
        z = -14 + 56 * i / 19
        out.append(f"""\
  - template: figure_police_officer
    name: Officer{i}
    layer: 13
    position: [{14 + (i % 2) * 2 - 1:.2f}, 0, {z:.2f}]
    components:
    - {{type: NavMeshAgent, speed: 3.5, radius: 0.4, height: 1.8}}
    - {{type: AudioSource, playOnAwake: false}}
    - {{type: NPCBrain, faction: 1, sightRange: 35, attackRange: 20, attackRate: 0.8, wanderRadius: 4}}
    - {{type: WeaponEffects}}
    - {{type: TacticalAgent, teamId: 1, bodyDestroyTime: 2}}
    - {{type: TacticalHealth, health: 150}}
    children:
    - {{template: weapon_1, name: Pistol, position: [0.24, 1.05, 0.3], scale: [0.22, 0.22, 0.22]}}
""")
    out.append("- name: Civilians\n  children:\n")
    # The western pavements: beside the roads x = -42 and -70, z from -14 to 70.
    for i in range(50):
        x = (-42 if i % 2 == 0 else -70) + (5 if i % 4 < 2 else -5)
        z = -14 + 84 * r.__next__()
        out.append(f"  - {{template: street_civilian, name: Civilian{i}, layer: 13, position: [{x:.2f}, 0.15, {z:.2f}]}}\n")
    out.append("- name: Traffic\n  children:\n")
    spots = [(-14, 30), (-42, 0), (-70, 50), (14, 60), (42, -30), (70, 20), (0, 70), (-30, 42), (30, -14), (-56, 14)]
    for i, (x, z) in enumerate(spots):
        along_z = i < 6
        rot = 0 if along_z else 90
        car = f"car_{i % 5 + 1}"
        out.append(f"""\
  - template: {car}
    name: Car{i}
    position: [{x + (2 if along_z else 0)}, 0.3, {z + (0 if along_z else -2)}]
    rotation: [0, {rot}, 0]
    components:
    - {{type: BoxCollider, center: [0, 0.75, 0], size: [1.7, 0.75, 4.0]}}
    - {{type: Rigidbody, mass: 1400, angularDrag: 0.1}}
    - {{type: CarController, car: {car}, readInput: false}}
    - {{type: CarAIDriver, useRoads: true, cruiseSpeed: 50, obstacleMask: 16385}}
""")
    out.append("- name: Sky\n  children:\n")
    out.append("  - {template: helicopter, name: Helicopter0, id: bench_helicopter_0, position: [40, 18, 20]}\n")
    out.append("  - {template: helicopter, name: Helicopter1, id: bench_helicopter_1, position: [-40, 22, 40]}\n")
    print("".join(out), end="")


main()
