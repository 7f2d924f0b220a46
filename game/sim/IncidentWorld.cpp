// The incident world's object model: nodes and their sprites, placement, queries, explosions and obstructions.
#include "game/sim/IncidentWorld.h"

#include "core/sound/CSoundManager.h"
#include "core/world/Sprite.h"
#include "core/world/SpriteManager.h"
#include "game/sim/SimRandom.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Indexed by site direction 0 to 7; SiteDirectionName returns an empty string for any other value.
constexpr const char* kDirectionNames[8] = {"North", "NorthWest", "West", "SouthWest",
                                            "South", "SouthEast", "East", "NorthEast"};

// Ignition rings of an explosion: ring, chance %, low and high intensity.
struct IgnitionRing {
    // ring is the distance passed to VisitTilesAround; chance is compared against a SimRand roll
    // in 0..99; low and high bound the intensity that VisitIgnite picks.
    int ring;
    float chance, low, high;
};
// There is one list per explosion size, 0 to 2. Each row is walked in turn, and its values are
// handed to VisitIgnite through m_afParams.
const std::vector<IgnitionRing> kIgnitionRings[3] = {
    {{0, 100, 60, 70}, {1, 50, 10, 40}},
    {{0, 100, 70, 80}, {1, 75, 20, 60}, {2, 50, 10, 40}},
    {{1, 100, 50, 70}, {2, 75, 30, 50}, {3, 40, 5, 30}},
};
// Debris rings: ring, chance %.
const std::vector<std::pair<int, float>> kDebrisRings[3] = {
    {{1, 10}},
    {{1, 25}, {2, 10}},
    {{1, 40}, {2, 25}, {3, 10}},
};
// Indexed by explosion size. A squad whose effective distance reaches the radius takes no damage.
constexpr int kBlastRadius[3] = {80, 112, 144};
constexpr int kBlastDamage[3] = {40, 60, 80};

// Visit dispatches on m_nWalkKind using these values.
enum EWalkKind { kWalkFire = 1, kWalkChemical = 2, kWalkIgnite = 6, kWalkDebris = 7 };

class CGameSound : public IIncidentSound {
public:
    // Forwards to the game's sound manager; the channel it returns becomes the loop handle that
    // StopLoop receives later.
    int Play(int sound, float volume, bool loop) override { return GetSoundManager().Play(sound, volume, loop); }
    void StopLoop(int channel) override { GetSoundManager().StopLoop(channel); }
};

} // namespace

IIncidentSound* GameIncidentSound()
{
    // A function-local static, so there is one instance for the program's lifetime, built on first
    // call.
    static CGameSound sound;
    return &sound;
}

const char* SiteDirectionName(int direction)
{
    return direction >= 0 && direction < 8 ? kDirectionNames[direction] : "";
}

// ---- node lists -------------------------------------------------------------------------------------------

void CIncidentList::PushFront(CIncidentNode* node)
{
    // New nodes go to the head, so lists run newest first and index 0 is the latest node.
    node->m_pPrev = nullptr;
    node->m_pNext = m_pHead;
    if (m_pHead)
        m_pHead->m_pPrev = node;
    m_pHead = node;
    ++m_nSize;
}

void CIncidentList::Unlink(CIncidentNode* node)
{
    // A node with no predecessor is the head, so the head moves on to its successor.
    if (node->m_pPrev)
        node->m_pPrev->m_pNext = node->m_pNext;
    else
        m_pHead = node->m_pNext;
    if (node->m_pNext)
        node->m_pNext->m_pPrev = node->m_pPrev;
    // The node's links are cleared so a detached node does not point into the list.
    node->m_pPrev = node->m_pNext = nullptr;
    --m_nSize;
}

int CIncidentList::IndexOf(const CIncidentNode* node) const
{
    int i = 0;
    // A linear walk; it returns -1 when the node is not in this list.
    for (CIncidentNode* n = m_pHead; n; n = n->m_pNext, ++i)
        if (n == node)
            return i;
    return -1;
}

