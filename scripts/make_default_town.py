#!/usr/bin/env python3
"""Writes the default town's scenes and Town* templates under assets/.

The layout lives here as numbers so it can be reshaped in one place; the
JSON it writes is what the game loads. Hand edits to the written files are
lost when this is run again, so change the layout here.

Axes: +z runs from the enemy field towards the castle, x is left/right as
seen by the army facing the castle, y is up. Metres throughout.

    python3 scripts/make_default_town.py
"""

import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# --- The front wall and its gate -------------------------------------------
WALL_FRONT_Z = -2.0       # outer face, towards the field
WALL_BACK_Z = 2.0         # inner face, towards the town
WALL_HEIGHT = 5.0         # the wall walk's height
WALL_THICK = WALL_BACK_Z - WALL_FRONT_Z
PARAPET_THICK = 0.6       # on the outer edge of the walk
PARAPET_HEIGHT = 1.0
GATE_HALF = 2.5           # the passage is 5 m wide
GATE_CLEAR = 3.5          # headroom under the bridge that carries the walk over the gate
BRIDGE_FRONT_Z = -1.0     # the bridge leaves the outer metre of the passage open, where the doors hang
TOWN_HALF_X = 54.0        # outer faces of the side walls
TOWN_BACK_Z = 92.0        # outer face of the back wall
TOWER = 7.0               # corner tower footprint
TOWER_HEIGHT = 8.0
CORNER_X = TOWN_HALF_X - WALL_THICK / 2   # wall centre lines
BACK_Z = TOWN_BACK_Z - WALL_THICK / 2

# --- The field -------------------------------------------------------------
FIELD_HALF_X = 80.0
FIELD_FAR_Z = -112.0

# Formation spacing the wave spawner is meant to use with these anchors: the
# ladder and tower spots below sit on its lanes (2.5 S, 5.5 S; 4 S).
SLOT_SPACING = 3.0        # S, between places of a line
LINE_SPACING = 2.5        # L, between lines
UNDER_WALL_Z = WALL_FRONT_Z - 1.5   # W: where attackers stop under the wall
ARMY_FRONT_Z = -40.0                # P: the army's first line

# --- Stairs up to the walk, inside, one each side of the gate ---------------
STEP_RISE = 0.25
STEP_RUN = 0.4
STEPS = int(round(WALL_HEIGHT / STEP_RISE))
STAIR_WIDTH = 3.0
STAIR_LANDING = 3.0       # flat top, level with the walk, so the two join along a broad edge
STAIR_TOP_X = 12.0        # |x| of the top step's edge; the landing goes on towards the gate
STAIR_Z = WALL_BACK_Z + STAIR_WIDTH / 2


def v(*xs):
    return [round(float(x), 4) for x in xs]


def box(size, center, walkable=False, obstacle=False, trigger=False):
    c = {"type": "BoxCollider", "size": v(*size), "center": v(*center)}
    if walkable:
        c["walkable"] = True
    if obstacle:
        c["navObstacle"] = True
    if trigger:
        c["isTrigger"] = True
    return c


def obj(name, pos=None, rot=None, scale=None, layer=None, components=None, children=None, template=None, overrides=None):
    o = {}
    if template:
        o["template"] = template
    o["name"] = name
    if layer:
        o["layer"] = layer
    if pos is not None:
        o["position"] = v(*pos)
    if rot is not None:
        o["rotation"] = v(*rot)
    if scale is not None:
        o["scale"] = v(*scale)
    if components:
        o["components"] = components
    if overrides:
        o["overrides"] = overrides
    if children:
        o["children"] = children
    return o


def marker(name, pos, yaw=None, children=None, scale=None):
    return obj(name, pos, rot=None if yaw is None else (0, yaw, 0), scale=scale, children=children)


# ---------------------------------------------------------------------------
# Templates
# ---------------------------------------------------------------------------

def templates():
    t = {}
    # 10 m of curtain wall along local x; instances stretch it with scale x.
    # The parapet stands on the local -z (outer) edge.
    t["TownWallSegment"] = obj(
        "WallSegment", layer="Walls",
        components=[box((10, WALL_HEIGHT, WALL_THICK), (0, WALL_HEIGHT / 2, 0), walkable=True)],
        children=[obj("Parapet", layer="Walls", components=[
            box((10, PARAPET_HEIGHT, PARAPET_THICK),
                (0, WALL_HEIGHT + PARAPET_HEIGHT / 2, -WALL_THICK / 2 + PARAPET_THICK / 2), obstacle=True)])])
    t["TownTower"] = obj(
        "Tower", layer="Walls",
        components=[box((TOWER, TOWER_HEIGHT, TOWER), (0, TOWER_HEIGHT / 2, 0), obstacle=True)])
    # Solid steps from the ground, the top one ending at local x 0, the foot
    # towards -x; the landing runs on from there to +x.
    steps = [box((STAIR_LANDING, WALL_HEIGHT, STAIR_WIDTH), (STAIR_LANDING / 2, WALL_HEIGHT / 2, 0), walkable=True)]
    for i in range(1, STEPS + 1):
        run = (STEPS - i + 1) * STEP_RUN
        h = i * STEP_RISE
        steps.append(box((run, h, STAIR_WIDTH), (-run / 2, h / 2, 0), walkable=True))
    t["TownStairs"] = obj("Stairs", layer="Ground", components=steps)
    t["TownHouse"] = obj(
        "House", layer="Buildings",
        components=[box((8, 6, 7), (0, 3, 0), obstacle=True)])
    # The trunk and the crown are two colliders of one object: a tree costs one.
    t["TownTree"] = obj(
        "Tree", layer="SmallDetails",
        components=[{"type": "CapsuleCollider", "radius": 0.35, "height": 4.5, "center": v(0, 2.25, 0), "navObstacle": True},
                    {"type": "SphereCollider", "radius": 2.2, "center": v(0, 5.2, 0)}])
    # A campfire's children in the order the rest post reads them: the fire,
    # five seats, the hero's own seat, the glow.
    seats = []
    for k in range(6):
        a = math.radians(90 + k * 60)
        seats.append((round(1.8 * math.cos(a), 3), round(1.8 * math.sin(a), 3)))
    t["TownCampfire"] = obj("Campfire", children=(
        [obj("Fire")] +
        [obj(f"Seat{k + 1}", (seats[k][0], 0, seats[k][1])) for k in range(5)] +
        [obj("PlayerSeat", (seats[5][0], 0, seats[5][1]))] +
        [obj("Glow", (0, 0.5, 0))]))
    # A bench for three, facing local -z; the seats are where sitters stand.
    t["TownBench"] = obj("Bench", children=[obj(f"Seat{k + 1}", (x, 0, -0.6)) for k, x in enumerate((-0.8, 0, 0.8))])
    war_end_templates(t)
    chest_templates(t)
    bean_and_brick_templates(t)
    sword_templates(t)
    card_templates(t)
    stall_templates(t)
    return t


# --- The swords of the weapon spots (GameData's ArsenalData.Weapons) ---------
SWORDS = ["WoodenSword", "IronSword", "SteelSword", "KnightSword", "RunedSword"]
WEAPON_SPOTS = 6            # GameData's TotalWeaponSpots


def sword_templates(t):
    for name in SWORDS:
        # The model on a spot: it is taken only once made interactive.
        t[name + "Pickup"] = obj(name + "Pickup", layer="Ignore Raycast", components=[
            {"type": "CollectWeaponView", "NameLabel": "Label", "Id": name},
            box((0.3, 0.2, 1.2), (0, 0.1, 0), trigger=True), {"type": "Renderer", "material": "Weapon"}], children=[
            obj("Label", (0, 1.2, 0), components=[{"type": "Text3D", "text": name}])])
        t[name + "InHand"] = obj(name + "InHand", components=[{"type": "Renderer", "material": "Weapon"}])


# --- Beans and build bricks (economy/beans, economy/build) ------------------
# The plain bean takes one of the looks; the golden one is the special bean.
BEAN_LOOKS = ["BeanGreen", "BeanRed", "BeanYellow"]
# Each row: where its first place lies, its direction (0 +x, 1 -x, 2 +z, 3 -z) and its places.
BEAN_ROWS = [((18, 0, 44), 0, 10), ((18, 0, 48.5), 0, 10), ((-48, 0, 5), 2, 10), ((6, 0, 14), 0, 10)]


def bean_and_brick_templates(t):
    def bean(name, look):
        return obj(name, layer="Beans", components=[
            {"type": "BeanController", "_beanHeight": 0.3, "_ground": GROUND_LAYERS},
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.3},
            {"type": "Renderer", "material": look}])
    t["Bean"] = bean("Bean", BEAN_LOOKS[0])
    t["GoldenBean"] = bean("GoldenBean", "BeanGolden")
    t["BuildBrick"] = obj("BuildBrick", layer="Ignore Raycast", components=[
        {"type": "BuildBrick", "_heightFromGround": 0.25, "_ground": GROUND_LAYERS},
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.5, "center": v(0, 0.25, 0)},
        {"type": "Renderer", "material": "BuildBrick"}])
    t["GoldBar"] = obj("GoldBar", layer="Ignore Raycast", components=[{"type": "Renderer", "material": "GoldBar"}])


# --- Collection cards and the card rooms (economy/cards) --------------------
# The four families in the rooms' order, with each card's name term; the
# descriptions are one term per family. Hero cards are sold at the card
# stall; the others come from chests and enemies.
CARD_FAMILIES = [
    # family number, template prefix, type word (for the counters), names
    (0, "CardPeople", "People", ["The Baker", "The Blacksmith", "The Farmer", "The Trader", "The Stable Girl",
                                 "The Doctor", "The King", "The Barber"]),
    (1, "CardDragon", "Dragons", ["Red Dragon", "Green Dragon", "Blue Dragon", "Black Dragon", "Golden Dragon",
                                  "White Dragon", "Storm Dragon", "Ash Dragon", "Sea Dragon", "Sand Dragon",
                                  "Frost Dragon", "Shadow Dragon", "Elder Dragon"]),
    (2, "CardAdventure", "Adventure", ["The First Wave", "The Orc Boss", "The Portal", "The Siege Tower",
                                       "The Battering Ram", "The Catapult", "The Goblin Raid", "Market Day",
                                       "Bean Harvest", "The Treasure Chest", "The Statue", "Night Watch",
                                       "Victory"]),
    (3, "CardHero", "Heroes", ["The Old Captain", "The Princess", "The Swordsman", "The Archer", "The Knight",
                               "The Guard", "The Patrol Rider", "The Ballista Master", "The Wall Keeper",
                               "The Gate Keeper", "The Scout", "The Standard Bearer", "The Veteran"]),
]
CARD_DESCRIPTIONS = {0: "People Card Description", 1: "Dragon Card Description", 2: "Adventure Card Description",
                     3: "Hero Card Description"}


def card_price(family, n):
    # Currencies: 1 beans, 2 gems. Only the hero cards are sold.
    if family != 3:
        return 1, 0
    return (1, 40 + 10 * n) if n < 10 else (2, 10 + 5 * (n - 10))


def card_names(prefix, names):
    return [f"{prefix}{k + 1}" for k in range(len(names))]


def card_templates(t):
    for family, prefix, _, names in CARD_FAMILIES:
        for k, (name, term) in enumerate(zip(card_names(prefix, names), names)):
            currency, price = card_price(family, k)
            t[name] = obj(name, layer="Ignore Raycast", components=[
                {"type": "CollectionCard", "_cardType": family, "_serialNumber": k, "_cardName": term,
                 "_cardDescription": CARD_DESCRIPTIONS[family], "_priceValue": price, "_currencyType": currency,
                 "_cardSprite": name, "_lockedCardMat": "CardLocked", "_ground": GROUND_LAYERS},
                {"type": "SphereCollider", "isTrigger": True, "radius": 0.25},
                {"type": "Renderer", "material": "Card" + CARD_FAMILIES[family][2]}])


# The rooms lie in the keep's yard (84 to 88 deep, opened at the yard's
# level), a row of platforms for each family, its counter at the west end.
CARD_ROOM_ROWS = {0: 84.6, 3: 85.55, 1: 86.5, 2: 87.45}   # family: z of its row
CARD_PLATFORM_STEP = 2.0


def card_rooms():
    rooms, lists = [], {}
    for family, prefix, word, names in CARD_FAMILIES:
        z = CARD_ROOM_ROWS[family]
        x0 = -CARD_PLATFORM_STEP * (len(names) - 1) / 2
        # A platform is its own point (it has no first child): the card lies above the ground under it.
        platforms = [marker(f"Platform{k + 1}", (x0 + k * CARD_PLATFORM_STEP, 0, z)) for k in range(len(names))]
        counter = obj("Counter", (x0 - 1.5, 2.0, z), components=[{"type": "Text3D", "text": f"0/{len(names)}"}])
        rooms.append(obj(f"{word}Room", children=[counter] + platforms))
        lists[family] = [f"CardRooms/{word}Room/Platform{k + 1}" for k in range(len(names))]
    templates = {family: card_names(prefix, names) for family, prefix, _, names in CARD_FAMILIES}
    # The doorway's trigger spans the rows: the rooms are laid out as the hero comes in.
    yard = box((2 * KEEP_HALF_X - 1, 3, KEEP_YARD_DEPTH), (0, 1.5, KEEP_YARD_Z), trigger=True)
    return obj("CardRooms", layer="Ignore Raycast", components=[
        {"type": "CardsManager", "_cardsPeople": templates[0], "_cardsDragons": templates[1],
         "_cardsAdventure": templates[2], "_cardsHeroes": templates[3],
         "_cardPlatformsPeople": lists[0], "_cardPlatformsDragons": lists[1],
         "_cardPlatformsAdventure": lists[2], "_cardPlatformsHeroes": lists[3],
         "_numbersInCardsRooms": [f"CardRooms/{w}Room/Counter" for w in ("People", "Heroes", "Dragons", "Adventure")],
         "_groundLayer": GROUND_LAYERS, "_heightCorrectionVec": v(0, 0.6, 0)},
        yard, {"type": "CardRoomsEntrance"}], children=rooms)


def loot_cards():
    # What chests and enemies throw: every card but the stall's hero cards.
    return [name for family, prefix, _, names in CARD_FAMILIES if family != 3 for name in card_names(prefix, names)]


# --- Market stalls and food (economy/shops) -----------------------------------
FOODS = [  # name, energy, currency (1 beans, 2 gems), price
    ("Apple", 15, 1, 5), ("Bread", 30, 1, 10), ("Pie", 60, 2, 2)]
STALL_PLACES = [(-1.5, 1.0, 0), (0, 1.0, 0), (1.5, 1.0, 0)]


def stall_templates(t):
    for name, energy, currency, price in FOODS:
        t["Food" + name] = obj("Food" + name, layer="Ignore Raycast", components=[
            {"type": "FoodItem", "_name": name, "_energyValue": energy, "_currencyType": currency, "_price": price}],
            children=[obj("Model", components=[box((0.3, 0.3, 0.3), (0, 0.15, 0), trigger=True),
                                               {"type": "Renderer", "material": "Food" + name}])])
    t["StallBuySpot"] = obj("StallBuySpot", layer="Ignore Raycast", components=[
        {"type": "ItemBuyPlace"}, box((1.4, 2, 1.4), (0, 1, 0), trigger=True)],
        children=[dict(obj("Marker", components=[{"type": "Renderer", "material": "BuySpotMarker"}]), active=False)])


def stall(name, at, yaw, kind, products, buy_dist, labels=False):
    path = f"ModeObjects/Market/Stalls/{name}"
    places = []
    for k, p in enumerate(STALL_PLACES):
        children = [dict(obj("Label", (0, 0.6, 0), components=[{"type": "Text3D"}]), active=False)] if labels else None
        places.append(obj(f"Place{k + 1}", p, children=children))
    return obj(name, at, rot=(0, yaw, 0), components=[
        {"type": "ItemsShop", "_itemType": kind, "_buyPlace": "StallBuySpot", "Products": products,
         "_itemPlaces": [f"{path}/Place{k + 1}" for k in range(len(STALL_PLACES))], "_buyPlaceDist": buy_dist,
         "_groundLayer": GROUND_LAYERS}], children=places)


