#!/usr/bin/env python3
# Writes the defending units' templates (Swordsman, Knight, Archer) into
# assets/templates: python3 scripts/make_unit_templates.py
import json, sys
out = sys.argv[1] if len(sys.argv) > 1 else "assets/templates"

def src(name, clip, length, volume=1.0):
    return {"name": name, "components": [{"type": "AudioSource", "clip": clip, "length": length, "volume": volume}]}

def group(name, clip, n, length):
    return {"name": name, "children": [src(f"{name}{i+1}", f"{clip}{i+1}", length) for i in range(n)]}

BASE_CLIPS = [
    ("Idle", 2.0, True, None), ("Walk", 1.0, True, None), ("Run", 0.7, True, None),
    ("SitDown", 1.0, False, "Sit"), ("Sit", 2.0, True, None), ("SitIdleLong", 4.0, False, "Sit"),
    ("SitTalk", 3.0, False, "Sit"), ("IdleLong", 4.0, False, "Idle"), ("Idle3", 3.0, False, "Idle"),
    ("BattleIdle", 1.5, True, None), ("HoldGate", 2.0, True, None), ("Take_Damage", 0.6, False, "BattleIdle"),
    ("Attack_1", 1.0, False, "BattleIdle"), ("Attack_2", 1.2, False, "BattleIdle"),
    ("Deth_1", 1.5, False, None), ("Death_2", 1.7, False, None),
    ("Victory1", 2.5, True, None), ("Victory2", 2.5, True, None), ("Victory3", 3.0, True, None),
    ("SitOnGround", 2.0, True, None), ("Train", 1.6, True, None),
]
SHOOT_CLIPS = [("ShootUp", 1.2, False, "BattleIdle"), ("ShootFront", 1.1, False, "BattleIdle"), ("ShootDown", 1.2, False, "BattleIdle")]
TRIGGERS = [
    ("IsIdle", "Idle"), ("IsWalk", "Walk"), ("IsRun", "Run"), ("IsSitDown", "SitDown"), ("IsSit", "Sit"),
    ("IsSitIdleLong", "SitIdleLong"), ("IsSitTalk", "SitTalk"), ("IsIdleLong", "IdleLong"), ("IsIdle3", "Idle3"),
    ("IsBattleIdle", "BattleIdle"), ("IsHoldGate", "HoldGate"), ("IsTakeDamage", "Take_Damage"),
    ("IsAttack1", "Attack_1"), ("IsAttack2", "Attack_2"), ("IsDeath1", "Deth_1"), ("IsDeath2", "Death_2"),
    ("IsVictory1", "Victory1"), ("IsVictory2", "Victory2"), ("IsVictory3", "Victory3"),
    ("SitOnGround", "SitOnGround"), ("TrainTrigger", "Train"),
]
SHOOT_TRIGGERS = [("IsShootUp", "ShootUp"), ("IsShootFront", "ShootFront"), ("IsShootDown", "ShootDown")]

ENEMIES = 1 << 28
GROUND = (1 << 8) | (1 << 16) | (1 << 17)

def animator(walk_event, run_event, shooter):
    clips = BASE_CLIPS + (SHOOT_CLIPS if shooter else [])
    triggers = TRIGGERS + (SHOOT_TRIGGERS if shooter else [])
    c = []
    for name, length, loop, nxt in clips:
        e = {"name": name, "length": length, "loop": loop}
        if nxt: e["next"] = nxt
        c.append(e)
    events = []
    if walk_event:
        events += [{"clip": "Walk", "time": 0.25, "method": walk_event}, {"clip": "Walk", "time": 0.75, "method": walk_event}]
    if run_event:
        events += [{"clip": "Run", "time": 0.25, "method": run_event}, {"clip": "Run", "time": 0.75, "method": run_event}]
    if shooter:
        for clip in ("ShootUp", "ShootFront", "ShootDown"):
            events += [{"clip": clip, "time": 0.15, "method": "BowLoadSound"},
                       {"clip": clip, "time": 0.35, "method": "DrawnArrowSound"},
                       {"clip": clip, "time": 0.6, "method": "BowLooseSound"}]
    return {"type": "Animator", "controller": {"entry": "Idle", "clips": c, "events": events,
            "triggers": [{"trigger": t, "clip": k} for t, k in triggers]}}