CIncidentNode* CIncidentList::At(int index) const
{
    CIncidentNode* n = m_pHead;
    for (int i = 0; n && i < index; ++i)
        n = n->m_pNext;
    // Returns null for a negative index or one at or past the end.
    return index < 0 ? nullptr : n;
}

// ---- construction -----------------------------------------------------------------------------------------

CIncidentParams::CIncidentParams()
{
    // Every entry starts with resistance 100 and flow weight 0, until LoadParameters overwrites
    // them.
    for (int i = 0; i < 256; ++i) {
        anResistance[i] = 100;
        anFlowWeight[i] = 0;
    }
}

CIncidentWorld::CIncidentWorld()
{
    m_params.fObstructionFactor = 1.0f;
}

CIncidentWorld::~CIncidentWorld()
{
    FreeAll();
}

void CIncidentWorld::FreeAll()
{
    CIncidentList* lists[4] = {&m_fires, &m_objects, &m_chemicals, &m_zones};
    const int slots[4] = {kSlotFire, kSlotObject, kSlotChemical, kSlotZone};
    // Nodes are removed through DeleteNode, so each tile slot, sprite and the fire cursor are
    // cleared along with the node.
    for (int i = 0; i < 4; ++i)
        while (CIncidentNode* n = lists[i]->Head())
            DeleteNode(*lists[i], n, slots[i]);
    for (CObstruction* o : m_aObstructions)
        delete o;
    m_aObstructions.clear();
    // Each marker owns two sprites, which go back to the sprite manager before the marker is
    // deleted.
    for (CMarkerPair* m : m_aMarkers) {
        DeleteSprite(m->m_apSprites[0]);
        DeleteSprite(m->m_apSprites[1]);
        delete m;
    }
    m_aMarkers.clear();
    m_mapReskin.clear();
    m_pFireCursor = nullptr;
}

void CIncidentWorld::Attach(CSpriteManager* sprites, CPathData* grid, int windDirection, int windSpeed)
{
    m_pSprites = sprites;
    m_pGrid = grid;
    m_nWindSpeed = windSpeed;
    // The neighbour the wind blows towards: the compass step turned round, in the grid's 0 up .. 3 left order.
    int a = windDirection + 8;
    int m = ((a % 16) + 16) % 16;
    m_nDownwind = ((m + 2) % 16) / 4;
}

bool CIncidentWorld::LoadParameters(const std::string& baseFolder, const std::string& fileName)
{
    // This backslash path is used only in messages; the file itself is opened through JoinPath.
    std::string path = baseFolder + "\\" + fileName;
    FILE* file = platform::OpenFile(platform::JoinPath(baseFolder, fileName), "rt");
    if (!file) {
        platform::ShowMessageBox(platform::ShownFileName(path), "Failed to open file", platform::MessageIcon::Error);
        return false;
    }
    std::string error;
    // Reading into a copy leaves m_params unchanged when the file fails to parse.
    CIncidentParams params = m_params;
    bool ok = ReadIncidentParams(file, params, error, path);
    std::fclose(file);
    if (!ok) {
        platform::ShowMessageBox(platform::ShownFileName(path) + ": " + error, "Failed to read file",
                                 platform::MessageIcon::Error);
        return false;
    }
    m_params = params;
    return true;
}

void CIncidentWorld::SetupObstructions()
{
    // Needs the sprite manager from Attach; without it no obstruction is built.
    if (!m_pSprites)
        return;
    for (CSprite* s = m_pSprites->GetHead(); s; s = s->m_pNext) {
        if (s->Kind() != kFeatureSprite || !(s->m_Placement.Flags & kStructureSpriteFlag))
            continue;
        auto* o = new CObstruction;
        o->m_pSprite = s;
        // The obstruction's value is the first frame's area times the factor. For example, a 64 x
        // 32 frame with factor 1.0 gives 2048.
        o->m_fValue = static_cast<float>(static_cast<double>(s->m_anFrameWidth[0]) * s->m_anFrameHeight[0] *
                                         m_params.fObstructionFactor);
        m_aObstructions.push_back(o);
        if (m_pGrid)
            m_pGrid->ApplyFootprint(s, true);
    }
}