def stalls():
    # Types: 0 cards, 2 snacks, 4 horses. Food's buy spots stand along the
    # stall's forward, the cards' along the world's (so -1.5 puts them before
    # a stall facing south). The horse stall waits for the stables' horses.
    heroes = [f"CardHero{k + 1}" for k in range(13)]
    return [stall("FoodStall", (-8, 0, 52), 180, 2, ["Food" + f[0] for f in FOODS], 1.5, labels=True),
            stall("HorseStall", (8, 0, 52), 180, 4, [], 1.5),
            stall("CardStall", (0, 0, 56), 180, 0, heroes, -1.5)]


def bean_rows():
    return [obj(f"BeanRow{k + 1}", at, components=[{
        "type": "BeansSpawnPoint", "_serialNum": k + 1, "direction": direction, "_quantity": places,
        "_groundLayer": GROUND_LAYERS, "_Bean": "Bean", "_beanMaterials": BEAN_LOOKS, "_specialBeans": ["GoldenBean"]}])
        for k, (at, direction, places) in enumerate(BEAN_ROWS)]


# --- Build places, the statue and the treasury (economy/build) --------------
# Currencies: 0 coins, 1 beans, 2 gems, 3 miracle stones. Types: 0 one-time,
# 1 army statue, 2 room decoration. Upgrades: 0 none, 1 tomb, 2 energy
# monument, 3 melee attack, 4 defence, 5 range attack, 6 fire defence.
# What a place builds stands BUILT_OFFSET from it, clear of its zone.
BUILD_PLACES = [
    # name, type, upgrade, title term, currency, price, where
    ("Yard_Tomb", 0, 1, "Tomb", 0, 200, (-40, 0, 27)),
    ("Yard_EnergyMonument", 0, 2, "Energy Monument", 2, 30, (-30, 0, 20)),
    ("Statue_MeleeAttack", 1, 3, "Statue of Swords", 0, 400, (-38, 0, 12)),
    ("Statue_Defence", 1, 4, "Statue of Shields", 0, 400, (-34, 0, 12)),
    ("Statue_RangeAttack", 1, 5, "Statue of Bows", 0, 400, (-30, 0, 12)),
    ("Statue_FireDefence", 1, 6, "Statue of Fire", 0, 400, (-26, 0, 12)),
]
BUILT_OFFSET = (0, 0, -3)
# The rooms' decorations, in offer order, each built at its own spot; three
# positions before the keep take the first three not yet bought.
ROOM_PLACES = [("Room_Carpet", "Carpet", (-9, 0, 60.5)), ("Room_Armchair", "Armchair", (-3, 0, 60.5)),
               ("Room_Paintings", "Paintings", (3, 0, 60.5)), ("Room_Chandelier", "Chandelier", (9, 0, 60.5))]
ROOM_PRICE = 20  # beans
ROOM_POSITIONS = [(-6, 0, 64.5), (0, 0, 64.5), (6, 0, 64.5)]
STATUE_AT = (-30, 0, 30)
BRICK_AREAS = [((-26, 0, 16), (8, 1, 5)), ((20, 0, 40), (6, 1, 3))]


def build_place(name, kind, upgrade, title, currency, price, at, built_at, active=True):
    root = "BuildPlaces"
    place = obj(name, at, layer="Ignore Raycast", components=[
        {"type": "BuildObjectPlace", "_name": name, "_type": kind, "_permanentUpgrade": upgrade,
         "TitleText": title, "DescriptionText": title + " Description", "_CurrencyType": currency, "Price": price,
         "_previewObjectsOn": [f"{root}/Preview/{name}"], "_objectsOn": [f"{root}/Built/{name}"],
         "_defaultMat": "BuildPlace", "_highlightedMat": "BuildPlaceLit",
         "_mainCamera": "Cameras/Main", "_previewCamera": f"{root}/Cameras/{name}"},
        box((2, 2, 2), (0, 1, 0), trigger=True), {"type": "Renderer", "material": "BuildPlace"}])
    built = dict(obj(name, built_at, layer="Buildings", components=[
        box((1.5, 2, 1.5), (0, 1, 0), obstacle=True), {"type": "Renderer", "material": "Built_" + name}]), active=False)
    preview = dict(obj(name, built_at, layer="Ignore Raycast", components=[
        box((1.5, 2, 1.5), (0, 1, 0), trigger=True), {"type": "Renderer", "material": "Preview"}]), active=False)
    if not active:
        place["active"] = False
    return place, built, preview


def preview_camera(name, built_at):
    # Before the built spot, looking down on it: drawn over the main camera while the build window shows it.
    at = tuple(a + b for a, b in zip(built_at, (0, 3.5, -6)))
    return dict(obj(name, at, rot=(25, 0, 0), components=[{"type": "Camera", "depth": 1}]), active=False)


def preview_cameras():
    spots = [(name, tuple(a + b for a, b in zip(at, BUILT_OFFSET))) for name, _, _, _, _, _, at in BUILD_PLACES]
    spots += [(name, spot) for name, _, spot in ROOM_PLACES]
    return obj("Cameras", children=[preview_camera(name, at) for name, at in spots])


def statue():
    stages = [dict(obj(f"Stage{k + 1}", layer="Buildings", components=[
        box((2, 1 + 0.6 * k, 2), (0, (1 + 0.6 * k) / 2, 0), obstacle=True),
        {"type": "Renderer", "material": f"StatueStage{k + 1}"}]), active=False) for k in range(5)]
    # The areas lie where BRICK_AREAS says, under the statue.
    areas = [obj(f"BrickArea{k + 1}", tuple(a - b for a, b in zip(at, STATUE_AT)), layer="Ignore Raycast",
                 components=[box(size, (0, 0.5, 0), trigger=True)]) for k, (at, size) in enumerate(BRICK_AREAS)]
    path = "BuildPlaces/Statue"
    return obj("Statue", STATUE_AT, components=[{
        "type": "BuildUpgradeSystem",
        "_purchaseRoomUpgrades": [f"BuildPlaces/Rooms/{name}" for name, _, _ in ROOM_PLACES],
        "_roomUpgradesPositions": [f"BuildPlaces/Rooms/Position{k + 1}" for k in range(len(ROOM_POSITIONS))],
        "_statueStatesObjects": [f"{path}/Stages/Stage{k + 1}" for k in range(5)],
        "_spawnBricksAreas": [f"{path}/BrickAreas/BrickArea{k + 1}" for k in range(len(BRICK_AREAS))],
        "_neededBricksText": f"{path}/Label", "_buildBrick": "BuildBrick", "_purchaseParticle": f"{path}/Particle",
        "_groundLayer": GROUND_LAYERS}], children=[
        obj("Stages", children=stages), obj("BrickAreas", children=areas),
        obj("Label", (0, 4.5, 0), components=[{"type": "Text3D", "text": "0/10"}]),
        obj("Particle", components=[{"type": "ParticleSystem", "duration": 1.0, "playOnEnable": False}])])


def build_places():
    places, built, preview = [], [], []
    for name, kind, upgrade, title, currency, price, at in BUILD_PLACES:
        built_at = tuple(a + b for a, b in zip(at, BUILT_OFFSET))
        for part, out in zip(build_place(name, kind, upgrade, title, currency, price, at, built_at),
                             (places, built, preview)):
            out.append(part)
    rooms = []
    for name, title, spot in ROOM_PLACES:
        place, b, p = build_place(name, 2, 0, title, 1, ROOM_PRICE, ROOM_POSITIONS[0], spot, active=False)
        rooms.append(place)
        built.append(b)
        preview.append(p)
    rooms += [marker(f"Position{k + 1}", at) for k, at in enumerate(ROOM_POSITIONS)]
    return obj("BuildPlaces", children=places + [
        obj("Rooms", children=rooms), obj("Built", children=built), obj("Preview", children=preview), statue(),
        preview_cameras()])


def treasury():
    # The treasury's gold, in the keep: a bar for every 100 coins and one more.
    return obj("Treasury", (-4, 0, 70), components=[{
        "type": "TreasuryManager", "_goldBar": "GoldBar", "_goldNumText": "Treasury/Board/Text",
        "_coinsText": "Treasury/Board", "_startSpawnPos": "Treasury/Start", "_goldBarValue": 100}], children=[
        marker("Start", (0, 0.2, 0)),
        dict(obj("Board", (0, 2.5, 0), children=[obj("Text", components=[{"type": "Text3D", "text": "0"}])]),
             active=False)])


# --- The lift and the buildings' name boards --------------------------------
LIFT_AT = (-47.5, 0, 57.5)   # by the west wall, between two houses
LIFT_RISE = WALL_HEIGHT


def lift():
    # The platform moves; its zone, a child, carries the hero who steps on.
    zone = obj("Zone", layer="Ignore Raycast", components=[box((2.6, 2, 2.6), (0, 1.2, 0), trigger=True),
                                                          {"type": "LiftMainController"}])
    return obj("Lift", LIFT_AT, layer="Ground", components=[
        box((3, 0.2, 3), (0, 0.1, 0)), {"type": "LiftTravel", "_rise": LIFT_RISE, "_speed": 1.5, "_wait": 4}],
        children=[zone])


NAME_BOARDS = [  # (building's path, its name, its footprint (x, z), its height)
    ("TownBuildings/Blacksmith", "Blacksmith", (6, 5), 4),
    ("TownBuildings/Farm", "Farm", (6, 5), 4),
    ("TownBuildings/Barracks", "Barracks", (10, 8), 7),
    ("Town/Keep", "Keep", (28, 18), 12),   # the keep is 2 x KEEP_HALF_X wide
]


def name_board(path, name, footprint, height):
    board = {"type": "Animator", "controller": {
        "clips": clips(("Hidden", 0.1, False, None), ("Appear", 0.4, False, None), ("Disappear", 0.4, False, None)),
        "entry": "Hidden",
        "triggers": [{"trigger": "Appear", "clip": "Appear"}, {"trigger": "Disappear", "clip": "Disappear"}]}}
    return obj("NameZone", layer="Ignore Raycast", components=[
        box((footprint[0] + 8, 3, footprint[1] + 8), (0, 1.5, 0), trigger=True),
        {"type": "BuildingNameActivator", "_board": f"{path}/NameZone/Board"}], children=[
        obj("Board", (0, height + 2.5, 0), components=[board, {"type": "Text3D", "text": name}])])


def name_boards(scene):
    for path, name, footprint, height in NAME_BOARDS:
        o = find(scene["objects"], path)
        o.setdefault("children", []).append(name_board(path, name, footprint, height))


# --- The armoury: three rows of shelf places, its way in, the buy spots -------
ARMOURY_AT = (-24.0, 0, 39.0)   # west of the square, off the enemies' walk lines
ARMOURY_ROWS = [("Armours", 0), ("Helmets", 1), ("Weapons", 2)]   # by item type
ARMOURY_PLACES = 7              # one a slot
ARMOURY_PLACE_PITCH = 2.6          # an item's reach apart: one in reach at a time
ARMOURY_ROW_PITCH = 2.5


def armoury_place(k, item_type):
    x = (k - (ARMOURY_PLACES - 1) / 2) * ARMOURY_PLACE_PITCH
    # Children, in the order the shelves read them: owned marker, a marker kept
    # hidden, the buy spot, the point the item lies on.
    return obj(f"Place{k + 1}", (x, 0, 0), layer="Ignore Raycast", components=[
        box((1.2, 0.1, 0.8), (0, 0.05, 0)), {"type": "Renderer", "material": "ShelfLocked"}], children=[
        dict(obj("Owned", (0, 0.12, -0.35), components=[{"type": "Renderer", "material": "ShelfOwnedMark"}]), active=False),
        dict(obj("Locked", (0, 0.12, -0.35)), active=False),
        dict(obj("BuySpot", layer="Ignore Raycast", components=[
            box((1.0, 2, 1.0), (0, 1, 0), trigger=True), {"type": "BuyPlusArmory", "_type": item_type}]), active=False),
        marker("ItemPoint", (0, 0.3, 0))])


def armoury():
    rows = [obj(name, (0, 0, (1 - k) * ARMOURY_ROW_PITCH),
                children=[armoury_place(i, item_type) for i in range(ARMOURY_PLACES)])
            for k, (name, item_type) in enumerate(ARMOURY_ROWS)]
    width = ARMOURY_PLACES * ARMOURY_PLACE_PITCH + 2
    depth = len(ARMOURY_ROWS) * ARMOURY_ROW_PITCH + 2
    door = obj("Door", layer="Ignore Raycast", components=[
        box((width, 3, depth), (0, 1.5, 0), trigger=True), {"type": "ArsenalDoorZone"}])
    return obj("Armoury", ARMOURY_AT, components=[{
        "type": "ArmoryByBrannik", "_placesParentsList": [f"Armoury/{name}" for name, _ in ARMOURY_ROWS],
        "_lockedUnlockedPlaceMaterials": ["ShelfLocked", "ShelfOwned"]}], children=rows + [door, weapon_spots()])


def weapon_spots():
    # Behind the armours' row, one a spot, by spot index.
    spots = []
    for k in range(WEAPON_SPOTS):
        x = (k - (WEAPON_SPOTS - 1) / 2) * ARMOURY_PLACE_PITCH
        path = f"Armoury/WeaponSpots/Spot{k + 1}"
        spots.append(obj(f"Spot{k + 1}", (x, 0, 0), layer="Ignore Raycast", components=[
            box((1.0, 0.1, 1.0), (0, 0.05, 0)), {"type": "Renderer", "material": "SpotLocked"},
            {"type": "ArmorySpotView", "ActiveIcon": f"{path}/Active", "LockedIcon": f"{path}/Locked",
             "BuyIcon": f"{path}/Buy", "BaseMesh": path, "LockedMaterial": "SpotLocked", "UnlockedMaterial": "SpotOpen"}],
            children=[dict(obj(n, (0, 0.6, -0.4)), active=False) for n in ("Active", "Locked", "Buy")]))
    return obj("WeaponSpots", (0, 0, 2 * ARMOURY_ROW_PITCH), components=[{
        "type": "ArmoryWeaponController", "WeaponSpots": [f"Armoury/WeaponSpots/Spot{k + 1}" for k in range(WEAPON_SPOTS)]}],
        children=spots)


def sword_anchor(scene):
    hero_obj = find(scene["objects"], "Hero")
    add(hero_obj, {"type": "PlayerEquipmentController", "WeaponAnchor": "Hero/SwordAnchor"})
    hero_obj.setdefault("children", []).append(obj("SwordAnchor", (0.35, 1.0, 0.2)))


# --- The sharpening stone and the miracle-stone shop, south of the armoury ---
SHARPEN_STONE_AT = (-20.0, 0, 31.0)
STONE_SHOP_AT = (-12.0, 0, 31.0)
PREVIEW_STAND_HEIGHT = 40.0   # the preview copies stand high above the stone, out of the town's way


def sharpen_stone():
    path = "SharpenStone"
    stands = [marker(n, (k * 3.0 - 3.0, PREVIEW_STAND_HEIGHT, 0)) for k, n in enumerate(("Armour", "Helmet", "Weapon"))]
    cameras = [dict(obj(n + "Camera", (k * 3.0 - 3.0, PREVIEW_STAND_HEIGHT + 0.8, -2.5), rot=(15, 0, 0), components=[
        {"type": "Camera", "targetPicture": f"Sharpen{n}Preview"}]), active=False)
        for k, n in enumerate(("Armour", "Helmet", "Weapon"))]
    return obj("SharpenStone", SHARPEN_STONE_AT, layer="Ignore Raycast", components=[
        box((2.5, 2, 2.5), (0, 1, 0), trigger=True),
        {"type": "SharpenStone", "_highlight": f"{path}/Glow",
         "_itemsSpawnPositions": [f"{path}/Stands/{n}" for n in ("Armour", "Helmet", "Weapon")],
         "_weaponCamera": f"{path}/Cameras/WeaponCamera", "_armourCamera": f"{path}/Cameras/ArmourCamera",
         "_helmetCamera": f"{path}/Cameras/HelmetCamera"}], children=[
        obj("Stone", layer="Buildings", components=[box((1.2, 0.8, 0.8), (0, 0.4, 0)),
                                                    {"type": "Renderer", "material": "SharpenStone"}]),
        dict(obj("Glow", (0, 0.9, 0), components=[{"type": "ParticleSystem", "duration": 1, "looping": True}]), active=False),
        obj("Stands", children=stands), obj("Cameras", children=cameras)])


