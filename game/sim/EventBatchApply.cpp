// The event batch: appenders, the two reports, sending as message 42 and applying a received batch.
#include "game/sim/IncidentWorld.h"

#include "core/world/Sprite.h"
#include "core/world/SpriteManager.h"

#include <algorithm>
#include <climits>
#include <set>

namespace {
// The message id a batch is posted under; without a poster, Post hands id 42 straight to
// ApplyTileUpdates on this machine.
constexpr uint16_t kMessageBatch = 42;
}

// Ignition entry layout: intensity float at byte 4, x at 8, y at 12, which are the offsets
// ApplyTileUpdates reads back. A negative index from Append means the entry was refused, and the
// caller learns this through the false return.
bool CIncidentWorld::PushIgnition(int x, int y, float intensity)
{
    int i = m_batch.Append(kBatchIgnition);
    if (i < 0)
        return false;
    m_batch.SetFloat(i, 4, intensity);
    m_batch.SetI32(i, 8, x);
    m_batch.SetI32(i, 12, y);
    return true;
}

// Hazard entry layout: value at 4, x at 8, y at 12, type at 16, counter at 20 and the hidden byte
// at 24. A type of -1 makes the receiver remove the object instead. The counter keeps only its low
// 16 bits, which the receiver reads as int16_t; for example 40000 arrives as -25536.
bool CIncidentWorld::PushHazard(int x, int y, int type, float value, int counter, bool hidden)
{
    int i = m_batch.Append(kBatchObject);
    if (i < 0)
        return false;
    m_batch.SetFloat(i, 4, value);
    m_batch.SetI32(i, 8, x);
    m_batch.SetI32(i, 12, y);
    m_batch.SetI32(i, 16, type);
    m_batch.SetI32(i, 20, counter & 0xFFFF);
    m_batch.SetU8(i, 24, hidden ? 1 : 0);
    return true;
}

// Zone entry layout: x at 4, y at 8, group key at 12, flag at 16. ApplyZoneEntries acts on flag 1
// (flagged zone), flag 2 (incident site) and flag 3 (re-skin); it ignores other flags.
bool CIncidentWorld::PushObjectEvent(int x, int y, int groupKey, int flag)
{
    int i = m_batch.Append(kBatchZoneNode);
    if (i < 0)
        return false;
    m_batch.SetI32(i, 4, x);
    m_batch.SetI32(i, 8, y);
    m_batch.SetI32(i, 12, groupKey);
    m_batch.SetI32(i, 16, flag);
    return true;
}

bool CIncidentWorld::PushSpill(int x, int y, float amount, bool visible, bool merge)
{
    // The search runs newest first, so the amount lands on the latest spill entry for the tile.
    // That entry keeps its own visible byte, and the merge's visible argument is dropped. The sum
    // is taken in double and then stored back as float.
    if (merge) {
        // Mended: only a spill entry is merged into; any entry of the tile used to be turned into a spill.
        for (int i = m_batch.Count() - 1; i >= 0; --i) {
            if (m_batch.Kind(i) == kBatchSpill && m_batch.GetI32(i, 8) == x && m_batch.GetI32(i, 12) == y) {
                m_batch.SetFloat(i, 4, static_cast<float>(static_cast<double>(m_batch.GetFloat(i, 4)) + amount));
                return true;
            }
        }
    }
    // Reached when merge is off or no spill entry for this tile is pending. Layout: amount at 4, x
    // at 8, y at 12, visible byte at 16.
    int i = m_batch.Append(kBatchSpill);
    if (i < 0)
        return false;
    m_batch.SetFloat(i, 4, amount);
    m_batch.SetI32(i, 8, x);
    m_batch.SetI32(i, 12, y);
    m_batch.SetU8(i, 16, visible ? 1 : 0);
    return true;
}

// Unlike the other entries, the flags sit at byte 4 and the coordinates follow at 8 and 12.
bool CIncidentWorld::PushObjectFlags(int x, int y, int32_t spriteFlags)
{
    int i = m_batch.Append(kBatchObjectFlags);
    if (i < 0)
        return false;
    m_batch.SetI32(i, 4, spriteFlags);
    m_batch.SetI32(i, 8, x);
    m_batch.SetI32(i, 12, y);
    return true;
}