// ---- nodes and sprites ------------------------------------------------------------------------------------

CPathTile* CIncidentWorld::TileAt(int x, int y) const
{
    // Returns null until Attach supplies a grid.
    return m_pGrid ? m_pGrid->GetCellAt(x, y) : nullptr;
}

void CIncidentWorld::SetNodeSprite(CIncidentNode* node, int type)
{
    // The old sprite is dropped first. The type is recorded even when no new sprite can be made,
    // for lack of a manager or a tile.
    DeleteSprite(static_cast<CSprite*>(node->m_pSprite));
    node->m_pSprite = nullptr;
    node->m_nType = type;
    if (!m_pSprites || !node->m_pTile)
        return;
    CPlacement placement;
    placement.Id = type;
    placement.Type = kFeatureSprite;
    // Tiles are 32 pixels, so +16 centres the sprite on the tile.
    placement.WorldX = node->m_pTile->m_nX + 16;
    placement.WorldY = node->m_pTile->m_nY + 16;
    placement.Flags = node->m_nSpriteFlags;
    CSprite* sprite = m_pSprites->CreateFeatureSprite(placement, true);
    if (sprite) {
        sprite->SetWorldPosition(placement.WorldX, placement.WorldY);
        // The node's flags are ORed into the created sprite's flags as well as given in the
        // placement.
        sprite->m_Placement.Flags |= node->m_nSpriteFlags;
    }
    node->m_pSprite = sprite;
}

void CIncidentWorld::SetNodeSpriteFlags(CIncidentNode* node, int32_t flags)
{
    // Unlike SetNodeSprite, this replaces the sprite's flags outright rather than ORing them in.
    node->m_nSpriteFlags = flags;
    if (node->m_pSprite)
        node->m_pSprite->m_Placement.Flags = flags;
}

void CIncidentWorld::DeleteSprite(CSprite* sprite)
{
    if (sprite && m_pSprites)
        m_pSprites->RemoveSprite(sprite, true);
}

void CIncidentWorld::RefreshTile(CPathTile* tile)
{
    if (tile)
        tile->UpdateCosts(true);
}

void CIncidentWorld::RefreshView()
{
    if (m_links.fnRefreshView)
        m_links.fnRefreshView();
}

CIncidentNode* CIncidentWorld::NewNode(CIncidentList& list, CPathTile* tile, int slot, int type, bool hidden)
{
    // Requires a non-null tile, which is dereferenced below; callers pass the cell head. The
    // hidden flag is set before the sprite is made, so the sprite carries it.
    auto* node = new CIncidentNode;
    node->m_pTile = tile;
    node->m_nSpriteFlags = hidden ? kHiddenSpriteFlag : 0;
    list.PushFront(node);
    tile->m_apFeatures[slot] = node;
    SetNodeSprite(node, type);
    RefreshTile(tile);
    return node;
}

void CIncidentWorld::DeleteNode(CIncidentList& list, CIncidentNode* node, int slot)
{
    // The fire cursor moves to the next node, so PushFireReport's stop point never refers to a
    // deleted node.
    if (node == m_pFireCursor)
        m_pFireCursor = node->m_pNext;
    list.Unlink(node);
    CPathTile* tile = node->m_pTile;
    // The slot is cleared only if it still holds this node.
    if (tile && tile->m_apFeatures[slot] == node)
        tile->m_apFeatures[slot] = nullptr;
    DeleteSprite(static_cast<CSprite*>(node->m_pSprite));
    delete node;
    RefreshTile(tile);
}

CIncidentNode* CIncidentWorld::FireAt(const CPathTile* tile) const
{
    // Slots live on the cell head, so any tile of a cell finds the same node.
    return tile ? static_cast<CIncidentNode*>(tile->m_pCellHead->m_apFeatures[kSlotFire]) : nullptr;
}