def stone_shop():
    return obj("MiracleStonesShop", STONE_SHOP_AT, layer="Ignore Raycast", components=[
        box((2.5, 2, 2.5), (0, 1, 0), trigger=True), {"type": "MiracleStonesShop", "_stone": "MiracleStonesShop/Stone"}],
        children=[obj("Stone", (0, 0.5, 0), components=[{"type": "Renderer", "material": "MiracleStone"}])])


# ---------------------------------------------------------------------------
# GameScene1
# ---------------------------------------------------------------------------

def wall_run(name, x0, z0, x1, z1, outward, walk=True):
    """A straight wall from (x0, z0) to (x1, z1) on its centre line, the parapet on
    the outward side. Without a walk (no stairs reach it) its top stays off the
    navigation mesh."""
    length = math.hypot(x1 - x0, z1 - z0)
    # The template runs along local x with its parapet on local -z.
    yaw = {"-z": 0, "+z": 180, "-x": 90, "+x": -90}[outward]
    overrides = None if walk else {"BoxCollider": {"walkable": False, "navObstacle": True}}
    return obj(name, ((x0 + x1) / 2, 0, (z0 + z1) / 2), rot=(0, yaw, 0), scale=(length / 10, 1, 1),
               template="TownWallSegment", overrides=overrides)


def terrain():
    field_depth = WALL_FRONT_Z - FIELD_FAR_Z
    town_depth = TOWN_BACK_Z - WALL_FRONT_Z
    return obj("Terrain", children=[
        obj("Field", (0, 0, (FIELD_FAR_Z + WALL_FRONT_Z) / 2), layer="Ground",
            components=[box((2 * FIELD_HALF_X, 1, field_depth), (0, -0.5, 0), walkable=True)]),
        obj("TownGround", (0, 0, (WALL_FRONT_Z + TOWN_BACK_Z) / 2), layer="Ground",
            components=[box((2 * TOWN_HALF_X, 1, town_depth), (0, -0.5, 0), walkable=True)]),
        # Paved patches, a hand's breadth above the earth.
        obj("Square", (0, 0, 46), layer="Ground", components=[box((30, 0.1, 22), (0, 0.05, 0), walkable=True)]),
        obj("BarracksYard", (30, 0, 11), layer="Ground", components=[box((24, 0.1, 10), (0, 0.05, 0), walkable=True)]),
        obj("RestCamp", (-30, 0, 19), layer="Ground", components=[box((22, 0.1, 20), (0, 0.05, 0), walkable=True)]),
    ])


def walls():
    inner = CORNER_X - TOWER / 2            # where the corner towers begin along the front
    front = []
    # Four segments each side, from the gate jamb out to the corner tower.
    for side, sgn in (("Left", -1), ("Right", 1)):
        edges = [GATE_HALF + (inner - GATE_HALF) * k / 4 for k in range(5)]
        for k in range(4):
            a, b = edges[k] * sgn, edges[k + 1] * sgn
            front.append(wall_run(f"Front{side}{k + 1}", min(a, b), 0, max(a, b), 0, "-z"))
    # The bridge over the passage carries the walk across; no parapet over the doors.
    bz0, bz1 = BRIDGE_FRONT_Z, WALL_BACK_Z
    gatehouse = obj("Gatehouse", (0, 0, 0), layer="Walls", children=[
        obj("Bridge", layer="Walls", components=[
            box((2 * GATE_HALF, WALL_HEIGHT - GATE_CLEAR, bz1 - bz0), (0, (WALL_HEIGHT + GATE_CLEAR) / 2, (bz0 + bz1) / 2),
                walkable=True)])])
    side_from = TOWER / 2                    # past the front corner tower
    side_to = BACK_Z - TOWER / 2
    mid = (side_from + side_to) / 2
    sides = []
    for side, sgn, out in (("Left", -1, "-x"), ("Right", 1, "+x")):
        x = CORNER_X * sgn
        sides.append(wall_run(f"Side{side}1", x, side_from, x, mid - TOWER / 2, out, walk=False))
        sides.append(wall_run(f"Side{side}2", x, mid + TOWER / 2, x, side_to, out, walk=False))
    back = [wall_run("Back1", -inner, BACK_Z, -TOWER / 2, BACK_Z, "+z", walk=False),
            wall_run("Back2", TOWER / 2, BACK_Z, inner, BACK_Z, "+z", walk=False)]
    towers = []
    for name, x, z in (("TowerFrontLeft", -CORNER_X, 0), ("TowerFrontRight", CORNER_X, 0),
                       ("TowerSideLeft", -CORNER_X, mid), ("TowerSideRight", CORNER_X, mid),
                       ("TowerBackLeft", -CORNER_X, BACK_Z), ("TowerBackRight", CORNER_X, BACK_Z),
                       ("TowerBack", 0, BACK_Z)):
        towers.append(obj(name, (x, 0, z), template="TownTower"))
    return obj("Walls", children=front + [gatehouse] + sides + back + towers)


def stairs():
    # Both climb along the inner face towards the gate, so the top lands on the walk.
    return obj("Stairs", children=[
        obj("StairsLeft", (-STAIR_TOP_X, 0, STAIR_Z), template="TownStairs"),
        obj("StairsRight", (STAIR_TOP_X, 0, STAIR_Z), rot=(0, 180, 0), template="TownStairs"),
    ])


def gate():
    z = (WALL_FRONT_Z + BRIDGE_FRONT_Z) / 2
    # The halves, the breakers' places, effects and health: the CastleGate template.
    return obj("Gate", (0, 0, z), template="CastleGate")


# Houses west of the square and the keep, mirrored to the east; the streets
# between them are 3 to 4 m wide.
HOUSES_WEST = [(-44, 41), (-33, 41), (-44, 52), (-22, 52), (-44, 63), (-33, 63), (-22, 63),
               (-44, 75), (-33, 75), (-22, 75)]
HOUSES_EAST_LEFT_OUT = [(22, 52)]   # a yard by the square
# Along the street from the gate to the square.
HOUSES_STREET = [(-12, 22), (12, 22), (-12, 31), (12, 31)]


def town():
    houses = []
    n = 0
    for (x, z) in HOUSES_WEST:
        n += 1
        houses.append(obj(f"House{n:02d}", (x, 0, z), template="TownHouse",
                          scale=(1, 1 + 0.15 * (n % 3), 1)))
    for (x, z) in HOUSES_WEST:
        if (-x, z) in HOUSES_EAST_LEFT_OUT:
            continue
        n += 1
        houses.append(obj(f"House{n:02d}", (-x, 0, z), template="TownHouse",
                          scale=(1, 1 + 0.15 * ((n + 1) % 3), 1)))
    for (x, z) in HOUSES_STREET:
        n += 1
        houses.append(obj(f"House{n:02d}", (x, 0, z), template="TownHouse", rot=(0, 90, 0),
                          scale=(0.8, 1, 0.9)))
    trees = []
    for k, (x, z) in enumerate([(-27, 35), (-46, 10), (-46, 22), (44, 20), (46, 8), (28, 50), (-40, 84), (40, 84)]):
        trees.append(obj(f"Tree{k + 1:02d}", (x, 0, z), template="TownTree"))
    return obj("Town", children=[
        obj("Keep", (0, 0, 75), layer="Buildings", components=[box((2 * KEEP_HALF_X, 12, 18), (0, 6, 0), obstacle=True)]),
        obj("Well", (0, 0, 46), layer="Buildings", components=[box((2, 1, 2), (0, 0.5, 0), obstacle=True)]),
        obj("Houses", children=houses),
        obj("Trees", children=trees),
    ])


def field():
    trees = []
    k = 0
    for sgn in (-1, 1):
        for z in (-12, -30, -48, -66, -84, -102):
            k += 1
            x = sgn * (62 + 8 * ((k * 7) % 3))
            trees.append(obj(f"Tree{k:02d}", (x, 0, z + 3 * (k % 2)), template="TownTree"))
    return obj("FieldTrees", children=trees)


def markers():
    return obj("Markers", children=[
        obj("HeroSpawnPoint", (6, 0, 38), rot=(0, 180, 0), components=[{"type": "PlayerSpawnPoint"}]),
        marker("PrincessPlace", (0, 0, 63), yaw=180),
        marker("CaptainPlace", (24, 0, 14), yaw=180),
    ])


def formation():
    return obj("Formation", children=[
        # P: the centre of the army's first line; lines go -z from it.
        marker("ArmyFirstLine", (0, 0, ARMY_FRONT_Z)),
        # W: the centre of the line where attackers stop under the wall; rams strike here.
        marker("UnderWallStopLine", (0, 0, UNDER_WALL_Z)),
        # The gathering field, as big as the largest wave's blocks: marked while a wave stands.
        obj("GatherArea", (0, 0, ARMY_FRONT_Z - 12), scale=(70, 1, 30), components=[
            {"type": "Renderer", "enabled": False, "material": "GatherArea"},
            {"type": "Animator", "controller": {"clips": [{"name": "Disappear", "length": 1.0}],
                                                "triggers": [{"trigger": "DisappearTrigger", "clip": "Disappear"}]}}]),
    ])


# --- The war: the wave spawner, its portal, the battle zones ----------------
ENEMIES_LAYER = 28
GOBLIN_TEMPLATES = [f"Goblin{k}" for k in range(1, 5)]
ORC_TEMPLATES = [f"Orc{k}" for k in range(1, 5)]


def portal():
    # Shown (its renderer) when a wave is called; the spawner moves it behind the army.
    return obj("Portal", (0, 0, -66), template="EvilPortal")


def wave_spawner():
    return obj("WaveSpawner", components=[{
        "type": "NewWaveSpawner", "_EnemyGoblins": GOBLIN_TEMPLATES, "_EnemyOrcs": ORC_TEMPLATES,
        "_evilPortal": "Portal", "_orcsGatherArea": "Formation/GatherArea",
        "_armyFirstLinePoint": "Formation/ArmyFirstLine", "_underWallStopLine": "Formation/UnderWallStopLine",
        **artillery_templates(),
        "_distanceBetweenPos": SLOT_SPACING, "_distanceBetweenLines": LINE_SPACING,
        "_orcBoss": "OrcBoss",
        **siege_engine_templates()}])


def siege_engine_templates():
    # The wave table's ram and tower type numbers select these (1-based).
    return {"_BattleRams": ["BattleRam1", "BattleRam2"], "_SiegeTowers": ["SiegeTower1", "SiegeTower2"]}


# --- The artillery: the wave's pieces by type number, the castle's own catapults ---
CATAPULT_TEMPLATES = ["Catapult"]
BALLISTA_TEMPLATES = ["Ballista"]
CASTLE_CATAPULT_X = (20.0,)   # on the front wall walk, clear of the gate and the stairs


def artillery_templates():
    return {"_Catapults": CATAPULT_TEMPLATES, "_Ballistas": BALLISTA_TEMPLATES}


def castle_catapults():
    # They stand on the walk behind the parapet and throw out over it, towards -z.
    return obj("CastleCatapults", children=[
        obj(f"CastleCatapult{k + 1}", (x, WALL_HEIGHT, 0.6), rot=(0, 180, 0), template="CastleCatapult")
        for k, x in enumerate(CASTLE_CATAPULT_X)])


def before_wall_zone():
    # The field just before the wall: the first enemy in it starts the archers' battle.
    depth = 12.0
    return obj("BeforeWallZone", (0, 0, WALL_FRONT_Z - 0.2 - depth / 2), components=[
        box((2 * (TOWN_HALF_X - 2), 3, depth), (0, 1.5, 0), trigger=True), {"type": "BeforeWallArchersArea"}])


# --- The hero ---------------------------------------------------------------
# His root carries the controller (on the character mover), his combat record,
# the enemy scanner and a solid capsule that trigger zones see as "the hero
# controller's collider". Child order is fixed: "Body" stays child 0 (the
# enemies' scan takes the record on a tagged collider's parent).
HERO_RADIUS = 0.35
HERO_HEIGHT = 1.8
HERO_WALK_SPEED = 4.0
LADDER_LAYER = 9
HERO_GROUND = (1 << 8) | (1 << 16) | (1 << 17)                           # Ground, Walls, Terrain
HERO_BLOCKERS = HERO_GROUND | (1 << 15) | (1 << 30)                      # and Buildings, SmallDetails
HERO_CLIPS = [  # "anim_state" value, clip, seconds, loops
    (1, "Idle", 2.0, True), (2, "Running", 0.7, True), (3, "Dead", 1.5, False), (4, "Attack", 1.12, False),
    (5, "Walk", 1.0, True), (6, "Fall", 0.8, True), (7, "Jump", 0.5, False), (8, "Climb", 1.0, True),
    (9, "AttackIdle", 1.5, True), (10, "Attack_2", 1.12, False), (11, "Attack_3", 1.0, False),
    (12, "Attack_4", 0.9, False), (13, "Attack_5", 1.12, False), (14, "Sit_Regular", 2.0, True),
    (15, "Sit_PrepareFood", 2.0, True), (16, "Sit_EatFood", 2.0, True), (17, "Sit_HorseIdle", 2.0, True),
    (18, "Sit_HorseIdle_long", 4.0, True), (19, "Sit_HorseRide_slow", 1.0, True),
    (20, "Sit_HorseRide_fast", 0.6, True), (21, "Jump_On_Horse", 1.0, False), (22, "Lye_On_Bed", 3.0, True),
]
HERO_EFFECTS = ["BeanCollect", "GoldCollect", "GemCollect", "SwitchItem", "HitEnemy"]


def hero_capsule(trigger=False):
    c = {"type": "CapsuleCollider", "radius": HERO_RADIUS, "height": HERO_HEIGHT, "center": v(0, HERO_HEIGHT / 2, 0)}
    if trigger:
        c["isTrigger"] = True
    return c


def hero():
    body = dict(obj("Body", layer="Hero", components=[hero_capsule()]), tag="Defender")
    # The interaction volume: zones know it by its tag. It stays off the hero and
    # unit layers, or the enemies' scans and the layer-25 zones would count him twice.
    interact = dict(obj("Interact", layer="Ignore Raycast", components=[
        {"type": "CapsuleCollider", "radius": 0.6, "height": 2.0, "center": v(0, 1.0, 0), "isTrigger": True}]),
        tag="InteractLayer")
    animator = {"type": "Animator", "controller": {
        "entry": "Idle",
        "clips": clips(*[(n, l, loop, None) for _, n, l, loop in HERO_CLIPS]),
        "integers": [{"parameter": "anim_state", "value": k, "clip": n} for k, n, _, _ in HERO_CLIPS],
        "triggers": [{"trigger": "IdleTrigger", "clip": "Idle"}, {"trigger": "JumpOnHorseTrigger", "clip": "Jump_On_Horse"}]}}
    model = obj("Model", components=[animator])
    # The level-up effect is the level manager's, not the controller's: it stays out of HERO_EFFECTS.
    effects = obj("Effects", (0, 1, 0), children=[dict(obj("EnergyRestore"), active=False)] + [
        obj(n, components=[{"type": "ParticleSystem", "duration": 1.0, "playOnEnable": False}]) for n in HERO_EFFECTS] + [
        dict(obj("LevelUp", components=[{"type": "ParticleSystem", "duration": 2.0, "playOnEnable": True}]), active=False)])
    on_stick = dict(obj("HotDogOnStick", (0.3, 1.2, 0.3)), active=False)
    in_hand = dict(obj("HotDogInHand", (0.3, 1.1, 0.2), children=[obj("Whole"), obj("Bitten")]), active=False)
    controller = {
        "type": "CharacterController", "radius": HERO_RADIUS, "height": HERO_HEIGHT, "walkSpeed": HERO_WALK_SPEED,
        "sprintMultiplier": 1, "jumpSpeed": 5, "jumpHoldTime": 0.15, "groundLayers": HERO_GROUND,
        "collisionLayers": HERO_BLOCKERS, "ladderMask": 1 << LADDER_LAYER, "_groundLayers": HERO_GROUND,
        "_animator": "Hero/Model", "_energyRestoreParticle": "Hero/Effects/EnergyRestore",
        "_hotDogOnStick": "Hero/HotDogOnStick", "_hotDogInHand": "Hero/HotDogInHand"}
    for n in HERO_EFFECTS:
        controller[f"_{n[0].lower()}{n[1:]}Particle"] = f"Hero/Effects/{n}"
    return obj("Hero", (6, 0, 38), rot=(0, 180, 0), layer="Hero", components=[
        {"type": "Defender", "_type": 0, "_kind": 4, "_maxHP": 100, "_minDamage": 10, "_maxDamage": 16},
        {"type": "CharAttackController", "_enemyCollidersLayer": 1 << ENEMIES_LAYER},
        controller, hero_capsule(), {"type": "PlayerMarker"},
        {"type": "LevelManager", "_levelUpParticle": "Hero/Effects/LevelUp"},
        {"type": "CharArmorsAndOther"}],
        children=[body, interact, model, effects, on_stick, in_hand])


