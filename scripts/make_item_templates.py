#!/usr/bin/env python3
# Writes the wearable items' templates (Armour1..33, Helmet1..20, Weapon1..41
# and the three special awards) into assets/templates:
#   python3 scripts/make_item_templates.py
# The rarity bands and stats follow hero/item_rules.cpp; the item keeps its
# stat derived at creation, the value here is what tools and shops list.
import json, sys
out = sys.argv[1] if len(sys.argv) > 1 else "assets/templates"

ARMOR, HELMET, WEAPON = 0, 1, 2
# Top number of each band: COMMON, RARE, EPIC, LEGENDARY, MYSTIC.
BANDS = {ARMOR: (8, 16, 25, 30, 33), HELMET: (7, 10, 13, 18, 20), WEAPON: (10, 22, 32, 38, 41)}
COMMON, SPECIAL_AWARD = 1, 6
KINDS = {ARMOR: "Armour", HELMET: "Helmet", WEAPON: "Weapon"}
GROUND = (1 << 8) | (1 << 16) | (1 << 17)  # Ground, Walls, Terrain
# A price of five coins per point of base stat: armour 1 (stat 5) costs 25 and sells for 12.
COINS_PER_STAT = 5
AWARD_NUMBER = -1
ZONE_RADIUS = 1.2  # metres: the hero's interaction capsule reaches it from about a step away


def rarity(kind, number):
    if number < 0:
        return SPECIAL_AWARD
    for i, top in enumerate(BANDS[kind]):
        if number <= top:
            return COMMON + i
    raise ValueError(number)


def base_stat(kind, number):
    return 10 if rarity(kind, number) == SPECIAL_AWARD else number + 4


def text(name, value, size, position=(0, 0, 0), children=None):
    o = {"name": name, "position": list(position), "components": [{"type": "Text3D", "text": value, "fontSize": size}]}
    if children:
        o["children"] = children
    return o


def label_animator():
    clips = [{"name": "Hidden", "length": 0.1, "loop": True}, {"name": "Appear", "length": 0.25, "loop": False, "next": "Shown"},
             {"name": "Shown", "length": 0.1, "loop": True}, {"name": "Disappear", "length": 0.25, "loop": False, "next": "Hidden"}]
    return {"type": "Animator", "controller": {"entry": "Hidden", "clips": clips, "events": [],
            "triggers": [{"trigger": "Appear", "clip": "Appear"}, {"trigger": "Disappear", "clip": "Disappear"}]}}


def labels():
    # Positions matter: the item finds its parts by child index.
    name = text("Name", "", 0.3, children=[
        text("Stat", "", 0.22, (0, -0.3, 0)),
        {"name": "Divider", "position": [0, -0.15, 0]},
        text("Sharpness", "", 0.22, (0.5, 0, 0)),
        {"name": "DestroyBar", "position": [0, 0.3, 0], "children": [
            {"name": "Fill", "scale": [0, 1, 1], "components": [{"type": "Renderer", "material": "ItemDestroyBar"}]}]},
    ])
    return {"name": "Labels", "position": [0, 1.6, 0], "components": [label_animator()], "children": [
        {"name": "Icon"}, {"name": "Back"}, name,
        {"name": "Highlight", "position": [0, -1.55, 0],
         "components": [{"type": "Renderer", "material": "ItemHighlight"}]},
    ]}


def model(kind):
    m = {"name": "Model", "components": [{"type": "Renderer", "material": KINDS[kind]}]}
    if kind == WEAPON:
        effects = [{"name": f"Sharp{s}", "active": False, "components": [{"type": "ParticleSystem"}]} for s in range(5, 11)]
        m["children"] = [{"name": "Blade", "children": [{"name": "Mesh"}, {"name": "SharpnessEffects", "children": effects}]}]
    return m


def item(kind, number, name, term):
    stat = base_stat(kind, number)
    return {"name": name, "components": [
        {"type": "WearingItem", "_type": kind, "_rarity": rarity(kind, number), "_name": term, "_number": number,
         "_statValue": stat, "_price": COINS_PER_STAT * stat, "_dontDisappear": False, "_beanHeight": 0.3,
         "_ground": GROUND},
        {"type": "SphereCollider", "isTrigger": True, "radius": ZONE_RADIUS, "center": [0, 0.5, 0]},
    ], "children": [model(kind), labels()]}


items = {}
for kind, word in KINDS.items():
    for n in range(1, BANDS[kind][-1] + 1):
        items[f"{word}{n}"] = item(kind, n, f"{word}{n}", f"{word} {n}")
    items[f"Award{word}"] = item(kind, AWARD_NUMBER, f"Award{word}", f"Award {word.lower()}")
for n, t in items.items():
    with open(f"{out}/{n}.json", "w") as f:
        json.dump(t, f, indent=2)
        f.write("\n")