CIncidentNode* CIncidentWorld::ChemicalAt(const CPathTile* tile) const
{
    return tile ? static_cast<CIncidentNode*>(tile->m_pCellHead->m_apFeatures[kSlotChemical]) : nullptr;
}

CIncidentNode* CIncidentWorld::ObjectAt(const CPathTile* tile) const
{
    return tile ? static_cast<CIncidentNode*>(tile->m_pCellHead->m_apFeatures[kSlotObject]) : nullptr;
}

CIncidentNode* CIncidentWorld::ZoneNodeAt(const CPathTile* tile) const
{
    return tile ? static_cast<CIncidentNode*>(tile->m_pCellHead->m_apFeatures[kSlotZone]) : nullptr;
}

// ---- placement --------------------------------------------------------------------------------------------

int CIncidentWorld::Band(float intensity) const
{
    // Returns the highest band whose threshold the intensity reaches. With thresholds 20, 50 and
    // 80, intensity 55 gives band 2 and intensity 10 gives band 0.
    if (intensity >= static_cast<float>(m_params.anThreshold[2]))
        return 3;
    if (intensity >= static_cast<float>(m_params.anThreshold[1]))
        return 2;
    if (intensity >= static_cast<float>(m_params.anThreshold[0]))
        return 1;
    return 0;
}

namespace {
int FireKindOfBand(int band)
{
    // Band 0 maps to the band-1 kind, but AddFire refuses band 0 before this is called.
    return band == 3 ? kIncFireBand3 : band == 2 ? kIncFireBand2 : kIncFireBand1;
}
} // namespace

CIncidentNode* CIncidentWorld::AddFire(CPathTile* tile, float intensity)
{
    if (!tile)
        return nullptr;
    // Work happens on the cell head, where the feature slots live.
    tile = tile->m_pCellHead;
    int band = Band(intensity);
    if (band == 0 || tile->m_apFeatures[kSlotFire]) {
        // Mended: a refused ignition used to leave the tile marked pending for good, so it could never burn.
        if (!tile->m_apFeatures[kSlotFire])
            tile->m_nFlags &= ~kTileFire;
        return nullptr;
    }
    CIncidentNode* node = NewNode(m_fires, tile, kSlotFire, FireKindOfBand(band), false);
    node->m_fValue = intensity;
    // The pending flag that StartFireNow or VisitIgnite set becomes the mark of a real fire here.
    // The fire count and peak track live fires, and the sound loop starts with the first fire.
    tile->m_nFlags |= kTileFire;
    Stat(kStatFireTiles);
    ++m_nFireCount;
    m_nFirePeak = std::max(m_nFirePeak, m_nFireCount);
    UpdateFireSound();
    return node;
}

CIncidentNode* CIncidentWorld::AddChemical(CPathTile* tile, float amount, bool visible)
{
    if (!tile)
        return nullptr;
    tile = tile->m_pCellHead;
    if (CIncidentNode* existing = ChemicalAt(tile)) {
        // One spill a tile: a second one on the same tile joins it.
        existing->m_fValue = static_cast<float>(static_cast<double>(existing->m_fValue) + amount);
        return existing;
    }
    CIncidentNode* node =
        NewNode(m_chemicals, tile, kSlotChemical, visible ? kIncSpillVisible : kIncSpillHidden, false);
    node->m_fValue = amount;
    // The visible-spill tile flag is set only when a new spill is created, never on a merge.
    if (visible)
        tile->m_nFlags |= kTileVisibleSpill;
    Stat(kStatChemicalTiles);
    ++m_nSpillCount;
    m_nSpillPeak = std::max(m_nSpillPeak, m_nSpillCount);
    UpdateChemicalSound();
    return node;
}