// The receiver overwrites its own zone mark with the value at 4. It also replaces the low 6 bits
// of its facility word with the value at 8, which is 0 when this machine has no facility word.
bool CIncidentWorld::PushZoneMark()
{
    int i = m_batch.Append(kBatchZoneMark);
    if (i < 0)
        return false;
    m_batch.SetI32(i, 4, m_nZoneMark);
    uint32_t flags = m_links.pFacilityFlags ? *m_links.pFacilityFlags : 0;
    m_batch.SetI32(i, 8, static_cast<int32_t>(flags & 0x3F));
    return true;
}

// An id of -1 makes every receiver stop both looping sounds. Any other id is played once.
bool CIncidentWorld::PushSound(int id)
{
    int i = m_batch.Append(kBatchSound);
    if (i < 0)
        return false;
    m_batch.SetI32(i, 4, id);
    return true;
}

void CIncidentWorld::PushFireReport(CIncidentNode* first)
{
    // The start index is the position of first in m_fires. The receiver starts its walk at
    // m_fires.At of that index, so both lists must hold the same order.
    int start = m_fires.IndexOf(first);
    if (start < 0)
        return;
    m_batch.Clear();
    m_batch.SetStartIndex(static_cast<uint16_t>(start));
    // Entries go out in list order, one per node that has a tile. The walk stops at m_pFireCursor
    // or at kMaxEntries, whichever comes first.
    int n = 0;
    for (CIncidentNode* node = first; node && node != m_pFireCursor && n < CEventBatch::kMaxEntries;
         node = node->m_pNext) {
        if (!node->m_pTile)
            continue;
        // The report overwrites only its own fields of the entries just sent.
        m_batch.SetI32(n, 0, kBatchFireReport);
        m_batch.SetFloat(n, 4, node->m_fValue);
        ++n;
    }
    m_batch.SetCount(n);
    SendEventBatch();
}

// The whole chemical list is sent from its head, without a start index. Each entry carries the
// value at 4 and the tile's spill-pending and residue bits at 8.
void CIncidentWorld::PushSpillReport()
{
    m_batch.Clear();
    int n = 0;
    for (CIncidentNode* node = m_chemicals.Head(); node && n < CEventBatch::kMaxEntries; node = node->m_pNext) {
        if (!node->m_pTile)
            continue;
        m_batch.SetI32(n, 0, kBatchSpillReport);
        m_batch.SetFloat(n, 4, node->m_fValue);
        m_batch.SetU8(n, 8, static_cast<uint8_t>(node->m_pTile->m_nFlags & (kTileSpillPending | kTileResidue)));
        ++n;
    }
    m_batch.SetCount(n);
    SendEventBatch();
}

void CIncidentWorld::SendEventBatch()
{
    // An empty batch posts nothing, so callers may call this after appends that all failed.
    if (m_batch.Count() <= 0)
        return;
    // Emptied before posting: the local application may start a new batch.
    std::vector<uint8_t> payload = m_batch.Payload();
    m_batch.Clear();
    // With a poster this goes out as game message 42. Without one, Post applies it locally at once
    // through ApplyTileUpdates.
    Post(kMessageBatch, payload.data(), payload.size());
}

void CIncidentWorld::SendSound(int id)
{
    // If PushSound is refused because the batch is full, whatever is already pending is still
    // sent.
    PushSound(id);
    SendEventBatch();
}

