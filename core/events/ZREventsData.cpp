// Events data: ownership of the script's objects, trigger lookup and the stored form in versions 1 to 4.
#include "core/events/ZREventsData.h"

#include "core/events/EventsPersist.h"

#include <algorithm>

// The class is registered with version 4. Serialize gates m_nGameEndTime and the two retired
// counts on the version it reads.
QF_IMPLEMENT_SERIAL(CZREventsData, 4)

CZREventsData::~CZREventsData()
{
    DeleteContents();
}

void CZREventsData::DeleteContents()
{
    for (CTacticalMapZone* zone : m_vZones)
        delete zone;
    m_vZones.clear();
    // Each container is cleared after its objects are deleted, so a later load or the destructor
    // never frees them twice.
    for (CZREvent* event : m_lstEvents)
        delete event;
    m_lstEvents.clear();
    for (auto& [key, argument] : m_mapArguments)
        delete argument;
    m_mapArguments.clear();
    for (CZRArgument* argument : m_vDisplaced)
        delete argument;
    m_vDisplaced.clear();
}

CZRArgument* CZREventsData::FindArgument(uint32_t id) const
{
    // This is a linear scan, since the map is keyed by trigger key, not by each trigger's own
    // m_nUniqueID. The comparison is unsigned, so a stored -1 matches 0xFFFFFFFF.
    for (const auto& [key, argument] : m_mapArguments) {
        if (argument && static_cast<uint32_t>(argument->m_nUniqueID) == id)
            return argument;
    }
    return nullptr;
}

namespace {

// The largest id in use, compared as unsigned 32-bit; ids of -1 are left out. False when there is none.
bool RaiseLargest(uint32_t& largest, int32_t id)
{
    // Other negative ids count as large unsigned values: -2 takes part as 0xFFFFFFFE.
    if (id == -1)
        return false;
    largest = std::max(largest, static_cast<uint32_t>(id));
    return true;
}

void RaisePast(int32_t& counter, uint32_t largest, bool any)
{
    // The counter is only ever raised. With largest 41, a counter of 41 becomes 42 and 50 stays
    // 50. A negative counter compares as a large unsigned value and is left alone.
    if (any && static_cast<uint32_t>(counter) <= largest)
        counter = static_cast<int32_t>(largest + 1u);
}

} // namespace

void CZREventsData::RaiseIdSources() const
{
    uint32_t largest = 0;
    bool any = false;
    for (const CTacticalMapZone* zone : m_vZones)
        any = (zone && RaiseLargest(largest, zone->m_nUniqueID)) || any;
    RaisePast(CTacticalMapZone::m_nZoneIDsource, largest, any);

    largest = 0;
    any = false;
    for (const CZREvent* event : m_lstEvents)
        any = (event && RaiseLargest(largest, event->m_nUniqueID)) || any;
    RaisePast(CZREvent::m_nEventIDsource, largest, any);

    largest = 0;
    any = false;
    for (const auto& [key, trigger] : m_mapArguments) {
        // A trigger counts both its map key and its own id, so the counter passes whichever is
        // larger.
        any = RaiseLargest(largest, static_cast<int32_t>(key)) || any;
        any = (trigger && RaiseLargest(largest, trigger->m_nUniqueID)) || any;
    }
    RaisePast(CZRArgument::m_nArgIDsource, largest, any);
}

void CZREventsData::LoadZones(QFArchive* archive)
{
    int32_t count = 0;
    QFSerializeValue(archive, &count, "nCount");
    int skipped = 0;
    // The loop stops at the first archive failure. A negative count from the file reads nothing.
    for (int32_t i = 0; i < count && !archive->Failed(); ++i) {
        CTacticalMapZone* zone = events_detail::ReadOwnedElement<CTacticalMapZone>(archive, "pZone");
        // A null element without an archive failure is an empty record: it is counted and
        // reported, not kept.
        if (zone)
            m_vZones.push_back(zone);
        else if (!archive->Failed())
            ++skipped;
    }
    if (skipped)
        m_vLoadProblems.push_back(std::to_string(skipped) + " empty zone record(s) skipped");
    // The next new zone follows the largest loaded id.
    uint32_t largest = 0;
    for (const CTacticalMapZone* zone : m_vZones)
        largest = std::max(largest, static_cast<uint32_t>(zone->m_nUniqueID));
    // The counter is set outright, not raised, because zone counters are not stored. Zones with
    // ids 3 and 7 give 8; no zones gives 1.
    CTacticalMapZone::m_nZoneIDsource = static_cast<int32_t>(largest + 1u);
}

void CZREventsData::LoadEvents(QFArchive* archive)
{
    int32_t count = 0;
    QFSerializeValue(archive, &count, "nCount");
    int skipped = 0;
    for (int32_t i = 0; i < count && !archive->Failed(); ++i) {
        CZREvent* event = events_detail::ReadOwnedElement<CZREvent>(archive, "pEvent");
        if (event)
            m_lstEvents.push_back(event);
        else if (!archive->Failed())
            ++skipped;
    }
    // Unlike zones, the event counter keeps its stored value here and is only raised later by
    // RaiseIdSources.
    if (skipped)
        m_vLoadProblems.push_back(std::to_string(skipped) + " empty event record(s) skipped");
}