CIncidentNode* CIncidentWorld::AddObject(CPathTile* tile, int type, float value, int counter, bool hidden)
{
    if (!tile)
        return nullptr;
    tile = tile->m_pCellHead;
    // Only one object is allowed per cell, so a second placement is refused with null.
    if (tile->m_apFeatures[kSlotObject])
        return nullptr;
    CIncidentNode* node = NewNode(m_objects, tile, kSlotObject, type, hidden);
    node->m_fValue = value;
    node->m_nCounter = static_cast<int16_t>(counter);
    // A hidden object is counted later, when a flags entry reveals it.
    if (!hidden)
        CountCreated(type);
    return node;
}

void CIncidentWorld::CountCreated(int type)
{
    // Only debris, water, electrical and gas objects raise a statistic; other types count for
    // nothing.
    switch (type) {
    case kIncDebris:
        Stat(kStatDebris);
        break;
    case kIncWaterLeak:
        Stat(kStatWaterHazards);
        break;
    case kIncElectrical:
        Stat(kStatElectricalHazards);
        break;
    case kIncGasLeak:
        Stat(kStatGasHazards);
        break;
    default:
        break;
    }
}

CIncidentNode* CIncidentWorld::AddZoneNode(CPathTile* tile, int groupKey, int groupSize, int type, bool hidden)
{
    if (!tile)
        return nullptr;
    tile = tile->m_pCellHead;
    if (tile->m_apFeatures[kSlotZone])
        return nullptr;
    CIncidentNode* node = NewNode(m_zones, tile, kSlotZone, type, hidden);
    node->m_nGroupKey = groupKey;
    // The size is clamped so it fits the int16_t counter.
    node->m_nCounter = static_cast<int16_t>(std::clamp(groupSize, 0, 32767));
    return node;
}

bool CIncidentWorld::RemoveObjectAt(int x, int y)
{
    CPathTile* tile = TileAt(x, y);
    CIncidentNode* node = ObjectAt(tile);
    if (!node)
        return false;
    DeleteNode(m_objects, node, kSlotObject);
    return true;
}

// ---- actions of the authority ----------------------------------------------------------------------------

void CIncidentWorld::StartFireNow(int x, int y, float intensity, bool quiet)
{
    CPathTile* tile = TileAt(x, y);
    if (!tile)
        return;
    // Coordinates are snapped to the tile's own position. The tile is marked pending here, and
    // AddFire clears the mark again if it refuses the fire.
    bool in = PushIgnition(tile->m_nX, tile->m_nY, intensity);
    if (in)
        tile->m_nFlags |= kTileFire;
    SendEventBatch();
    if (in && !quiet)
        Notify(kEffectFire, tile);
}

void CIncidentWorld::PlaceHazardNow(int x, int y, int type, float value, int counter, bool hidden, bool quiet)
{
    CPathTile* tile = TileAt(x, y);
    if (!tile)
        return;
    bool in = PushHazard(tile->m_nX, tile->m_nY, type, value, counter, hidden);
    SendEventBatch();
    // A refused entry or quiet mode skips the event notice. The notice kind follows the hazard
    // type.
    if (!in || quiet)
        return;
    if (type == kIncWaterLeak)
        Notify(kEffectWater, tile);
    else if (type == kIncElectrical)
        Notify(kEffectElectrical, tile);
    else if (type == kIncGasLeak)
        Notify(kEffectGas, tile);
}

void CIncidentWorld::ExplodeAt(int x, int y, int size, bool debris, bool quiet)
{
    ApplyIncidentType(size, x, y, debris, quiet);
}

void CIncidentWorld::PlaceChemicalNow(int x, int y, float amount, bool visible, bool merge)
{
    CPathTile* tile = TileAt(x, y);
    if (!tile)
        return;
    PushSpill(tile->m_nX, tile->m_nY, amount, visible, merge);
    SendEventBatch();
}

void CIncidentWorld::SetObjectFlags(int x, int y, int32_t spriteFlags)
{
    CPathTile* tile = TileAt(x, y);
    if (!tile)
        return;
    PushObjectFlags(tile->m_nX, tile->m_nY, spriteFlags);
    SendEventBatch();
}