# --- The hero's ladders up the inner face of the front wall -----------------
# Out past the stairs, the catapult and the garrison's places on the walk.
WALL_LADDER_X = (-30.0, 30.0)
LADDER_FOOT = 0.25        # the path starts above the ground, so climbing down can pass its end
LADDER_STANDOFF = 0.45    # the path runs this far out from the wall, the hero's capsule clear of it
LADDER_TOP_IN = 1.0       # the top point: this far onto the walk from its inner edge
LADDER_BOTTOM_OUT = 1.2   # the bottom point: this far from the wall's foot
LADDER_HALF_WIDTH = 0.6


def ladders():
    # Each stands on the wall's inner face turned to face it (local +z is the
    # wall), so its path, end points and volume are given in its own axes.
    # The volume reaches from the ground to a hand above the walk and a strip
    # of the walk itself, so the ladder is grabbed from below and from above.
    out = []
    for name, x in zip(("Left", "Right"), WALL_LADDER_X):
        near, far = -(LADDER_BOTTOM_OUT + 0.2), LADDER_TOP_IN
        # On top he faces the field as the ladder does; at the foot he turns to the town.
        out.append(obj(name, (x, 0, WALL_BACK_Z), rot=(0, 180, 0), layer="Ladder", components=[
            {"type": "Ladder", "pathOffset": v(0, LADDER_FOOT, -LADDER_STANDOFF), "pathLength": WALL_HEIGHT - LADDER_FOOT,
             "topPoint": v(0, WALL_HEIGHT, LADDER_TOP_IN), "topYaw": 0,
             "bottomPoint": v(0, 0, -LADDER_BOTTOM_OUT), "bottomYaw": 180},
            {"type": "LadderTrigger"},
            box((2 * LADDER_HALF_WIDTH, WALL_HEIGHT + 1, far - near), (0, (WALL_HEIGHT + 1) / 2, (near + far) / 2),
                trigger=True)]))
    return obj("Ladders", children=out)


# --- The end of a war: the gate, the boss and his portal, loot, the princess --
GATE_HP = 150
GROUND_LAYERS = (1 << 8) | (1 << 16) | (1 << 17)
GATE_BREAKER_PLACES = [(x, 0, dz) for dz in (-1.2, -2.4) for x in (-1.8, -0.6, 0.6, 1.8)]
LOOT_PICKUPS = {"LootBigCoin": 0, "LootGem": 1, "LootCard": 3}


def sound(name, clip, length=1.0):
    return obj(name, components=[{"type": "AudioSource", "clip": clip, "length": length, "volume": 1.0}])


def sound_group(name, clip, n, length=1.5):
    return obj(name, children=[sound(f"{name}{k + 1}", f"{clip}{k + 1}", length) for k in range(n)])


def clips(*specs):
    return [dict(name=n, length=l, loop=loop, **({"next": nxt} if nxt else {})) for n, l, loop, nxt in specs]


def war_end_templates(t):
    # The gate: children 0 and 1 are the halves (their animators), then the
    # breakers' places (taken in this order), the effects, the health bar.
    door = {"type": "Animator", "controller": {
        "entry": "Opened",
        "clips": clips(("Opened", 1.0, True, None), ("Closed", 1.0, True, None), ("Open", 1.5, False, "Opened"),
                       ("Close", 1.5, False, "Closed"), ("ShakeSmall", 0.3, False, "Closed"),
                       ("ShakeBig", 0.6, False, "Closed"), ("Broken", 1.0, False, None)),
        "triggers": [{"trigger": "IsOpen", "clip": "Open"}, {"trigger": "IsClose", "clip": "Close"},
                     {"trigger": "IsTakeDamageSm", "clip": "ShakeSmall"}, {"trigger": "IsTakeDamageBig", "clip": "ShakeBig"},
                     {"trigger": "IsBroken", "clip": "Broken"}]}}
    effects = ["RamHit", "RamHitOutside", "SmallHit", "SmallHitOutside", "Break", "BreakOutside"]
    t["CastleGate"] = obj("Gate", layer="Walls", components=[{
        "type": "NewGateController", "_startGateHP": GATE_HP, "_healthFillBar": "HpBar/Fill",
        "_particleRamHit": "Effects/RamHit", "_particleRamHit_outside": "Effects/RamHitOutside",
        "_particleSmallHit": "Effects/SmallHit", "_particleSmallHit_outside": "Effects/SmallHitOutside",
        "_particleGateBreak": "Effects/Break", "_particleGateBreak_outside": "Effects/BreakOutside",
        "_gateBreakersPositions": [f"BreakerPlaces/Place{k + 1}" for k in range(len(GATE_BREAKER_PLACES))]}],
        children=[
            obj("LeftDoor", (-GATE_HALF / 2, 0, 0), components=[door]),
            obj("RightDoor", (GATE_HALF / 2, 0, 0), components=[door]),
            marker("BreakerPlaces", (0, 0, 0),
                   children=[marker(f"Place{k + 1}", p) for k, p in enumerate(GATE_BREAKER_PLACES)]),
            # On the ground either side of the doors, like the places, so nothing marks a spot off the mesh.
            obj("Effects", children=[dict(obj(name, (0, 0, 0.6 if "Outside" not in name else -0.6)), active=False)
                                     for name in effects]),
            obj("HpBar", (0, 0, -0.6), children=[obj("Fill")]),
        ])
    # The portal: shown when a wave is called, closed by the trigger; its
    # closing clip switches it off at the end.
    t["EvilPortal"] = obj("Portal", components=[
        {"type": "Renderer", "enabled": False, "material": "EvilPortal"},
        {"type": "Animator", "controller": {
            "entry": "Open", "clips": clips(("Open", 1.0, True, None), ("Close", 1.0, False, None)),
            "triggers": [{"trigger": "PortalClose", "clip": "Close"}],
            "events": [{"clip": "Close", "time": 0.95, "method": "TurnOff"}]}},
        {"type": "PortalAI"}])
    # The boss: child 2 holds his sounds in the order his sound set reads them.
    t["OrcBoss"] = obj("OrcBoss", layer="Enemies", components=[
        {"type": "NavAgent", "speed": 2.2, "angularSpeed": 240, "acceleration": 8, "radius": 0.6, "height": 2.6,
         "stoppingDistance": 0.3, "avoidance": False},
        {"type": "Animator", "controller": {
            "entry": "OrcBoss_Idle",
            "clips": clips(("OrcBoss_Idle", 2.0, True, None), ("OrcBoss_Walk", 1.2, True, None),
                           ("OrcBoss_Wrath", 2.5, False, "OrcBoss_Idle"), ("OrcBoss_BattleCry", 2.0, False, "OrcBoss_Idle"),
                           ("OrcsBoss_Idle_2", 4.0, False, "OrcBoss_Idle")),
            "triggers": [{"trigger": "IsIdle", "clip": "OrcBoss_Idle"}, {"trigger": "IsWalk", "clip": "OrcBoss_Walk"},
                         {"trigger": "IsWrath", "clip": "OrcBoss_Wrath"}, {"trigger": "IsBattleCry", "clip": "OrcBoss_BattleCry"},
                         {"trigger": "IsIdleLong", "clip": "OrcsBoss_Idle_2"}],
            "events": [{"clip": "OrcBoss_Walk", "time": 0.5, "method": "PlayStepSound"},
                       {"clip": "OrcBoss_BattleCry", "time": 0.3, "method": "LongRoarSound1"},
                       {"clip": "OrcBoss_Wrath", "time": 0.2, "method": "ShootFire"},
                       {"clip": "OrcBoss_Wrath", "time": 0.5, "method": "LongRoarSound2"},
                       {"clip": "OrcBoss_Wrath", "time": 0.8, "method": "StopShootingFire"}]}},
        {"type": "OrcBossSounds"},
        {"type": "OrcBossAI", "_meshRenderer": "Mesh", "_mouthFire": "MouthFire", "_groundLayer": GROUND_LAYERS}],
        children=[
            obj("Mesh", components=[{"type": "Renderer", "material": "OrcBoss"}]),
            dict(obj("MouthFire", (0, 2.4, 0.4)), active=False),
            obj("Sounds", children=[
                sound("Step", "OrcBossStep", 0.4),
                sound_group("ShortRoars", "OrcBossShortRoar", 2),
                sound_group("LongRoars", "OrcBossLongRoar", 2, 3.0),
                sound_group("AppearPhrases", "OrcBossAppear", 2, 2.5),
                sound_group("InBetweenPhrases", "OrcBossInBetween", 3, 2.5),
                sound_group("CommandAttackPhrases", "OrcBossCommandAttack", 2, 2.0),
                sound_group("BeforeLeavePhrases", "OrcBossBeforeLeave", 2, 2.5)]),
            obj("Body", layer="Enemies", components=[
                {"type": "CapsuleCollider", "radius": 0.6, "height": 2.6, "center": v(0, 1.3, 0)}]),
        ])
    # What enemies drop besides equipment (the wearable items). The hero's
    # interaction volume picks up coins and gems through their trigger; cards
    # wait for the collection.
    for name, kind in LOOT_PICKUPS.items():
        pickup = [{"type": "SphereCollider", "isTrigger": True, "radius": 0.5, "center": v(0, 0.5, 0)}] if kind in (0, 1) else []
        t[name] = obj(name, components=[{"type": "LootPickup", "_kind": kind}] + pickup)


# The loot's items: the numbered templates of make_item_templates.py, best
# last; the special awards are earned, never dropped, so they are not listed.
LOOT_ITEMS = {"Armour": 33, "Helmet": 20, "Weapon": 41}


def loot_registry():
    # The pickup registry the enemy loot and the chests ask: the real coin
    # pile, gem and miracle stone; the card list holds the loot's own card
    # until the collection is built.
    items = {f"_all{kind}sNonBuyable": [f"{word}{n}" for n in range(1, LOOT_ITEMS[word] + 1)]
             for kind, word in (("Armor", "Armour"), ("Helmet", "Helmet"), ("Weapon", "Weapon"))}
    return dict({"type": "AllItemsNeeded", "_allCoinsBig": ["CoinPile"], "_allGems": ["Gem"],
                 "_allMiracleStones": ["MiracleStone"], "_allBuildBricks": ["BuildBrick"],
                 "_allCardsNonBuyable": loot_cards()}, **items)


# --- Chests: permanent and one-time ones placed here, random ones rolled ----
# each day from the templates at the places below (economy/chests).
# A COMMON chest's chances and amounts are fixed by the game; the rarer
# templates carry their own.
CHEST_TABLES = {
    "ChestCommon": {"_rarity": 0},
    "ChestRare": {"_rarity": 1, "_beansChance": 100, "_goldChance": 60, "_gemsChance": 25, "_cardChance": 10,
                  "_itemChance": 35, "_miracleStoneChance": 40, "_buildBrickChance": 30, "_beansNum": 10,
                  "_goldNum": 40, "_gemsNum": 2, "_miracleStonesNum": 2, "_buildBricksNum": 1},
}
# The first is a few steps west of the hero's start point.
PERMANENT_CHESTS = [(1, 38, 90), (-8, 54, 180), (8, 54, 180)]
TOMB_CHEST = (-40, 32, 90)
ONE_TIME_CHESTS = [("SquareChest", (-14, 62, 180)), ("KeepChest", (14, 62, 180))]
RANDOM_CHEST_PLACES = [(-6, 40), (11, 45), (-10, 49), (-4, 56), (0, 25), (0, 62), (-3, 31)]


def chest_templates(t):
    for name, table in CHEST_TABLES.items():
        animator = {"type": "Animator", "controller": {
            "entry": "Closed",
            "clips": clips(("Closed", 1.0, True, None), ("Opened", 1.0, True, None), ("Open", 0.8, False, "Opened"),
                           ("Close", 0.5, False, "Closed")),
            "triggers": [{"trigger": "OpenTrigger", "clip": "Open"}, {"trigger": "CloseTrigger", "clip": "Close"}]}}
        t[name] = obj(name, layer="Ignore Raycast", components=[
            dict({"type": "ChestNew", "_pauseBetweenItemsSpawn": 0.3, "_spawnParticle": "SpawnPoint"}, **table),
            box((1.2, 1.0, 0.9), (0, 0.5, 0), trigger=True), animator],
            children=[obj("SpawnPoint", (0, 0.9, 0.5), components=[
                {"type": "ParticleSystem", "duration": 0.5, "playOnEnable": False}])])


def chests():
    permanent = [obj(f"Chest{k + 1}", (x, 0, z), rot=(0, yaw, 0), template="ChestCommon")
                 for k, (x, z, yaw) in enumerate(PERMANENT_CHESTS)]
    x, z, yaw = TOMB_CHEST
    permanent.append(dict(obj("Tomb", (x, 0, z), rot=(0, yaw, 0), template="ChestRare"), tag="Tomb"))
    one_time = [obj(name, (x, 0, z), rot=(0, yaw, 0), template="ChestRare", overrides={"ChestNew": {"name": name}})
                for name, (x, z, yaw) in ONE_TIME_CHESTS]
    places = [marker(f"Place{k + 1}", (x, 0, z), yaw=180) for k, (x, z) in enumerate(RANDOM_CHEST_PLACES)]
    return obj("Chests", children=[
        obj("PermanentChests", components=[{"type": "PermanentChestsParent"}], children=permanent),
        obj("OneTimeChests", components=[{"type": "OneTimeChestsParent"}], children=one_time),
        obj("RandomChestPlaces", children=places),
        obj("ChestsManager", components=[{
            "type": "ChestsManager", "_dailyChestsNum": 3, "_allChestTypes": list(CHEST_TABLES),
            "_chestsRandomPlaces": [f"Chests/RandomChestPlaces/Place{k + 1}" for k in range(len(RANDOM_CHEST_PLACES))],
            "_groundLayer": GROUND_LAYERS}]),
    ])


def princess():
    # Stands in for the princess until her own AI comes: her record in front
    # of the keep, where the enemies that get in march to.
    body = dict(obj("Body", layer="Units", components=[
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.7, "center": v(0, 0.85, 0)}]), tag="Defender")
    return obj("Princess", (0, 0, 63), rot=(0, 180, 0), layer="Units", components=[
        {"type": "Defender", "_type": 0, "_kind": 6, "_maxHP": 150, "_minDamage": 8, "_maxDamage": 14},
        {"type": "PrincessStandIn", "_bodyCollider": "Princess/Body"}], children=[body])