bool CIncidentWorld::ApplyTileUpdates(const uint8_t* payload, size_t length)
{
    // Returns false only when ParseBatch rejects the payload; a batch with no entries counts as
    // applied.
    CBatchView view;
    // Mended: the count was trusted, and a large one read past the message.
    if (!ParseBatch(payload, length, view))
        return false;
    if (view.nCount == 0)
        return true;
    // The walking node and the list it walks: a report of one kind never steps through the other list.
    CIncidentNode* p = nullptr;
    // Only the first entry decides the walk. In a batch of [ignition, fire report], walkKind
    // becomes -1 and the fire report is skipped.
    int32_t walkKind = view.GetI32(0, 0);
    if (walkKind == kBatchFireReport)
        p = m_fires.At(view.nStartIndex);
    else if (walkKind == kBatchSpillReport)
        p = m_chemicals.Head();
    else
        walkKind = -1;

    for (int i = 0; i < view.nCount; ++i) {
        int32_t kind = view.GetI32(i, 0);
        switch (kind) {
        case kBatchFireReport:
            if (walkKind == kBatchFireReport && p) {
                // The successor is read before UpdateFire runs, so the walk's next step does not
                // depend on what UpdateFire does to p. A tileless node still uses up one entry.
                CIncidentNode* next = p->m_pNext;
                if (p->m_pTile) {
                    p->m_fValue = view.GetFloat(i, 4);
                    UpdateFire(p);
                }
                p = next;
            }
            break;
        case kBatchIgnition:
            // An unknown position yields a null tile, and AddFire ignores it. A tile that already
            // burns also refuses the fire.
            AddFire(TileAt(view.GetI32(i, 8), view.GetI32(i, 12)), view.GetFloat(i, 4));
            break;
        case kBatchSpillReport:
            if (walkKind == kBatchSpillReport && p) {
                CIncidentNode* next = p->m_pNext;
                if (CPathTile* tile = p->m_pTile) {
                    p->m_fValue = view.GetFloat(i, 4);
                    // Only the two synchronised bits are replaced; all other tile flags stay as
                    // this machine has them.
                    tile->m_nFlags = (tile->m_nFlags & ~(kTileSpillPending | kTileResidue)) |
                                     (view.GetU8(i, 8) & (kTileSpillPending | kTileResidue));
                    UpdateChemical(p);
                }
                p = next;
            }
            break;
        case kBatchSpill:
            // If the tile already has a spill, AddChemical adds the amount to it rather than
            // creating a second node.
            AddChemical(TileAt(view.GetI32(i, 8), view.GetI32(i, 12)), view.GetFloat(i, 4), view.GetU8(i, 16) != 0);
            break;
        case kBatchObject: {
            int x = view.GetI32(i, 8), y = view.GetI32(i, 12), type = view.GetI32(i, 16);
            // Type -1 is the removal entry that ReactToFire sends before a hazard explodes.
            if (type == -1)
                RemoveObjectAt(x, y);
            else
                AddObject(TileAt(x, y), type, view.GetFloat(i, 4), static_cast<int16_t>(view.GetI32(i, 20) & 0xFFFF),
                          view.GetU8(i, 24) != 0);
            break;
        }
        case kBatchObjectFlags:
            // The entry has no effect where this machine has no object on that tile.
            if (CIncidentNode* node = ObjectAt(TileAt(view.GetI32(i, 8), view.GetI32(i, 12)))) {
                const int32_t flags = view.GetI32(i, 4);
                // A hidden object counted for nothing when it was placed; it counts once it shows.
                const bool revealed = node->IsHidden() && !(flags & kHiddenSpriteFlag);
                SetNodeSpriteFlags(node, flags);
                if (revealed)
                    CountCreated(node->m_nType);
            }
            break;
        case kBatchZoneMark:
            m_nZoneMark = view.GetI32(i, 4);
            if (m_links.pFacilityFlags)
                *m_links.pFacilityFlags =
                    (*m_links.pFacilityFlags & ~0x3Fu) | (static_cast<uint32_t>(view.GetI32(i, 8)) & 0x3Fu);
            break;
        case kBatchSound: {
            int id = view.GetI32(i, 4);
            // Both loop channels are forgotten, so the next UpdateFireSound or UpdateChemicalSound
            // call can start them again.
            if (id == -1) {
                if (m_links.pSound) {
                    if (m_nFireSound != -1)
                        m_links.pSound->StopLoop(m_nFireSound);
                    if (m_nChemicalSound != -1)
                        m_links.pSound->StopLoop(m_nChemicalSound);
                }
                m_nFireSound = m_nChemicalSound = -1;
            } else if (m_links.pSound) {
                m_links.pSound->Play(id, 1.0f, false);
            }
            break;
        }
        default:
            break; // kind 5 below; unknown kinds are skipped
        }
    }
    // Zone entries run in a second pass after every other entry. This means group sizes can be
    // counted over the whole batch first.
    ApplyZoneEntries(view);
    return true;
}