void CZREventsData::LoadArguments(QFArchive* archive)
{
    int32_t count = 0;
    QFSerializeValue(archive, &count, "nCount");
    for (int32_t i = 0; i < count && !archive->Failed(); ++i) {
        uint32_t key = 0;
        QFSerializeULong(archive, &key, "nKey");
        // A failed key read ends the loop before any trigger is read.
        if (archive->Failed())
            break;
        CZRArgument* argument = events_detail::ReadOwnedElement<CZRArgument>(archive, "pArg");
        // A null trigger is reported with its key, and the key stays free for a later record.
        if (!argument) {
            if (!archive->Failed())
                m_vLoadProblems.push_back("empty trigger record under key " + std::to_string(key) + " skipped");
            continue;
        }
        // Empty conditions inside a trigger are only reported; the trigger itself is still kept.
        if (argument->LoadSkippedConditions())
            m_vLoadProblems.push_back("trigger " + std::to_string(key) + ": " +
                                      std::to_string(argument->LoadSkippedConditions()) +
                                      " empty condition record(s) skipped");
        auto [it, inserted] = m_mapArguments.emplace(key, argument);
        // On a repeated key the later trigger takes the slot. The earlier one moves to
        // m_vDisplaced instead of being deleted, and the repeat is reported.
        if (!inserted) {
            // The later trigger takes the key, as it always did; the one it displaces is no longer lost.
            m_vDisplaced.push_back(it->second);
            it->second = argument;
            m_vLoadProblems.push_back("trigger key " + std::to_string(key) + " repeated; the earlier one dropped");
        }
    }
}

bool CZREventsData::Serialize(QFArchive* archive)
{
    QFBeginSection(archive, "BaseClass");
    QFSerializeBase::Serialize(archive);
    QFEndSection(archive, "BaseClass");
    const short version = QFSerializeVersion(archive, s_version);
    QFBeginSection(archive, "Members");

    // A load frees the current script and the old problem list first, so the result reflects only
    // this file.
    if (archive->IsLoading()) {
        DeleteContents();
        m_vLoadProblems.clear();
    }
    QFSerializeValue(archive, &m_strOriginalScenarioTitle, "m_strOriginalScenarioTitle");
    QFSerializeValue(archive, &m_nGameStartTime, "m_nGameStartTime");
    QFSerializeValue(archive, &m_strIntroText, "m_strIntroText");
    // Only the trigger and event counters are stored; loading rebuilds the zone counter from the
    // zones.
    events_detail::SerializeIdULong(archive, &CZRArgument::m_nArgIDsource, "CZRArgument::m_nArgIDsource");
    events_detail::SerializeIdULong(archive, &CZREvent::m_nEventIDsource, "CZREvent::m_nEventIDsource");
    // The layout is a count and elements for zones, then events, then triggers. Each trigger is
    // preceded by its key and written in key order, and loading reads the same order.
    if (archive->IsStoring()) {
        int32_t count = static_cast<int32_t>(m_vZones.size());
        QFSerializeValue(archive, &count, "nCount");
        for (CTacticalMapZone* zone : m_vZones)
            events_detail::WriteOwnedElement(archive, zone, "pZone");
        count = static_cast<int32_t>(m_lstEvents.size());
        QFSerializeValue(archive, &count, "nCount");
        for (CZREvent* event : m_lstEvents)
            events_detail::WriteOwnedElement(archive, event, "pEvent");
        count = static_cast<int32_t>(m_mapArguments.size());
        QFSerializeValue(archive, &count, "nCount");
        for (auto& [key, argument] : m_mapArguments) {
            uint32_t storedKey = key;
            QFSerializeULong(archive, &storedKey, "nKey");
            events_detail::WriteOwnedElement(archive, argument, "pArg");
        }
    } else {
        LoadZones(archive);
        LoadEvents(archive);
        LoadArguments(archive);
        // Stored counters below the stored ids would hand out ids in use.
        RaiseIdSources();
    }
    // m_nGameEndTime is present from version 2 on. Older files keep the default or get the start
    // time plus 400 below.
    if (QFHasMember(archive, version, 2))
        QFSerializeValue(archive, &m_nGameEndTime, "m_nGameEndTime");
    // The two retired counts are read into dropped and not kept.
    if (QFHasRetired(archive, version, 3, 3)) {
        int32_t dropped = 0;
        QFSerializeValue(archive, &dropped, "nCount");
        QFSerializeValue(archive, &dropped, "nCount");
    }

    QFEndSection(archive, "Members");
    // For version 1 or older the end time is start plus 400 in HHMM, so 0600 becomes 1000.
    if (archive->IsLoading() && version <= 1)
        m_nGameEndTime = static_cast<int32_t>(static_cast<uint32_t>(m_nGameStartTime) + 400u);
    // Nothing is unsaved after a load. A store leaves the flag alone: the file is saved only once its stream has
    // been closed and put in place, which the caller alone knows.
    if (archive->IsLoading())
        m_bModified = false;
    // A load returns false when any problem was listed, repeated keys included, though everything
    // else stays loaded.
    return archive->IsStoring() || m_vLoadProblems.empty();
}