def posts():
    # The wall post: the anchor over the middle of the walk (the manager lays
    # places out from it and drops them onto the walk); places face -z.
    wall_places = []
    k = 0
    for x in (-3, 3, -9, 9, -15, 15, -21, 21, -27, 27, -33, 33, -39, 39, -45, 45):
        k += 1
        wall_places.append(marker(f"Place{k:02d}", (x, -0.5, 0), yaw=180))
    wall = marker("Wall", (0, WALL_HEIGHT + 0.5, 0), children=wall_places)
    # The defence line: rows go +z from the anchor towards the gate, the
    # princess one free row behind the archers; all face -z.
    defence = marker("DefenceLine", (0, 0, -16))
    guard_peace = [marker(f"Peace{k + 1}", p) for k, p in enumerate([(-4.5, 0, 6), (4.5, 0, 6), (-4.5, 0, 9), (4.5, 0, 9)])]
    guard_war = [marker(f"War{k + 1}", p, yaw=180) for k, p in enumerate([(-1.2, 0, 3), (1.2, 0, 3), (-1.2, 0, 5), (1.2, 0, 5)])]
    guard = marker("Guard", (0, 0, 0), children=guard_peace + guard_war)
    # Patrol areas: scale is the area's size.
    patrol = marker("Patrol", (0, 0, 0), children=[
        marker("Area1", (0, 0, 46), scale=(26, 1, 18)),
        marker("Area2", (-27.5, 0, 60), scale=(3, 1, 36)),
        marker("Area3", (27.5, 0, 60), scale=(3, 1, 36)),
        marker("Area4", (0, 0, 16), scale=(8, 1, 24)),
    ])
    rest = marker("Rest", (0, 0, 0), children=[
        obj("Campfire1", (-36, 0, 14), template="TownCampfire"),
        obj("Campfire2", (-27, 0, 14), template="TownCampfire"),
        obj("Campfire3", (-36, 0, 23), template="TownCampfire"),
        obj("HeroesCampfire", (-24, 0, 24), template="TownCampfire"),
        obj("Bench1", (-41, 0, 26), yaw_rot(180), template="TownBench"),
        obj("Bench2", (-37, 0, 28), yaw_rot(180), template="TownBench"),
        obj("Bench3", (-21, 0, 14), yaw_rot(90), template="TownBench"),
        obj("Bench4", (-30, 0, 28), yaw_rot(180), template="TownBench"),
        marker("WalkArea", (-30, 0, 19), scale=(20, 1, 18)),
        marker("ArcherShootPlace", (-40, 0, 9)),
        marker("CaptainRest1", (-20, 0, 20), yaw=-90),
        marker("CaptainRest2", (-20, 0, 27), yaw=-90),
        # The captain's and princess's preparation places: first child a
        # place on the ground, then their seats on the wall walk.
        marker("CaptainPrepare", (24, 0, 10), children=[
            marker("TrainPlace", (0, 0, 0), yaw=180),
            marker("WallSeat", (-18, WALL_HEIGHT, -10.5), yaw=180)]),
        marker("PrincessPrepare", (-6, 0, 10), children=[
            marker("StandPlace", (0, 0, 0), yaw=180),
            marker("WallSeat", (0, WALL_HEIGHT, -9.5), yaw=180)]),
    ])
    return obj("Posts", children=[wall, defence, guard, patrol, rest])


def yaw_rot(y):
    return (0, y, 0)


def barracks():
    return obj("Barracks", children=[
        obj("Building", (30, 0, 23), layer="Buildings", components=[box((22, 7, 12), (0, 3.5, 0), obstacle=True)]),
        marker("SpawnPoint", (30, 0, 12), yaw=180),
        # Where the saved army appears at the start of play; scale is the area's size.
        marker("SpawnArea", (34, 0, 10), scale=(12, 1, 6)),
        # Before the door, on the tutorial's barracks place: the hero walking
        # in opens the barracks window.
        obj("Door", TUTORIAL_PLACES[4], layer="Ignore Raycast",
            components=[box((4, 2, 4), (0, 1, 0), trigger=True), {"type": "OpenUIs"}]),
    ])


# ---------------------------------------------------------------------------
# The upgradable buildings: the blacksmith, the farm and the fortress make
# goods in preparation; the hero fetches them at the building's zone, and the
# carts bring what is left when peace begins.
# ---------------------------------------------------------------------------

def level_label(height):
    return obj("LevelLabel", (0, height + 1.5, 0), components=[{"type": "Text3D"}])


def upgrade_bar(height):
    bar = obj("UpgradeBar", (0, height + 0.8, 0), children=[obj("Fill")])
    bar["active"] = False
    return bar


def spawner_view(path, at):
    pile = obj("Pile", (0, 0.5, 0))
    pile["active"] = False
    return obj("Spawner", at, components=[{
        "type": "BuildingObjectSpawnerView", "Object": f"{path}/Spawner/Pile",
        "CountLabel": f"{path}/Spawner/Board/Post/Count", "ExtraScalePercents": 0.5,
        "ProgressSlider": f"{path}/Spawner/Board/Post/Slider"}],
        children=[pile, obj("Board", (0, 2.5, 0), children=[
            obj("Post", children=[obj("Count", components=[{"type": "Text3D"}]), obj("Slider", (0, -0.4, 0))])])])


def building_stats(kind):
    # The upgrade window shows the building's picture.
    return {"type": "BuildingStats", "houseName": kind, "pic": kind + "Icon"}


def building_zone(path, at):
    return obj("Zone", at, layer="Ignore Raycast",
               components=[box((3, 2, 3), (0, 1, 0), trigger=True), {"type": "BuildingZone", "Building": path}])


def producing_building(name, kind, building_id, pos, size, zone_at, fields, extra_children=None):
    path = f"TownBuildings/{name}"
    h = size[1]
    return obj(name, pos, layer="Buildings", components=[
        # Solid, but left out of the navigation mesh: out of the army's ways,
        # and carving it would reroute every battle of the stored runs.
        box(size, (0, h / 2, 0)),
        dict({"type": kind, "Id": building_id, "ProgressBarFill": f"{path}/UpgradeBar/Fill",
              "ObjectSpawnerView": f"{path}/Spawner", "_levelLabel": f"{path}/LevelLabel"}, **fields),
        building_stats(kind)],
        children=[level_label(h), upgrade_bar(h), spawner_view(path, zone_at), building_zone(path, zone_at)]
        + (extra_children or []))


def town_buildings():
    farm = "TownBuildings/Farm"
    crops = obj("Crops", (0, 0, 0))
    field_view = obj("Field", (-10, 0, 0), children=[crops],
                     components=[{"type": "FarmFieldView", "Building": farm, "Crops": f"{farm}/Field/Crops",
                                  "MinY": 0, "MaxY": 0.6}])
    return obj("TownBuildings", children=[
        producing_building("Blacksmith", "BlacksmithBuilding", "Blacksmith", (22, 0, 52), (6, 4, 5), (0, 0, 5.5),
                           {"ArrowsUpgradeLabel": "Arrows", "UpgradeTimeLabel": "UpgradeTime"}),
        producing_building("Farm", "FarmBuilding", "Farm", (46, 0, 33), (6, 4, 5), (-5.5, 0, 0),
                           {"CoinsUpgradeLabel": "Coins", "UpgradeTimeLabel": "UpgradeTime"}, [field_view]),
        # The barracks' upgrades, over its building; the zone at its east end
        # (the door's zone opens the barracks window).
        obj("Barracks", (30, 0, 23), components=[{
            "type": "BarracksBuilding", "Id": "Barracks", "ArmyUpgradeLabel": "Army", "UpgradeTimeLabel": "UpgradeTime",
            "ProgressBarFill": "TownBuildings/Barracks/UpgradeBar/Fill", "_levelLabel": "TownBuildings/Barracks/LevelLabel"},
            building_stats("BarracksBuilding")],
            children=[level_label(7), upgrade_bar(7), building_zone("TownBuildings/Barracks", (13, 0, -4))]),
    ])


def attached_buildings(scene):
    # The keep is the fortress: its upgrades go onto it, its zone before its
    # door, beside the princess's place.
    objs = scene["objects"]
    path = "Town/Keep"
    k = find(objs, path)
    add(k, {"type": "FortressBuilding", "Id": "Fortress", "CoinsUpgradeLabel": "Coins",
            "PopulationUpgradeLabel": "Population", "UpgradeTimeLabel": "UpgradeTime",
            "ProgressBarFill": f"{path}/UpgradeBar/Fill", "ObjectSpawnerView": f"{path}/Spawner",
            "_levelLabel": f"{path}/LevelLabel"}, building_stats("FortressBuilding"))
    k.setdefault("children", []).extend([level_label(12), upgrade_bar(12), spawner_view(path, (4, 0, -10.5)),
                                         building_zone(path, (4, 0, -10.5))])


def wall_spots():
    s = SLOT_SPACING
    ladder_z = UNDER_WALL_Z + 0.6
    tower_z = UNDER_WALL_Z + 0.3
    # 1-4 are the formation's ladder lanes (left, right, outer left, outer right);
    # 5-8 go on outwards at the same pitch.
    ladders = [-2.5 * s, 2.5 * s, -5.5 * s, 5.5 * s, -8.5 * s, 8.5 * s, -11.5 * s, 11.5 * s]
    # 1 left and 2 right are the formation's tower lanes; 3 and 4 further out.
    towers = [-4 * s, 4 * s, -7 * s, 7 * s]
    return obj("WallSpots", children=(
        [marker(f"Ladder{k + 1}", (x, 0, ladder_z)) for k, x in enumerate(ladders)] +
        [marker(f"Tower{k + 1}", (x, 0, tower_z)) for k, x in enumerate(towers)]))


def inside_castle():
    # Its trigger is the castle's inside, where enemies are listed for the archers.
    inside = box((2 * (TOWN_HALF_X - 4), 3, TOWN_BACK_Z - 4 - WALL_BACK_Z), (0, 1.5, (TOWN_BACK_Z - 4 + WALL_BACK_Z) / 2),
                 trigger=True)
    return obj("InsideCastle", components=[inside, {"type": "InsideCasleEnemiesArea"}], children=[
        # The two lines enemies walk to once in: just inside the gate, then the square.
        obj("WalkLine1", (0, 0, 8), scale=(8, 1, 1), components=[box((1, 1, 1), (0, 0.5, 0), trigger=True),
                                                                  {"type": "CastleWalkLine1"}]),
        obj("WalkLine2", (0, 0, 38), scale=(20, 1, 1), components=[box((1, 1, 1), (0, 0.5, 0), trigger=True),
                                                                    {"type": "CastleWalkLine2"}]),
        marker("Point1", (0, 0, 4)),
        marker("Point2", (0, 0, 18)),
        marker("Point3", (0, 0, 36)),
        marker("Point4", (-8, 0, 52)),
        marker("Point5", (0, 0, 61)),
    ])


def cameras():
    # The start screen's camera draws over the game's until play starts and
    # hides it; the preparation intro's camera waits hidden.
    # "Main" is the follow camera's rig (what the start shows and hides); its
    # first child "View" is the viewing camera the hero walks relative to.
    return obj("Cameras", children=[
        # Behind the hero at his start, as far and as high as the rig's
        # default framing: 7 m back, 6 m up in a 4..8 m range.
        obj("Main", (6, 6, 31), rot=(20, 0, 0), components=[{
            "type": "CameraSmoothFollow", "_distance": 7, "_minHeight": 4, "_maxHeight": 8, "_target": "Hero",
            "_charHeightOffset": 1, "_heightOffsetCameraVec": [0, 0.35, 0], "DragRotationSpeedX": 10,
            "DragRotationSpeedY": 0.5, "_wallMask": (1 << 15) | (1 << 16), "_smoothTime": 0.1,
            "_minSensitivity": 0.2, "_maxSensitivity": 1}], children=[
            dict(obj("View", components=[{"type": "Camera"}, {"type": "MainCamera"}]), tag="MainCamera")]),
        obj("Start", (0, 35, -70), rot=(25, 0, 0), components=[{"type": "Camera", "depth": 1, "enabled": False}]),
        # The intro's camera shows over the game's while its shot plays: it draws last.
        dict(obj("PrepareStart", (0, 14, 12), rot=(15, 180, 0), components=[{"type": "Camera", "depth": 2}]), active=False),
    ])


def mode_objects():
    # What the world mode switch shows and hides. Sit places first: the
    # switch keeps them hidden until the third tutorial part is done.
    return obj("ModeObjects", children=[
        obj("SitPlaces", children=[marker("Seat1", (-25.5, 0, 25.5), yaw=135), marker("Seat2", (-22.5, 0, 25.5), yaw=-135)]),
        obj("PeaceDecor", children=[marker("MarketFlags", (0, 0, 50))]),
        dict(obj("WarDecor", children=[marker("GateBanners", (0, 0, 4)), marker("WallTorches", (0, WALL_HEIGHT, 0))]),
             active=False),
        dict(marker("WoundedSoldier", (26, 0, 14), yaw=180), active=False),
        # The stalls refill in peace and empty in war; their parent hides in war.
        obj("Market", children=[obj("Stalls", children=stalls())]),
    ])


# --- Parts of the town that open at a hero level ---------------------------
# The yard behind the keep, between it and the back wall, is closed at both
# ends until the hero's level opens it. Each barrier is a solid box the hero
# cannot pass (it is not a nav obstacle: enemies never go there, and the nav
# mesh stays as it was), a wider trigger that shows its label to him as he
# comes near, and the label with the level it needs.
KEEP_YARD_LEVEL = 5
KEEP_HALF_X = 14.0
KEEP_YARD_Z = (84.0 + BACK_Z - WALL_THICK / 2) / 2   # between the keep's back and the back wall's inner face
KEEP_YARD_DEPTH = BACK_Z - WALL_THICK / 2 - 84.0


def level_barrier(name, pos, level):
    label_anim = {"type": "Animator", "controller": {
        "clips": clips(("Closed", 0.3, False, None), ("Open", 0.3, False, None), ("Close", 0.3, False, None)),
        "entry": "Closed",
        "triggers": [{"trigger": "OpenTrigger", "clip": "Open"}, {"trigger": "CloseTrigger", "clip": "Close"}]}}
    return obj(name, pos, layer="Buildings", components=[
        box((0.6, 3, KEEP_YARD_DEPTH + 0.4), (0, 1.5, 0)),   # into the keep and the wall: no gap at either end
        box((3.0, 3, KEEP_YARD_DEPTH), (0, 1.5, 0), trigger=True),
        label_anim,
        {"type": "LockedByLevelPlace", "_levelNeeded": level, "_lockText": f"LevelBarriers/{name}/Label"}],
        children=[obj("Label", (0, 2.5, 0), components=[{"type": "Text3D"}])])


def level_barriers():
    return obj("LevelBarriers", children=[
        level_barrier("KeepYardWest", (-KEEP_HALF_X - 0.2, 0, KEEP_YARD_Z), KEEP_YARD_LEVEL),
        level_barrier("KeepYardEast", (KEEP_HALF_X + 0.2, 0, KEEP_YARD_Z), KEEP_YARD_LEVEL),
    ])


def world_flow():
    return obj("WorldFlow", components=[
        {"type": "ModeChanger", "_modeTextUI": "WorldFlow/ModeLabel", "_shopsWithRespawnItems": "ModeObjects/Market/Stalls",
         "_diappearInWarObjects": ["ModeObjects/SitPlaces", "ModeObjects/PeaceDecor"],
         "_appearInWarObjects": ["ModeObjects/WarDecor"], "_woundedSoldier": "ModeObjects/WoundedSoldier",
         "_diappearMainLocationObjects": ["Town/Trees", "FieldTrees"]},
        {"type": "GameStarter", "_startCamera": "Cameras/Start", "_mainCamera": "Cameras/Main",
         "_prepareModeStartCamera": "Cameras/PrepareStart"},
        {"type": "LocksByLevel"},
        {"type": "UniversalMethods", "_groundLayer": 1 << 8},
        loot_registry(),
        shared_sprites(),
        {"type": "AllParticlesNeeded", "_purchaseParticle": "WorldFlow/Effects/Purchase",
         "_collectGoldParticle": "WorldFlow/Effects/CollectGold", "_collectGemParticle": "WorldFlow/Effects/CollectGem"},
    ], children=[obj("ModeLabel", components=[{"type": "Text3D"}]),
                 obj("Effects", children=[effect("Purchase"), effect("CollectGold"), effect("CollectGem")])])


def shared_sprites():
    # The HUD's run button pictures and the shared icons; the currencies in
    # the order of their numbers (coins, beans, gems, miracle stones).
    return {"type": "AllSpritesNeeded",
            "runButtonSprites": ["RunButtonPassive", "RunButtonActive", "RunButtonReload", "RunButtonActiveFill",
                                 "RunButtonReloadFill"],
            "cardIconSprite": "CardIcon", "horseIconSprite": "HorseIcon",
            "tumblerOnSprite": "tumblerOnIcon", "tumblerOffSprite": "tumblerOffIcon",
            "CurrenciesIcons": ["CoinIcon", "BeanIcon", "GemIcon", "MiracleStoneIcon"]}