void CIncidentWorld::ApplyIncidentType(int size, int x, int y, bool debris, bool quiet)
{
    CPathTile* tile = TileAt(x, y);
    // A tile from TileAt implies a grid, so the grid calls below need no check. Sizes outside 0..2
    // do nothing.
    if (!tile || size < 0 || size > 2)
        return;
    bool wasQuiet = m_bQuiet;
    // VisitIgnite reads m_bQuiet. Saving and restoring it keeps the caller's setting when
    // ReactToFire sets off a nested explosion.
    m_bQuiet = quiet;

    // Size 0 plays sound 6 and size 2 plays sound 7; size 1 picks either at random.
    int sound = size == 0 ? 6 : size == 2 ? 7 : (SimRand() % 2 == 0 ? 6 : 7);
    PushSound(sound);

    if (size == 2) {
        // The centre and its four neighbours burn out first.
        CPathTile* around[5] = {tile};
        for (int d = 0; d < 4; ++d)
            around[d + 1] = m_pGrid->GetNeighbour(tile, d);
        for (CPathTile* t : around) {
            if (!t || (t->m_nFlags & kTileBurnt))
                continue;
            // The burnt kind follows the tile's cost: a tile whose cost is not 255 gets burnt
            // feature, otherwise burnt ground.
            int burnt = t->m_abyCosts[kCost] != 255 ? kIncBurntFeature : kIncBurntGround;
            if (CIncidentNode* fire = FireAt(t)) {
                fire->m_fValue = 0.0f;
                fire->m_byStage = 3;
                // Mended: only the authority's node took stage 3, so only it left burnt ground; the ground now
                // travels in the batch and every machine places it.
                t->m_nFlags |= kTileBurnt;
                PushHazard(t->m_nX, t->m_nY, burnt, 0.0f, 0, false);
            } else {
                t->m_nFlags |= kTileBurnt;
                PushHazard(t->m_nX, t->m_nY, burnt, 0.0f, 0, false);
            }
        }
    }
    for (const IgnitionRing& r : kIgnitionRings[size]) {
        // VisitTilesAround calls back with only a tile, so each ring's values travel through
        // m_afParams.
        m_afParams[0] = r.chance;
        m_afParams[1] = r.low;
        m_afParams[2] = r.high;
        m_pGrid->VisitTilesAround(kWalkIgnite, tile, r.ring, this);
    }
    if (debris) {
        for (const auto& [ring, chance] : kDebrisRings[size]) {
            m_afParams[0] = chance;
            m_pGrid->VisitTilesAround(kWalkDebris, tile, ring, this);
        }
    }
    // Each size has its own statistic, counted from kStatExplosionSize1 upward.
    Stat(kStatExplosionSize1 + size);
    if (!quiet)
        Notify(kEffectExplosion, tile);
    HurtSquads(tile, size);
    // Everything this explosion produced leaves as one batch.
    SendEventBatch();
    m_bQuiet = wasQuiet;
}