def children(material, sounds):
    return [
        {"name": "Body", "tag": "Defender", "layer": "Units",
         "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]},
        {"name": "Label", "position": [0, 2.2, 0], "components": [{"type": "Text3D", "text": "0", "fontSize": 0.3}]},
        {"name": "Mesh", "components": [{"type": "Renderer", "material": material}]},
        {"name": "Weapon", "position": [0.3, 1.0, 0.2]},
        {"name": "Shield", "position": [-0.3, 1.0, 0.2]},
        sounds,
    ]

def melee_sounds(prefix, armour):
    kids = [src("Step", prefix + "Step", 0.3, 0.6), group("Hits", prefix + "Hit", 3, 0.5),
            group("Deaths", prefix + "Death", 2, 1.2), group("Armour", prefix + "Armour", 2 if armour else 1, 0.3),
            group("Interacts", prefix + "Talk", 2, 1.0)]
    return {"name": "Sounds", "children": kids}

def archer_sounds():
    kids = [src("Step", "ArcherStep", 0.3, 0.6), src("DrawnArrow", "ArcherDrawnArrow", 0.4),
            group("BowLoads", "ArcherBowLoad", 2, 0.4), group("ArrowLooses", "ArcherArrowLoose", 2, 0.3),
            group("BowLooses", "ArcherBowLoose", 2, 0.3), group("Deaths", "ArcherDeath", 2, 1.2)]
    return {"name": "Sounds", "children": kids}

def agent(speed):
    return {"type": "NavAgent", "speed": speed, "angularSpeed": 360, "acceleration": 10, "radius": 0.2,
            "height": 1.8, "stoppingDistance": 0.2, "avoidance": False}

def melee(name, kind, hp, dmin, dmax, speed, walk_event, run_event, armour, material):
    return {"name": name, "layer": "Units", "components": [
        agent(speed), animator(walk_event, run_event, False),
        {"type": "Defender", "_type": 0, "_kind": kind, "_curEnemiesText": "Label", "_maxHP": hp,
         "_minDamage": dmin, "_maxDamage": dmax},
        {"type": "SoldierSounds"},
        {"type": "NewSoldierAI", "_meshRenderer": "Mesh", "_bodyCollider": "Body", "_minIdleTime": 3,
         "_maxIdleTime": 8, "_enemyCollidersLayer": ENEMIES, "_groundLayer": GROUND},
    ], "children": children(material, melee_sounds(name, armour))}

def archer():
    return {"name": "Archer", "layer": "Units", "components": [
        agent(1.7), animator("PlayStepSound", "PlayStepSound", True),
        {"type": "Defender", "_type": 1, "_kind": 1, "_curEnemiesText": "Label", "_maxHP": 70,
         "_minDamage": 6, "_maxDamage": 10},
        {"type": "ArcherSounds"},
        {"type": "NewArcherAI", "_meshRenderer": "Mesh", "_bodyCollider": "Body", "_minIdleTime": 3,
         "_maxIdleTime": 8, "_groundLayer": GROUND},
    ], "children": children("Archer", archer_sounds())}

units = {
    "Swordsman": melee("Swordsman", 0, 100, 8, 13, 1.6, "PlayStepSound", "PlayStepSound", False, "Swordsman"),
    "Knight": melee("Knight", 2, 180, 12, 18, 1.5, "KnightStepSound", "KnightStepSoundRun", True, "Knight"),
    "Archer": archer(),
}
for n, t in units.items():
    with open(f"{out}/{n}.json", "w") as f:
        json.dump(t, f, indent=2)
        f.write("\n")