def shrines():
    out = []
    for k, x in enumerate((-12, -7, 7, 12)):
        out.append(marker(f"Shrine{k}", (x, 0, 60), yaw=180, children=[marker("SpawnPoint", (0, 0, 2.5))]))
    return obj("Shrines", children=out)


# ---------------------------------------------------------------------------
# Ballistas, the arrow tower and the hero shrines
# ---------------------------------------------------------------------------

BALLISTA_X = -7.0          # the manned ballista on the walk, left of the gate
WALL_BALLISTA_X = 7.0      # the wall ballista against dragons, right of it
BALLISTA_Z = -0.6          # on the walk, close behind the parapet
BOLT_HEIGHT = 1.8          # above the walk: lowered bolts clear the 1 m parapet


def named_sound(name, length=1.0, loop=False):
    c = {"type": "AudioSource", "clip": name, "length": length, "volume": 1}
    if loop:
        c["loop"] = True
    return obj(name, components=[c])


def effect(name):
    return dict(obj(name, components=[{"type": "ParticleSystem", "duration": 1, "startLifetime": 1}]), active=False)


def ballista_templates():
    t = {}
    # One reusable bolt of the manned ballista: a trigger body that flies along +z.
    t["ManBallistaBolt"] = obj("Bolt", components=[
        {"type": "BlackArrowNew", "_flySpeed": 40, "_minDamage": 40, "_maxDamage": 61,
         "_woodBreak": "WoodBreak", "_groundBreak": "GroundBreak", "_orcBreak": "OrcBreak",
         "_groundHitSound": "GroundHit", "_wallHitSound": "WallHit",
         "_liveTargetHitSound": "LiveHit", "_siegeDamageSound": "SiegeDamage"},
        {"type": "RigidBody", "useGravity": False, "isKinematic": True},
        {"type": "CapsuleCollider", "isTrigger": True, "radius": 0.08, "height": 1.2, "direction": 2}],
        children=[obj("Model", components=[{"type": "Renderer", "material": "BallistaBolt"}]),
                  effect("WoodBreak"), effect("GroundBreak"), effect("OrcBreak"),
                  named_sound("GroundHit"), named_sound("WallHit"), named_sound("LiveHit"), named_sound("SiegeDamage")])
    # The manned ballista: child 0 turns left and right, its child 0 raises
    # and lowers the bow and the rack; the trigger is where the hero mans it.
    # Three bolts: one loaded while at most two are out (4.5 s in flight, a
    # shot every 3 s).
    bolts = [dict(obj(f"Bolt{k + 1}", template="ManBallistaBolt"), active=False) for k in range(3)]
    up_down = obj("UpDown", (0, BOLT_HEIGHT, 0), children=[
        obj("Bow", components=[{"type": "Animator"}]),
        obj("Rack", (0, 0, 0.4), children=bolts)])
    t["MannedBallista"] = obj("MannedBallista", components=[
        {"type": "DragonBallistaNew", "_arrows": "LeftRight/UpDown/Rack", "_animatedPart": "LeftRight/UpDown/Bow",
         "_rotateWheel": "Wheel", "_reloadUI": "ReloadBar", "_reloadFillBar": "ReloadBar/Fill", "_reloadTime": 3,
         "_moveSound": "Sounds/Move", "_arrowLoadedSound": "Sounds/ArrowLoaded", "_loadSound": "Sounds/Load",
         "_shootSound": "Sounds/Shoot"},
        box((3, 2.5, 3), (0, 1.25, 0), trigger=True)],
        children=[obj("LeftRight", children=[up_down]),
                  obj("Wheel", (0.6, 0.5, 0), components=[{"type": "Animator"}]),
                  dict(obj("ReloadBar", (0, 2.6, 0), children=[obj("Fill")]), active=False),
                  obj("Sounds", children=[named_sound("Move", 1.0, True), named_sound("ArrowLoaded"), named_sound("Load", 2.0, True),
                                          named_sound("Shoot")])])
    # The wall ballista's bolt and the mark it leaves on a dragon.
    t["WallBallistaBolt"] = obj("WallBolt", components=[
        {"type": "BallistaArrowController", "_speed": 30, "_lifeTime": 5, "_attackValueMin": 20, "_attackValueMax": 41,
         "_explosion": "WallBallistaExplosion"},
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.3}],
        children=[obj("Model", components=[{"type": "Renderer", "material": "BallistaBolt"}])])
    t["WallBallistaExplosion"] = obj("Explosion", components=[
        {"type": "ParticleSystem", "duration": 1, "startLifetime": 1}, {"type": "LifeTimer", "seconds": 2}])
    # One arrow of the arrow tower's ring.
    t["TowerRingArrow"] = obj("RingArrow", components=[{"type": "Renderer", "material": "BlackArrow"}])
    return t


def ballistas():
    walk = WALL_HEIGHT
    manned = obj("MannedBallista", (BALLISTA_X, walk, BALLISTA_Z), rot=(0, 180, 0), template="MannedBallista")
    buttons = [obj(n, components=[{"type": "MyButton"}]) for n in ("Up", "Down", "Left", "Right")]
    wall = obj("WallBallista", (WALL_BALLISTA_X, walk, BALLISTA_Z), rot=(0, 180, 0), components=[
        {"type": "BallistaController", "_horRotAngle": 60, "_verRotAngle": 30, "_ballistaUI": "Ballistas/WallBallista/Panel",
         "_ballista": "Ballistas/WallBallista/Turning", "_arrow": "WallBallistaBolt",
         "_arrowSpawnPoint": "Ballistas/WallBallista/Turning/SpawnPoint",
         "_upButton": "Ballistas/WallBallista/Panel/Up", "_downButton": "Ballistas/WallBallista/Panel/Down",
         "_leftButton": "Ballistas/WallBallista/Panel/Left", "_rightButton": "Ballistas/WallBallista/Panel/Right",
         "_rotateSpeed": 30, "_reloadTime": 2, "_reloadProgressFill": "Ballistas/WallBallista/ReloadBar/Frame/Fill"},
        box((3, 2.5, 3), (0, 1.25, 0), trigger=True)],
        children=[obj("Turning", (0, BOLT_HEIGHT, 0), children=[marker("SpawnPoint", (0, 0, 0.5))]),
                  dict(obj("ReloadBar", (0, 2.6, 0), children=[obj("Frame", children=[obj("Fill")])]), active=False),
                  dict(obj("Panel", children=buttons), active=False)])
    # The arrow tower beside them, inside the wall; its ring shows the black arrows.
    tower = obj("ArrowTower", (WALL_BALLISTA_X + 3, 0, 6), components=[
        {"type": "ArrowsTowerSpawner", "_dragonArrow": "TowerRingArrow", "_circleRadius": 1.2, "_rotateSpeed": 20,
         "_camera": "Cameras/Main/View", "_arrowsText": "Ballistas/ArrowTower/TextBG/Holder/Text"},
        box((4, 2.5, 4), (0, 1.25, 0), trigger=True)],
        children=[dict(obj("TextBG", (0, 2.8, 0), children=[obj("Holder", children=[
            obj("Text", components=[{"type": "Text3D"}])])]), active=False)])
    # No dragons raid the town: its wall ballista starts without black arrows.
    store = obj("BlackArrows", components=[{"type": "GameController", "_startBlackArrows": 0}])
    return obj("Ballistas", children=[manned, wall, tower, store])


SHRINE_XS = (-12, -7, 7, 12)   # as the Shrines markers


def hero_shrines():
    def template_if_there(name):
        return name if os.path.exists(os.path.join(ROOT, "templates", name + ".json")) else None

    base = "HeroShrines"
    shrines = []
    for k, x in enumerate(SHRINE_XS):
        p = f"{base}/Shrine{k}"
        shrines.append(obj(f"Shrine{k}", (x, 0, 60), rot=(0, 180, 0), children=[
            obj("Portrait", (0, 2.2, 0), components=[{"type": "Renderer", "material": f"HeroPortraitAlive{k}"}]),
            obj("Arc", (0, 2.2, -0.05), components=[{"type": "Renderer", "material": "HeroHealthArc"}]),
            obj("AliveShrine", components=[{"type": "Renderer", "material": "ShrineLit"}]),
            obj("Heart", (0, 1.5, 0), components=[{"type": "Renderer", "material": "ShrineHeart"}]),
            effect("HeartBreak"),
            dict(obj("SpawnEffect", components=[{"type": "ParticleSystem", "duration": 1, "startLifetime": 1}]), active=False),
            dict(obj("BuyPlus", (0, 1.5, 0), children=[
                obj("BuyTrigger", (0, -1.5, -1.5), components=[box((3, 2, 2), (0, 1, 0), trigger=True),
                                                                 {"type": "HeroesBuyInteract", "_heroNum": k}])]),
                 active=False),
            obj("InfoTrigger", (0, 0, -3), components=[box((3, 2, 1.5), (0, 1, 0), trigger=True),
                                                      {"type": "HeroesInfoInteract", "_heroNum": k}]),
        ]))
    # The captain's tutorial walk: beside the hero's start, then a step off
    # each highlighted place of the tutorial after the sword.
    walk = [(6, 0, 34)] + [(x + 1.5, y, z + 1.5) for x, y, z in TUTORIAL_PLACES[1:]]
    points = [marker(f"Point{k + 1}", p) for k, p in enumerate(walk)]
    controller = {"type": "HeroesController",
                  "_heroesTemplates": [template_if_there("Captain")],
                  "_heroesResurestPositions": [f"Shrines/Shrine{k}/SpawnPoint" for k in range(4)],
                  "_princessTemplate": template_if_there("Princess"),
                  "_princessResurestPosition": f"{base}/PrincessSpawn",
                  "_portraitIcons": [f"{base}/Shrine{k}/Portrait" for k in range(4)],
                  "_portraitMaterialsAlive": [f"HeroPortraitAlive{k}" for k in range(4)],
                  "_portraitMaterialsFallen": [f"HeroPortraitFallen{k}" for k in range(4)],
                  "_ProgressSprites": [f"{base}/Shrine{k}/Arc" for k in range(4)],
                  "_aliveShrines": [f"{base}/Shrine{k}/AliveShrine" for k in range(4)],
                  "_hearts": [f"{base}/Shrine{k}/Heart" for k in range(4)],
                  "_buyPluses": [f"{base}/Shrine{k}/BuyPlus" for k in range(4)],
                  "_spawnParticles": [f"{base}/Shrine{k}/SpawnEffect" for k in range(4)],
                  "_breakParticles": [f"{base}/Shrine{k}/HeartBreak" for k in range(4)],
                  "_captainTutorialPoints": [f"{base}/TutorialPoints/Point{k + 1}" for k in range(7)]}
    return obj(base, components=[controller], children=shrines + [
        marker("PrincessSpawn", (-3, 0, 40), yaw=180), obj("TutorialPoints", children=points)])


# --- The tutorial: its highlighted places, their zones, the barracks plus --
# The sword, the three gold places, the barracks, the wall, the blue restore
# areas, in the order of the tutorial's texts.
TUTORIAL_PLACES = [(2, 0, 33), (-5, 0, 24), (5, 0, 18), (-4, 0, 11), (22, 0, 13), (4, 0, 6), (-18, 0, 18)]
# The zone on a place, by the place's index; each is live only while its place
# shows. The sword's place has none: wearing the sword that lies there is its step.
TUTORIAL_ZONES = {1: 4, 2: 5, 3: 6, 5: 8, 6: 10}


def tutorial():
    names = ["Sword", "Gold1", "Gold2", "Gold3", "Barracks", "Wall", "RestoreAreas"]
    points = []
    for k, (name, at) in enumerate(zip(names, TUTORIAL_PLACES)):
        components = []
        if k in TUTORIAL_ZONES:
            components = [box((4, 2, 4), (0, 1, 0), trigger=True), {"type": "TutorialHelper", "number": TUTORIAL_ZONES[k]}]
        children = None
        if name == "Sword":
            # It lies there only while the place shows, and waits for the hero.
            children = [obj("TutorialSword", template="Weapon1", overrides={"WearingItem": {"_dontDisappear": True}})]
        points.append(dict(obj(name, at, layer="Ignore Raycast", components=components, children=children),
                           active=False))
    plus = obj("BarracksPlus", (30, 6, 23))
    controller = {"type": "TutorialController", "TutorialActive": True,
                  "HighlightedPoints": [f"Tutorial/{n}" for n in names], "_barracksPlus": "Tutorial/BarracksPlus"}
    return obj("Tutorial", components=[controller], children=points + [plus])


# --- The path guide (progression/quests) ------------------------------------
# An unseen walker that lays the footprints from the hero to a quest's target.
# Each foot's pool holds what one lifetime lays and a little more: 5 s at
# 4.5 m/s with a footprint every 0.9 m is 25 footprints, about 13 a foot.
FOOTPRINT_LIFETIME = 5.0
FOOTPRINTS_PER_FOOT = 16


def footprint_templates():
    return {f"TownFootprint{side}": obj(f"Footprint{side}", scale=(0.22, 0.02, 0.34), components=[
        {"type": "FootStepBehaviour", "_lifeTime": FOOTPRINT_LIFETIME, "_footType": foot}])
        for foot, side in enumerate(("Left", "Right"))}


def path_guide():
    return obj("PathGuide", (6, 0, 38), layer="Ignore Raycast", components=[{
        "type": "PathHelperAgent", "_helperSpeed": 4.5, "_stoppingDistance": 1.0, "_helperRespawnTime": 3,
        "_distanceFromPlayer": 9, "_numberOfCashedFootprints": FOOTPRINTS_PER_FOOT,
        "_leftFootPrint": "TownFootprintLeft", "_rightFootPrint": "TownFootprintRight", "_footPrintOffset": 0.9,
        "_groundLayers": HERO_GROUND}])


def heroes_rest():
    # The captain's and princess's seats: the heroes' campfire, the captain's
    # ground seats and their preparation places, all from the rest markers.
    return obj("HeroesRest", components=[{
        "type": "HeroesRestPlaces", "_captainRestPlaces": ["Posts/Rest/CaptainRest1", "Posts/Rest/CaptainRest2"],
        "_fireplaceHeroes": "Posts/Rest/HeroesCampfire", "_captainPreparePositions": "Posts/Rest/CaptainPrepare",
        "_princessPreparePositions": "Posts/Rest/PrincessPrepare", "_groundLayer": (1 << 8) | (1 << 16) | (1 << 17)}])


# ---------------------------------------------------------------------------
# Townsfolk
# ---------------------------------------------------------------------------

# They live in the strips behind the houses on either side of the keep (z 79-88), away from
# every way the army and the enemies take, and hide by the back wall.
TOWN_AREAS_LAYER = 10     # the walk areas a wander step must land in
TOWNSFOLK_GROUND = (1 << 8)


# The talk manager's character type of each townsperson.
TALK_TYPES = {"Blacksmith": 4, "Doctor": 10, "FarmBoy": 9, "Farmer": 5, "King": 2, "StableGirl": 6, "Trader": 7}