void CIncidentWorld::HurtSquads(const CPathTile* tile, int size)
{
    IIncidentSquads* squads = m_links.pSquads;
    if (!squads)
        return;
    int cx = tile->m_nX + 16;
    int cy = tile->m_nY + 16;
    int count = squads->SquadCount();
    for (int i = 0; i < count; ++i) {
        CBlastSquad s;
        if (!squads->GetSquad(i, s))
            continue;
        // Positions are clamped before conversion so the float-to-int cast stays in range.
        auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
        int dx = std::abs(whole(s.fX) - cx);
        int dy = std::abs(whole(s.fY) - cy);
        // This is an octagonal distance estimate. For dx 40 and dy 30 it gives 55, inside size 0's
        // radius of 80.
        int e = std::max(dx, dy) + std::min(dx, dy) / 2;
        if (e >= kBlastRadius[size])
            continue;
        int base = kBlastDamage[size];
        int k = e / 32 + 1;
        // Damage falls with the square of the 32-pixel ring. At e = 55, k = 2, so size 0 deals (40
        // + 0..7) / 4, which is 10 to 11.75.
        float damage = static_cast<float>(base + SimRand() % (base / 5)) / static_cast<float>(k * k);
        // Protective gear on agency kind 0 has a 50% chance to cut the damage to a quarter.
        if ((s.uFlags & 0x40) && s.nAgencyKind == 0 && SimRand() % 100 < 50)
            damage = static_cast<float>(damage * 0.25);
        squads->AddHealth(i, -damage);
        // Contamination is damage times m_afSquadEffect[0], divided by 30.
        squads->AddContamination(i, static_cast<float>(static_cast<double>(damage) * m_afSquadEffect[0] / 30.0));
    }
}

bool CIncidentWorld::Visit(CPathTile* tile)
{
    if (!tile)
        return false;
    switch (m_nWalkKind) {
    case kWalkFire: {
        CIncidentNode* fire = FireAt(tile);
        // The fire walk counts only fires whose stage is nonzero; the chemical walk counts every
        // spill.
        if (fire && fire->m_byStage != 0)
            m_fHitCount += 1.0f;
        return false;
    }
    case kWalkChemical:
        if (ChemicalAt(tile))
            m_fHitCount += 1.0f;
        return false;
    case kWalkIgnite:
        return VisitIgnite(tile);
    case kWalkDebris:
        return VisitDebris(tile);
    default:
        return true;
    }
}

bool CIncidentWorld::VisitIgnite(CPathTile* tile)
{
    // Tiles already burning, pending ignition, or burnt are skipped.
    if ((tile->m_nFlags & (kTileFire | kTileBurnt)) || FireAt(tile))
        return false;
    if (SimRand() % 100 < m_afParams[0]) {
        int low = static_cast<int>(std::clamp(m_afParams[1], 0.0f, 100.0f));
        int high = static_cast<int>(std::clamp(m_afParams[2], 0.0f, 100.0f));
        int b = low / 5;
        int c = high / 5;
        // Intensities are multiples of 5, from low up to just below high. For ring {1, 50, 10,
        // 40}, b is 2, c is 8 and d is 6, giving 10 to 35. When low is at least high, the
        // intensity is low rounded down to a multiple of 5.
        int d = b < c ? std::min(21 - b, c - b) : 1;
        int intensity = (SimRand() % d) * 5 + b * 5;
        if (PushIgnition(tile->m_nX, tile->m_nY, static_cast<float>(intensity)))
            tile->m_nFlags |= kTileFire;
        return false;
    }
    // A tile that does not ignite has a 6% chance of a hazard, but only where the foot base cost
    // is not 255.
    if (SimRand() % 100 < 6 && tile->m_abyCosts[kFootBase] != 255) {
        int code = TerrainCode(tile);
        int type;
        float value;
        int effect;
        // Terrain codes 8 to 75, 177 and 178 give a gas leak 30% of the time and a water leak
        // otherwise. Codes 12 to 15 give those leaks value 1; every other code gives an electrical
        // hazard.
        if ((code >= 8 && code <= 75) || code == 177 || code == 178) {
            bool gas = SimRand() % 100 < 30;
            type = gas ? kIncGasLeak : kIncWaterLeak;
            effect = gas ? kEffectGas : kEffectWater;
            value = code >= 12 && code <= 15 ? 1.0f : 0.0f;
        } else {
            type = kIncElectrical;
            effect = kEffectElectrical;
            value = 1.0f;
        }
        if (PushHazard(tile->m_nX, tile->m_nY, type, value, 0, false) && !m_bQuiet)
            Notify(effect, tile);
    }
    return false;
}