void CIncidentWorld::ApplyZoneEntries(const CBatchView& view)
{
    // Mended: a group's size was the whole batch's entry count; now only that group's entries, less the refused.
    std::map<int32_t, int> sizes;
    // Group sizes are counted from flag 1 and flag 2 entries only. For example, three entries with
    // key 7 give sizes[7] = 3.
    for (int i = 0; i < view.nCount; ++i) {
        int32_t flag = view.GetI32(i, 16);
        if (view.GetI32(i, 0) == kBatchZoneNode && (flag == 1 || flag == 2))
            ++sizes[view.GetI32(i, 12)];
    }
    for (int i = 0; i < view.nCount; ++i) {
        if (view.GetI32(i, 0) != kBatchZoneNode)
            continue;
        int x = view.GetI32(i, 4), y = view.GetI32(i, 8), key = view.GetI32(i, 12), flag = view.GetI32(i, 16);
        if (flag == 1 || flag == 2) {
            bool site = flag == 2;
            // Each node takes the size as it stands at that moment, and a refused tile lowers it.
            // With three entries where the second is refused, the first node gets 3 and the third
            // gets 2. The closing loop then sets both to 2.
            if (!AddZoneNode(TileAt(x, y), key, sizes[key], site ? kIncIncidentSite : kIncFlaggedZone, site))
                --sizes[key];
        } else if (flag == 3) {
            int cx = 0, cy = 0;
            // Every machine tells its players that the flagged zone is a facility now.
            if (ReskinGroup(TileAt(x, y), key, cx, cy) && key >= kIncFacilityFirst && key <= kIncFacilityLast &&
                m_links.fnFacilitySet)
                m_links.fnFacilitySet(key, cx, cy);
        }
    }
    // Every zone node carrying a counted key is rewritten with the final size, including nodes
    // from earlier batches. The value is clamped to fit int16_t.
    for (const auto& [key, size] : sizes)
        for (CIncidentNode* n = m_zones.Head(); n; n = n->m_pNext)
            if (n->m_nGroupKey == key)
                n->m_nCounter = static_cast<int16_t>(std::clamp(size, 0, 32767));
}

bool CIncidentWorld::ReskinGroup(CPathTile* tile, int kind, int& centreX, int& centreY)
{
    // The group comes from the zone node on the given tile, not from the kind argument. A tile
    // with no zone node returns false and leaves the centre outputs untouched.
    CIncidentNode* at = ZoneNodeAt(tile);
    if (!at)
        return false;
    int key = at->m_nGroupKey;
    // The extremes start inverted, so a group whose nodes all lack tiles keeps left > right. In
    // that case the fallback centre is used.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (CIncidentNode* n = m_zones.Head(); n; n = n->m_pNext) {
        if (n->m_nGroupKey != key)
            continue;
        SetNodeSprite(n, kind);
        if (n->m_pTile) {
            left = std::min(left, n->m_pTile->m_nX);
            top = std::min(top, n->m_pTile->m_nY);
            right = std::max(right, n->m_pTile->m_nX + 32);
            bottom = std::max(bottom, n->m_pTile->m_nY + 32);
        }
    }
    // Each node covers a 32-pixel tile. For nodes at x 64 and 128, left is 64 and right is 160,
    // giving a centre of 112.
    centreX = left <= right ? left + (right - left) / 2 : tile->m_nX + 16;
    centreY = top <= bottom ? top + (bottom - top) / 2 : tile->m_nY + 16;
    RefreshView();
    // The re-skin time is recorded per kind, with 0 when no scoring object is linked.
    m_mapReskin[kind] = m_links.pScoring ? m_links.pScoring->GetCurrentTime() : 0;
    return true;
}