def townsperson(name, walker, pos, yaw, markers, fields, speed=1.4):
    # On the default layer, so that no battle scan takes them for defenders.
    body = obj("Body", components=[
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.7, "center": v(0, 0.85, 0), "isTrigger": True},
        {"type": "Renderer", "material": "Townsperson" + name}])
    # The tag's name (or title) and the phrase above it, empty until shown.
    tag = obj("NameTag", (0, 2.2, 0), components=[{"type": "Animator"}], children=[
        obj("Name", (0, 0, 0), components=[{"type": "Text3D", "text": "", "fontSize": 0.25}]),
        obj("Message", (0, 0.45, 0), components=[{"type": "Text3D", "text": "", "fontSize": 0.3}])])
    path = "Townsfolk/" + name
    comps = [
        {"type": "NPC", "_warType": 1},
        {"type": "SphereCollider", "radius": 2.5, "center": v(0, 1, 0), "isTrigger": True},
        {"type": "TalkManager", "_myType": TALK_TYPES[name], "_minTimeBetweenPhrase": 10, "_chanceToSpeak": 60,
         "_messageActiveTime": 3, "_nameTextAnimator": path + "/NameTag",
         "_messageText": path + "/NameTag/Message", "_nameLabel": path + "/NameTag/Name",
         "_name": "Name_" + name, "_title": "Title_" + name},
        {"type": "NavAgent", "speed": speed, "angularSpeed": 360, "acceleration": 8, "radius": 0.3, "height": 1.7,
         "stoppingDistance": 0.2, "avoidance": False},
        {"type": "Animator"},
        dict({"type": walker, "_groundLayer": TOWNSFOLK_GROUND, "_farmAreaLayer": 1 << TOWN_AREAS_LAYER}, **fields),
    ]
    return obj(name, pos, rot=(0, yaw, 0), components=comps, children=[body, tag] + markers)


def walk_area(name, pos, size):
    o = marker(name, pos, scale=size)
    o["layer"] = TOWN_AREAS_LAYER
    add(o, box((1, 1, 1), (0, 0.5, 0), trigger=True))
    return o


def townsfolk():
    root = "Townsfolk"
    places = obj("Places", children=[
        marker("BlacksmithHome", (-44, 0, 81), yaw=180), marker("Forge", (-38, 0, 81.5)),
        marker("BlacksmithHide", (-46, 0, 85.5)),
        marker("DoctorHome", (-32, 0, 81), yaw=180), walk_area("DoctorWalkArea", (-26, 0, 83.5), (6, 2, 6)),
        marker("TreatPoint", (-23, 0, 86)), marker("DoctorHide", (-30, 0, 86)),
        marker("FarmBoyHome", (-36, 0, 86.5), yaw=180), marker("FarmBoyWork", (-19, 0, 85.5)),
        marker("FarmBoySeat", (-19, 0, 86.1)), marker("FarmBoyHide", (-21, 0, 86.5)),
        marker("TraderStall", (-16, 0, 81), yaw=180), marker("TraderHide", (-16, 0, 86)),
        marker("KingHome", (16, 0, 81), yaw=180), walk_area("KingWalkArea", (20, 0, 83.5), (6, 2, 6)),
        marker("KingHide", (16, 0, 86.5)),
        marker("StableGirlHome", (25, 0, 80.5), yaw=180), walk_area("StableGirlWalkArea", (28.5, 0, 84), (4, 2, 6)),
        marker("StableGirlHide", (26, 0, 87)),
        marker("FarmerHome", (46, 0, 81), yaw=180), walk_area("FarmArea", (36, 0, 83.5), (6, 2, 6)),
        marker("FarmerHide", (46, 0, 85.5)),
        marker("QuickSpawnArea", (-28, 0, 84), scale=(16, 1, 4)),
    ])
    area_box(places["children"][-1])
    p = root + "/Places/"
    hats = [dict(marker(f"Hat{k}", (0, 1.9, 0)), active=False) for k in range(1, 3)]
    folk = [
        townsperson("Blacksmith", "SimpleBlacksmithAI", (-44, 0, 81), 180, [], {
            "_restPoint": p + "BlacksmithHome", "_hidePoint": p + "BlacksmithHide", "_workPoint": p + "Forge"}),
        townsperson("Doctor", "SimpleDoctorAI", (-32, 0, 81), 180, [], {
            "_restPoint": p + "DoctorHome", "_hidePoint": p + "DoctorHide", "_walkArea": p + "DoctorWalkArea",
            "_treatPoint": p + "TreatPoint", "_minIdleTime": 2, "_maxIdleTime": 4}),
        townsperson("FarmBoy", "SimpleFarmBoyAI", (-36, 0, 86.5), 180, [], {
            "_restPoint": p + "FarmBoyHome", "_hidePoint": p + "FarmBoyHide", "_workPoint": p + "FarmBoyWork",
            "_sitPoint": p + "FarmBoySeat"}),
        townsperson("Farmer", "SimpleFarmerAI", (46, 0, 81), 180, [], {
            "_restPoint": p + "FarmerHome", "_hidePoint": p + "FarmerHide", "_farmArea": p + "FarmArea",
            "_minWorkTime": 3, "_maxWorkTime": 6}),
        townsperson("King", "SimpleKingAI", (16, 0, 81), 180, hats, {
            "_restPoint": p + "KingHome", "_hidePoint": p + "KingHide", "_walkArea": p + "KingWalkArea",
            "_hats": [f"{root}/King/Hat{k}" for k in range(1, 3)], "_minIdleTime": 3, "_maxIdleTime": 6}, speed=1.1),
        townsperson("StableGirl", "SimpleStableGirlAI", (25, 0, 80.5), 180, [], {
            "_restPoint": p + "StableGirlHome", "_hidePoint": p + "StableGirlHide",
            "_walkArea": p + "StableGirlWalkArea", "_minIdleTime": 2, "_maxIdleTime": 4}),
        townsperson("Trader", "SimpleTraderAI", (-16, 0, 81), 180, [], {
            "_hidePoint": p + "TraderHide", "_standPoint": p + "TraderStall"}),
    ]
    manager = obj("NPCsManager", components=[{"type": "NPCsManager", "_quickSpawnArea": p + "QuickSpawnArea"}])
    return obj(root, children=[places, manager] + folk)


def game_scene():
    scene = {"objects": [
        terrain(), walls(), stairs(), gate(), town(), field(),
        markers(),
        portal(),
        formation(), posts(), barracks(), wall_spots(),
        marker("GateApproach", (0, 0, UNDER_WALL_Z)),
        inside_castle(), cameras(), shrines(),
        mode_objects(), world_flow(), level_barriers(),
        wave_spawner(), before_wall_zone(), hero(), ladders(),
        ballistas(),
        hero_shrines(),
        tutorial(),
        heroes_rest(),
        castle_catapults(),
        town_buildings(),
        obj("SceneLoaders", children=[obj("LogicSceneLoader", components=[{"type": "LogicSceneLoader"}]),
                                      obj("BeanStockLoader", components=[{"type": "LogicSceneLoader2"}])]),
        chests(),
        townsfolk(),
        build_places(),
        treasury(),
        path_guide(),
        lift(),
        armoury(),
        sharpen_stone(),
        stone_shop(),
        card_rooms(),
    ]}
    garrison(scene)
    name_boards(scene)
    sword_anchor(scene)
    attached_buildings(scene)
    minimap_markers(scene)
    quests(scene)
    cards_spawner(scene)
    return scene


def confirm_and_cut_scene_windows():
    # The confirmation, the mode info, the quest cut scene, the equipped items
    # and the extra places; the cut scene's two clips (the fade lends its
    # length to the scene's black moments).
    fade = obj("CutSceneFadeView", components=[
        {"type": "ViewAnimation", "duration": 0.5},
        {"type": "AnimationBinding", "value": "CutSceneContext.IsOpened", "mode": "OpenClose",
         "onFinished": "CutSceneContext.OpenAnimOver"},
        {"type": "AnimationSource", "value": "CutSceneContext.FadeAnim"}])
    dialog = obj("CutSceneDialogView", components=[
        {"type": "ViewAnimation", "duration": 0.3},
        {"type": "AnimationBinding", "value": "CutSceneContext.ShowCutscene", "mode": "OpenClose",
         "onFinished": "CutSceneContext.OnCutSceneAnimOver"}])
    holders = [{"type": "ContextHolder", "contextClass": c}
               for c in ("AreYouSureUIContext", "ModesInfoUIContext", "CutSceneContext", "CurrentItemsUIContext",
                         "BuyEmptySlotsUIContext")]
    holders.append({"type": "ContextHolder", "contextClass": "BallistaUIContext"})  # the manned ballista's overlay
    holders.append({"type": "ContextHolder", "contextClass": "HeroesInfoUIContext"})  # the shrines' hero cards
    holders.append({"type": "ContextHolder", "contextClass": "CardPreviewUIContext"})  # the collection's cards
    return [obj("Windows", components=holders, children=[fade, dialog])]


def army_window(scene):
    # The army management window with its own clip, on the Windows object.
    find(scene["objects"], "Windows").setdefault("children", []).append(
        window_view("ArmyManagementView", "ArmyManagementWidowContext", 0.35))
def barracks_window(scene):
    # The barracks window, animated: its clip on an object of its own.
    windows = find(scene["objects"], "Windows")
    add(windows, {"type": "ContextHolder", "contextClass": "BarracksWindowContext"})
    windows.setdefault("children", []).append(window_view("BarracksWindowView", "BarracksWindowContext", 0.35, holder=False))


def build_window(scene):
    # The build place window shows and hides at once: its holder needs no clip.
    add(find(scene["objects"], "Windows"), {"type": "ContextHolder", "contextClass": "BuildUIContext"})


def item_windows(scene):
    # The sharpening window and the miracle-stone shop show and hide at once.
    add(find(scene["objects"], "Windows"), {"type": "ContextHolder", "contextClass": "SharpenUIContext"},
        {"type": "ContextHolder", "contextClass": "MiracleStonesUIContext"})


def upgrade_window(scene):
    # The building upgrade window, animated, with its clip on an object of its
    # own; its panel is fitted to the screen a second after the start.
    view = window_view("UpgradeBuildingWindowView", "UpgradeBuildingWindowContext", 0.35)
    view["children"] = [obj("Panel", components=[{"type": "RectTransform", "size": [1100, 760]}])]
    add(view, {"type": "Scaler", "panel": "Windows/UpgradeBuildingWindowView/Panel", "_type": 0})
    find(scene["objects"], "Windows").setdefault("children", []).append(view)


def flow_screens_a1a():
    """The start screen, the replay's loading overlay and the defeat window:
    immediate windows, so their holders need no clip and share one object."""
    return [obj("FlowScreens", components=[{"type": "ContextHolder", "contextClass": c}
                                           for c in ("StartUIContext", "SimpleLoadingUIContext", "DefeatUIContext")])]


def window_view(name, context, duration, holder=True):
    # An animated window's clip: it plays on the window's IsOpened and tells
    # the window at each end; the window's holder may share the object.
    components = [{"type": "ContextHolder", "contextClass": context}] if holder else []
    components += [{"type": "ViewAnimation", "duration": duration},
                   {"type": "AnimationBinding", "value": f"{context}.IsOpened", "mode": "OpenClose",
                    "onFinished": f"{context}.OpenAnimOver"}]
    return obj(name, components=components)


def flow_screens_a1b():
    # The screen fade, the mode banner and the preparation intro's overlay.
    return [window_view("FadeView", "FadeOutContext", 0.5), window_view("ModeBannerView", "ModeChangeContext", 0.35),
            obj("IntroOverlay", components=[{"type": "ContextHolder", "contextClass": "SimpleCutSceneContext"}])]


def hud_widgets():
    # The HUD's own view pieces: the area whose drag turns the camera, the
    # joystick with its four quadrant lights (up-left, up-right, down-right,
    # down-left) and the attack button, both remembering a press begun on them.
    quadrants = [obj(q, components=[{"type": "ScreenImage", "sprite": "JoystickQuadrant"}]) for q in ("UL", "UR", "DR", "DL")]
    joystick = obj("Joystick", components=[
        {"type": "JoystickHighligher", "_elems": [f"Screens/Joystick/{q}" for q in ("UL", "UR", "DR", "DL")]},
        {"type": "UIButtons"}], children=quadrants)
    return [obj("DragArea", components=[{"type": "DragArea", "_minSensitivity": 0.2, "_maxSensitivity": 1}]),
            joystick, obj("AttackButton", components=[{"type": "UIButtons"}])]


def logic_scene():
    flow = obj("GameFlow", components=[{"type": "SavesManager"}, {"type": "DeveloperTestingMode"}])
    audio = obj("Audio", template="SoundHub")
    # The saved army comes back in the barracks yard; the box is kept off rays
    # so it is never taken for ground.
    army = obj("Army", components=[{"type": "ArmyStartSpawner", "_spawnArea": "Army/SpawnArea", "_intervalBetweenTime": 1}],
               children=[obj("SpawnArea", (30, 1, 13), layer="Ignore Raycast",
                             components=[{"type": "BoxCollider", "size": [10, 1, 3], "isTrigger": True}])])
    # The screens' context holders; the HUD reads the developer flag as it is
    # made, so they come after the game flow.
    screens = obj("Screens", components=[{"type": "ContextHolder", "contextClass": "MainUIContext"}])
    screens.setdefault("children", []).extend(flow_screens_a1b() + hud_widgets())
    scene = {"objects": [flow, screens] + flow_screens_a1a() + [army] + [obj(n) for n in ("Population", "HeroesController")] + [audio] +
             [obj(n) for n in ("TownLife", "Quests")]}
    scene["objects"] += confirm_and_cut_scene_windows()
    army_window(scene)
    barracks_window(scene)
    upgrade_window(scene)
    build_window(scene)
    item_windows(scene)
    army_tally(scene)
    sky_objects(scene)
    minimap_hud(scene)
    quest_logic(scene)
    return scene


# --- The sky: time of day, weather, precipitation --------------------------
SKY_RAIN_HEIGHT = 14.0    # the rain and snow fall from this height above the hero


def sky_objects(scene):
    """The time of day and the weather, with their HUD icons, in the logic scene."""
    screens = find(scene["objects"], "Screens")
    screens.setdefault("children", []).extend([
        obj("DayTimeIcon", components=[{"type": "ScreenImage", "sprite": "DayTimeDay"}]),
        obj("WeatherIcon", components=[{"type": "ScreenImage"}]),
    ])

    def particles(name, pos=None, looping=True, children=None, components=()):
        o = obj(name, pos, components=[{"type": "ParticleSystem", "duration": 5, "looping": looping, "startLifetime": 2,
                                         "playOnEnable": True}] + list(components), children=children)
        o["active"] = False
        return o

    def rain(name):
        # Played and stopped by the precipitation's periods, not by being shown.
        o = obj(name, (0, SKY_RAIN_HEIGHT, 0), components=[{"type": "ParticleSystem", "duration": 5, "looping": True,
                                                             "startLifetime": 1.5, "playOnEnable": False}])
        return o

    strengths = ("Light", "Mid", "Hard")
    effects = [particles(f"Snow{k}", (0, SKY_RAIN_HEIGHT, 0)) for k in strengths]
    effects += [particles(f"SnowClouds{k}", (0, SKY_RAIN_HEIGHT + 6, 0)) for k in strengths]
    effects.append(particles("SnowOnGround", children=[
        obj("Flakes", components=[{"type": "ParticleSystem", "duration": 5, "looping": True, "startLifetime": 3},
                                  {"type": "Renderer", "material": "GroundSnow"}])]))
    effects += [rain("Rain"), rain("Snowfall")]
    day_night = {
        "type": "DayNightController", "_sunriseLength": 30, "_dayLength": 240, "_sunsetLength": 30, "_nightLength": 120,
        "_dayTimeIconUI": "Screens/DayTimeIcon", "_dayTimeIcons": ["DayTimeSunrise", "DayTimeDay", "DayTimeSunset", "DayTimeNight"],
        "_fogDayColor": [0.78, 0.84, 0.9, 1], "_fogNightColor": [0.08, 0.1, 0.2, 1], "_whiteColor": [1, 1, 1, 1],
        "_terrainNightColor": [0.28, 0.3, 0.45, 1], "_wallsNightColor": [0.3, 0.3, 0.48, 1],
        "_housesNightColor": [0.32, 0.3, 0.45, 1], "_uxElementsNightColor": [0.45, 0.45, 0.6, 1],
        "_terrainMat": "Ground", "_wallsMat1": "Walls", "_wallsMat2_castle": "Castle", "_mainCharBodyMat": "Hero",
        "_houseYourMat": "Houses", "_farmField": "Fields", "_sheepMat": "Sheep", "_cowMat": "Cows", "_doorMat": "Doors",
    }
    weather = {
        "type": "WeatherController", "_skyDomeDoubleMat": "SkyDome",
        "_daySkyTestures": ["SkyDay1", "SkyDay2"], "_nightSkyTestures": ["SkyNight1", "SkyNight2"],
        "_midSnowSkyTestures": ["SkySnowMid1", "SkySnowMid2"], "_hardSnowSkyTestures": ["SkySnowHard1"],
        "_snowParticleLight": "Sky/SnowLight", "_snowParticleMid": "Sky/SnowMid", "_snowParticleHard": "Sky/SnowHard",
        "_snowCloudsPartcleL": "Sky/SnowCloudsLight", "_snowCloudsPartcleM": "Sky/SnowCloudsMid",
        "_snowCloudsPartcleH": "Sky/SnowCloudsHard", "_snowOnGroundPartcl": "Sky/SnowOnGround",
        "_lightWeatherChance": 50, "_midWeatherChance": 30, "_partclsFadeOutDuration": 3,
        "_weatherIcons": ["WeatherSunny", "WeatherWind", "WeatherClouds", "WeatherRain", "WeatherSnow", "WeatherStorm",
                          "WeatherBlizzard"],
        "_currentWeatherIcon": "Screens/WeatherIcon",
    }
    precipitation = {"type": "NewWeatherController", "_skyboxRotateSpeed": 0.5, "_rainParticle": "Sky/Rain",
                     "_snowParticle": "Sky/Snowfall"}
    scene["objects"].append(obj("Sky", components=[day_night, weather, precipitation], children=effects))