bool CIncidentWorld::VisitDebris(CPathTile* tile)
{
    // Debris is placed only on tiles whose foot base cost is not 255, with the ring's chance.
    if (tile->m_abyCosts[kFootBase] != 255 && SimRand() % 100 < m_afParams[0])
        PushHazard(tile->m_nX, tile->m_nY, kIncDebris, 0.0f, 0, false);
    return false;
}

void CIncidentWorld::ReactToFire(CIncidentNode* node, int chance)
{
    CIncidentNode* object = ObjectAt(node->m_pTile);
    // Only a gas leak or a bomb on the burning tile reacts, and only with the given percent
    // chance.
    if (!object || !(SimRand() % 100 < chance))
        return;
    int size;
    if (object->m_nType == kIncGasLeak) {
        // A gas leak's value 0 gives size 0 and value 1 gives size 1; any other value gives size
        // 2.
        size = object->m_fValue == 0.0f ? 0 : object->m_fValue == 1.0f ? 1 : 2;
        Stat(kStatGasExplosions);
    } else if (object->m_nType == kIncBomb || object->m_nType == kIncBombLike) {
        size = object->m_fValue >= 2.0f ? 2 : object->m_fValue >= 1.0f ? 1 : 0; // its value, truncated, in 0..2
    } else {
        return;
    }
    CPathTile* tile = object->m_pTile;
    // The object's removal is queued before the explosion, and the explosion then runs with debris
    // and is not quiet.
    PushHazard(tile->m_nX, tile->m_nY, -1, 0.0f, 0, false);
    ApplyIncidentType(size, tile->m_nX, tile->m_nY, true, false);
}

// ---- links ------------------------------------------------------------------------------------------------

void CIncidentWorld::Post(uint16_t id, const uint8_t* payload, size_t length)
{
    // With a poster, the poster decides where the message is applied. Without one, ids 42, 63 and
    // 66 are applied locally and other ids are dropped.
    if (m_links.fnPost) {
        m_links.fnPost(id, payload, length);
        return;
    }
    switch (id) {
    case 42:
        ApplyTileUpdates(payload, length);
        break;
    case 63:
        ApplyMapObjectRecord(payload, length);
        break;
    case 66:
        SpawnSpritePair(payload, length);
        break;
    default:
        break;
    }
}

void CIncidentWorld::Notify(int effect, const CPathTile* tile)
{
    // Reported as an environment event carrying the effect and the tile's coordinates; this does
    // nothing without an events link or a tile.
    if (m_links.pEvents && tile)
        m_links.pEvents->Notify(kNotifyEnvironment, nullptr, effect, tile->m_nX, tile->m_nY);
}

void CIncidentWorld::Charge(EIncidentCost cost)
{
    if (m_links.pScoring)
        m_links.pScoring->ChargeIncidentCost(cost);
}

void CIncidentWorld::Stat(int index, int delta)
{
    // Statistics are suppressed while m_bLoading is set.
    if (m_links.pScoring && !m_bLoading)
        m_links.pScoring->AddStat(index, delta);
}

void CIncidentWorld::UpdateFireSound()
{
    IIncidentSound* sound = m_links.pSound;
    // The loop stops when the last fire goes. It starts when fires exist and no channel is held; a
    // -1 from Play means the next call tries again.
    if (!m_fires.Head()) {
        if (m_nFireSound != -1 && sound)
            sound->StopLoop(m_nFireSound);
        m_nFireSound = -1;
    } else if (m_nFireSound == -1 && sound) {
        m_nFireSound = sound->Play(15, 0.5f, true);
    }
}

void CIncidentWorld::UpdateChemicalSound()
{
    IIncidentSound* sound = m_links.pSound;
    // Same rule as the fire loop, using sound 14 at a quarter volume.
    if (!m_chemicals.Head()) {
        if (m_nChemicalSound != -1 && sound)
            sound->StopLoop(m_nChemicalSound);
        m_nChemicalSound = -1;
    } else if (m_nChemicalSound == -1 && sound) {
        m_nChemicalSound = sound->Play(14, 0.25f, true);
    }
}