# --- The minimap: a radar on the HUD, markers on the hero and the buildings --
def minimap_hud(scene):
    """The radar on the HUD of the logic scene, centred on the CitadelMarker's object (the hero)."""
    inner = obj("InnerMap", components=[{"type": "RectTransform", "size": [120, 120]}, {"type": "InnerMap"},
                                        {"type": "ScreenImage", "sprite": "MinimapDisc"}],
                children=[obj("MarkerGroup", components=[{"type": "RectTransform", "size": [120, 120]},
                                                         {"type": "MarkerGroup"}])])
    arrow = obj("MapArrow", components=[{"type": "RectTransform", "size": [12, 12]}, {"type": "MapArrow"},
                                        {"type": "ScreenImage", "sprite": "MinimapArrow"}])
    radar = obj("Minimap", components=[
        {"type": "RectTransform", "anchoredPosition": [-90, -90], "size": [130, 130]},
        {"type": "MapCanvasController", "radarDistance": 40, "maxRadarDistance": 60, "hideOutOfRadius": False,
         "useOpacity": True, "scale": 1, "minimalOpacity": 0.3}], children=[inner, arrow])
    find(scene["objects"], "Screens").setdefault("children", []).append(radar)


def cards_spawner(scene):
    # The developer's card key (C, in developer mode only) on the hero.
    find(scene["objects"], "Hero").setdefault("components", []).append({"type": "CardsSpawner"})


def minimap_markers(scene):
    """Markers of the game scene: the hero (the radar's centre) and the town's buildings."""
    find(scene["objects"], "Hero").setdefault("components", []).extend([
        {"type": "CitadelMarker"}, {"type": "MapMarker", "markerSprite": "MinimapHero", "markerSize": 8}])
    for building in ("Blacksmith", "Farm", "Barracks"):
        find(scene["objects"], f"TownBuildings/{building}").setdefault("components", []).append(
            {"type": "MapMarker", "markerSprite": "MinimapBuilding"})


# --- The garrison: the post managers, the rest camp, the barracks ----------
GROUND_MASK = 1 << 8
WALLS_MASK = 1 << 16
WALL_SHOOTERS = 12        # archer places on the walk, 3 m apart from the gate out
WALL_MELEE = 8            # swordsman and knight places just behind them
LINE_MELEE, LINE_MELEE_ROWS = 5, 2
LINE_ARCHERS, LINE_ARCHER_ROWS = 6, 1


def find(objects, path):
    """The object at a "/"-separated name path of a scene's object list."""
    first, _, rest = path.partition("/")
    for o in objects:
        if o.get("name") == first:
            return find(o.get("children", []), rest) if rest else o
    raise KeyError(path)


def add(o, *components):
    o.setdefault("components", []).extend(components)


def area_box(o):
    # A marker whose scale is its size becomes a volume kept off rays.
    o["layer"] = "Ignore Raycast"
    add(o, box((1, 1, 1), (0, 0, 0), trigger=True))


def garrison(scene):
    objs = scene["objects"]
    # The anchors on the ground stand a little above it so the managers'
    # rays, cast from the points themselves, meet the ground below.
    find(objs, "Posts/DefenceLine")["position"] = v(0, 0.5, -16)
    find(objs, "Posts/Guard")["position"] = v(0, 0.5, 0)
    add(find(objs, "Posts/Wall"), {
        "type": "WallManager", "_archersPosQuantity": WALL_SHOOTERS, "_soldiersPosQuantity": WALL_MELEE,
        "_distanceBetweenPos": SLOT_SPACING, "_raycastDist": 3, "_wallLayer": WALLS_MASK})
    add(find(objs, "Posts/DefenceLine"), {
        "type": "CastleDefenceLineManager", "_soldiersPosQuantity": LINE_MELEE, "_archersPosQuantity": LINE_ARCHERS,
        "_distanceBetweenPos": 2, "_distanceBetweenLines": LINE_SPACING, "_linesSoldiers": LINE_MELEE_ROWS,
        "_linesArchers": LINE_ARCHER_ROWS, "_raycastDist": 3, "_groundLayer": GROUND_MASK})
    add(find(objs, "Posts/Guard"), {
        "type": "GuardManager", "_raycastDist": 3, "_wallLayer": GROUND_MASK,
        "_soldiersPlacePoitns": [f"Posts/Guard/Peace{k}" for k in range(1, 5)],
        "_soldiersWarPlacePoits": [f"Posts/Guard/War{k}" for k in range(1, 5)]})
    for k in range(1, 5):
        area_box(find(objs, f"Posts/Patrol/Area{k}"))
    add(find(objs, "Posts/Patrol"), {
        "type": "PatrolManager", "_raycastDist": 3, "_wallLayer": GROUND_MASK,
        "_patrolAreas": [f"Posts/Patrol/Area{k}" for k in range(1, 5)]})
    rest_camp(objs)
    add(find(objs, "Barracks"), {
        "type": "BarracksManager", "_soldier": "Swordsman", "_archer": "Archer", "_knight": "Knight",
        "_spawnPos": "Barracks/SpawnPoint", "_spawnDir": v(0, 0, -1), "_groundLayer": GROUND_MASK},
        {"type": "GeneralManagment"})


def rest_camp(objs):
    rest = "Posts/Rest"
    for k in range(1, 4):
        path = f"{rest}/Campfire{k}"
        add(find(objs, path),
            {"type": "Renderer", "enabled": False, "material": "Campfire"},
            {"type": "AudioSource", "clip": "CampfireBurning", "length": 6, "loop": True},
            {"type": "FireplaceRestPlaces", "_serialNumber": k - 1, "_meshRenderer": path, "_fireSound": path,
             "_forSoldiers": True, "_groundLayer": GROUND_MASK})
    heroes = f"{rest}/HeroesCampfire"
    add(find(objs, heroes), {"type": "Renderer", "material": "Campfire"},
        {"type": "FireplaceRestPlaces", "_meshRenderer": heroes, "_forSoldiers": False, "_groundLayer": GROUND_MASK})
    # Benches 1, 2 and 4 face +z (turned half round), bench 3 faces -x.
    for k, facing in ((1, 1), (2, 1), (3, 3), (4, 1)):
        path = f"{rest}/Bench{k}"
        add(find(objs, path), {
            "type": "BenchPlaces", "_serialNumber": k - 1, "_sitDirection": facing,
            "_sitPoints": [f"{path}/Seat{s}" for s in range(1, 4)], "_seatOffsetDist": 0.25, "_seatOffsetHeight": 0.45,
            "_forSoldiers": True, "_groundLayer": GROUND_MASK})
    for who, first in (("CaptainPrepare", "TrainPlace"), ("PrincessPrepare", "StandPlace")):
        path = f"{rest}/{who}"
        add(find(objs, path), {
            "type": "BenchPlaces", "_sitPoints": [f"{path}/{first}", f"{path}/WallSeat"], "_seatOffsetDist": 0,
            "_seatOffsetHeight": 0, "_forSoldiers": False, "_groundLayer": GROUND_MASK | WALLS_MASK})
    area_box(find(objs, f"{rest}/WalkArea"))
    add(find(objs, rest), {
        "type": "RestInfrustructure", "_fireplaces": [f"{rest}/Campfire{k}" for k in range(1, 4)],
        "_archerShootPlace": f"{rest}/ArcherShootPlace",
        "_captainRestPlaces": [f"{rest}/CaptainRest1", f"{rest}/CaptainRest2"],
        "_fireplaceHeroes": heroes, "_captainPreparePositions": f"{rest}/CaptainPrepare",
        "_princessPreparePositions": f"{rest}/PrincessPrepare", "_walkArea": f"{rest}/WalkArea",
        "_groundLayer": GROUND_MASK})


def army_tally(scene):
    add(find(scene["objects"], "Population"), {"type": "NewPopulationController"})


def bean_stock_scene():
    return {"objects": [obj("BeanStock", children=bean_rows())]}


def loading_scene():
    # The overlay outlives the loading scene: its context loads the game
    # scene, and it closes only after the tap and its closing animation.
    overlay = dict(obj("LoadingOverlay", components=[
        {"type": "ContextHolder", "contextClass": "LoadingContext"},
        {"type": "TapCommandView", "command": "LoadingContext.FinishLoadCommand"},
        {"type": "ViewAnimation", "duration": 0.5},
        {"type": "AnimationBinding", "value": "LoadingContext.AnimStarted", "mode": "Play",
         "onFinished": "LoadingContext.AnimCompletedCommand"},
    ]), persistent=True)
    return {"objects": [obj("LoadingScreen"), overlay]}


# ---------------------------------------------------------------------------

# --- Quests: the givers, their markers, the quest places --------------------
QUEST_GIVERS = ["Blacksmith", "Doctor", "FarmBoy", "Farmer", "King", "StableGirl", "Trader"]
# The places Visit quests lead to: a zone (4 x 4 m) and the hero's spot in
# its cut scene, in front of it.
QUEST_PLACES = {"Well": (0, 0, 43.5), "Gate": (0, 0, 6), "Shrines": (0, 0, 56), "Campfire": (-24, 0, 28),
                "BarracksYard": (30, 0, 12), "Forge": (-38, 0, 80)}
QUEST_MARKERS = (("Main", "QuestMarkerMain"), ("Side", "QuestMarkerSide"), ("Active", "QuestMarkerActive"),
                 ("Completed", "QuestMarkerCompleted"))


def quest_giver_parts(root, zone_radius, marker_height):
    """The quest giver's components and children on a character whose own
    trigger sphere is its zone; root is its path in the file ("." in a template)."""
    pre = "" if root == "." else root + "/"
    spot = 0.6 * zone_radius   # inside the zone, so the cut scene keeps the hero in it
    markers = [dict(obj(name, (0, 0, 0), scale=(0.6, 0.6, 0.6), components=[{"type": "Renderer", "material": mat}]),
                    active=False) for name, mat in QUEST_MARKERS]
    children = [
        obj("QuestMarkers", (0, marker_height, 0), children=markers),
        obj("QuestHeroSpot", (0, 0, spot)),
        obj("QuestRewardXp", (-0.8, 0, spot + 0.6)),
        obj("QuestRewardCoins", (0.8, 0, spot + 0.6)),
        obj("QuestCam", (0, 1.8, spot + 3), rot=(10, 180, 0), components=[{"type": "Camera", "depth": 1, "enabled": False}]),
    ]
    components = [
        {"type": "QuestNpc", "_rewardPositions": [pre + "QuestRewardXp", pre + "QuestRewardCoins"],
         "_cutSceneCam": pre + "QuestCam", "_playerCutscenePos": pre + "QuestHeroSpot"},
        {"type": "QuestStateView", "_questNpc": root,
         **{f"_{n[0].lower()}{n[1:]}QuestMarker": pre + "QuestMarkers/" + n for n, _ in QUEST_MARKERS}},
    ]
    return components, children


def quest_templates():
    t = {}
    # The quest rewards the givers lay out: the hero walks into them.
    for name, view, field, mat in (("QuestRewardXp", "XpRewardView", "Xp", "QuestRewardXp"),
                                   ("QuestRewardCoins", "CoinRewardView", "Coins", "QuestRewardCoins")):
        t[name] = obj(name, components=[{"type": "SphereCollider", "isTrigger": True, "radius": 0.6, "center": v(0, 0.5, 0)},
                                        {"type": view, field: 0}],
                      children=[obj("Look", (0, 0.5, 0), scale=(0.8, 0.8, 0.8), components=[{"type": "Renderer", "material": mat}])])
    # The captain gives quests too, wherever his day takes him: the town's
    # captain is the Captain template with a quest giver's parts.
    with open(os.path.join(ROOT, "templates", "Captain.json")) as f:
        captain = json.load(f)
    components, children = quest_giver_parts(".", 1.3, 2.6)
    components[0]["Id"] = "Captain"
    captain["components"] = captain.get("components", []) + components
    captain["children"] = captain.get("children", []) + children
    t["TownCaptain"] = captain
    return t


def quests(scene):
    objs = scene["objects"]
    for name in QUEST_GIVERS:
        path = "Townsfolk/" + name
        o = find(objs, path)
        components, children = quest_giver_parts(path, 2.5, 2.9)
        components[0]["Id"] = name
        add(o, *components)
        o.setdefault("children", []).extend(children)
    places = []
    for name, (x, y, z) in QUEST_PLACES.items():
        path = "QuestPlaces/" + name
        places.append(obj(name, (x, y, z), layer="Ignore Raycast", components=[
            box((4, 2, 4), (0, 1, 0), trigger=True),
            {"type": "QuestPlaceView", "Id": name, "_camera": path + "/Cam", "_playerCutscenePos": path + "/HeroSpot"}],
            children=[obj("Ground", (0, 0.02, 0), scale=(3, 0.05, 3), components=[{"type": "Renderer", "material": "QuestPlace"}]),
                      obj("HeroSpot", (0, 0, -1)),
                      obj("Cam", (0, 2.5, -5), rot=(15, 0, 0), components=[{"type": "Camera", "depth": 1, "enabled": False}])]))
    objs.append(obj("QuestPlaces", children=places))
    # The shrines' controller makes the captain from the quest-giving template.
    controller = find(objs, "HeroShrines")["components"][0]
    controller["_heroesTemplates"] = ["TownCaptain"]


def quest_logic(scene):
    # The journal follows the player's quest (castle's lines, the path guide);
    # the quest window is animated, with its clip beside its holder.
    objs = scene["objects"]
    add(find(objs, "Quests"), {"type": "QuestJournal"})
    find(objs, "Windows").setdefault("children", []).append(
        window_view("QuestWindowView", "GetQuestWindowContext", 0.35))


def num(x):
    if isinstance(x, float):
        if x == 0:
            return "0"
        return str(int(x)) if x.is_integer() else repr(x)
    return json.dumps(x)


def dump(value, indent=0):
    """JSON with numbers and flat arrays kept on one line."""
    pad = "  " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [f'{pad}  {json.dumps(k)}: {dump(v, indent + 1)}' for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(not isinstance(x, (dict, list)) for x in value):
            return "[" + ", ".join(num(x) for x in value) + "]"
        items = [f"{pad}  {dump(x, indent + 1)}" for x in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return num(value)


def write(kind, name, doc):
    path = os.path.join(ROOT, kind, name + ".json")
    with open(path, "w") as f:
        f.write(dump(doc) + "\n")


def main():
    for name, doc in templates().items():
        write("templates", name, doc)
    for name, doc in ballista_templates().items():
        write("templates", name, doc)
    for name, doc in footprint_templates().items():
        write("templates", name, doc)
    for name, doc in quest_templates().items():
        write("templates", name, doc)
    write("scenes", "GameScene1", game_scene())
    write("scenes", "LogicScene", logic_scene())
    write("scenes", "LogicScene_BeanStock", bean_stock_scene())
    write("scenes", "LoadingScene", loading_scene())


if __name__ == "__main__":
    main()
