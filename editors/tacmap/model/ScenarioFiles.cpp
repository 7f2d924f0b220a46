// The scenario's files: reading and checking a ".zri", writing it safely with its two lists, and the exports.
#include "core/events/ZREventsData.h"
#include "core/persist/QFArchive.h"
#include "core/persist/QFFileStream.h"
#include "core/world/Map2DLinked.h"
#include "core/world/ScenarioData.h"
#include "core/world/SpriteManager.h"
#include "core/world/WorldContext.h"
#include "editors/common/model/SaveFailure.h"
#include "editors/tacmap/model/EditorWorld.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeFileGroup.h"
#include "platform/system/SafeWrite.h"

#include <cerrno>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace tacmap {

ScenarioObjects::ScenarioObjects() = default;
ScenarioObjects::~ScenarioObjects()
{
    // The grid goes before the map it refers to.
    grid.reset();
    if (GetCurrentMap() == map.get())
        SetCurrentMap(nullptr);
}
ScenarioObjects::ScenarioObjects(ScenarioObjects&&) noexcept = default;
ScenarioObjects& ScenarioObjects::operator=(ScenarioObjects&&) noexcept = default;

bool ReadScenarioObjects(const std::string& path, ScenarioObjects* out, std::string* reason)
{
    QFFileStream stream;
    // A pipe would hold the read until another program wrote to it.
    if (platform::IsSpecialFile(path) || !stream.Open(path, QFFileStream::kBinary, QFFileStream::kRead)) {
        *reason = "cannot open the file";
        return false;
    }
    QFArchive archive;
    archive.BeginDocument(QFArchive::kLoading, &stream, QFArchive::kBinary);
    CMap2DLinked* map = nullptr;
    CSpriteManager* sprites = nullptr;
    CPathData* grid = nullptr;
    CScenarioData* scenario = nullptr;
    QFSerializePointer(&archive, &map, "Map");
    out->map.reset(map);
    SetCurrentMap(map);
    if (!archive.Failed())
        QFSerializePointer(&archive, &sprites, "Sprites");
    out->sprites.reset(sprites);
    if (!archive.Failed())
        QFSerializePointer(&archive, &grid, "PathData");
    out->grid.reset(grid);
    if (!archive.Failed())
        QFSerializePointer(&archive, &scenario, "CScenarioData");
    out->scenario.reset(scenario);
    const bool failed = archive.Failed();
    *reason = archive.FailReason();
    archive.EndDocument();
    stream.Close();
    if (failed)
        return false;
    const int columns = map ? map->GetColumns() : 0;
    const int rows = map ? map->GetRows() : 0;
    if (columns <= 0 || rows <= 0)
        *reason = "no tile map";
    else if (!sprites)
        *reason = "no sprites";
    else if (!grid || grid->GetTileCount() != columns * rows)
        *reason = "the path grid does not cover the tile map";
    else if (scenario && scenario->m_pEvents && !scenario->m_pEvents->GetLoadProblems().empty())
        *reason = "damaged events";
    else
        reason->clear();
    if (!reason->empty())
        return false;
    if (!out->scenario) {
        out->scenario = std::make_unique<CScenarioData>();
        out->scenario->CreateEventsData();
    }
    out->grid->SetTileMap(map);
    out->sprites->LinkFeaturePairs();
    return true;
}

namespace {

std::string Stem(const std::string& name)
{
    return name.size() >= 4 ? name.substr(0, name.size() - 4) : name;
}

// " Couldn't save <file>" with the reason under it: what the file looks like now, else `error` (the failed call's
// errno), else `otherwise`.
std::string CouldNotSave(const std::string& file, int error, const std::string& otherwise = std::string())
{
    const std::string text = " Couldn't save " + platform::ShownFileName(file);
    const std::string reason = SaveFailureReason(file, error);
    if (!reason.empty())
        return text + "\n" + reason;
    return otherwise.empty() ? text : text + "\n" + otherwise;
}

// Puts the copy of the list `from` as `to` into the group. A list already there stays when it is the scenario's own or
// nothing replaces the scenario it would belong to (it was made for that name); a scenario replaced takes its lists
// with it, and one with no list of that kind to copy loses its own. A list that is replaced or removed must be
// writable, as the scenario file must. False, with the message, when a list `required` is missing, a list in the way
// cannot be written or the copy cannot be made.
bool StageList(const std::string& from, const std::string& to, bool replacing, bool required,
               platform::CSafeFileGroup& group, std::string* error)
{
    const std::string there = platform::ExistingWriteTarget(to);
    std::error_code ec;
    if (!there.empty() && (!replacing || fs::equivalent(platform::ResolvePathCase(from), there, ec)))
        return true;
    if (!there.empty() && !CanWrite(there)) {
        *error = CouldNotSave(there, EACCES);
        return false;
    }
    if (!platform::FileExists(from)) {
        if (!there.empty())
            group.Remove(there);
        if (required)
            *error = CouldNotSave(to, 0, "There is no " + platform::ShownFileName(from) + " to copy.");
        return !required;
    }
    std::string temporary, why;
    errno = 0;
    if (!platform::PrepareFileCopy(from, to, &temporary, &why)) {
        const int failed = errno;
        *error = CouldNotSave(to, failed, platform::ReasonOf(why));
        return false;
    }
    group.Replace(temporary, to);
    return true;
}

// Writes one document into a finished temporary beside `path`, not in place yet; empty when an object or the file
// failed.
std::string StageDocument(const std::string& path, int format, const std::function<void(QFArchive&)>& body)
{
    if (!CanWrite(path))
        return std::string();
    QFFileStream stream;
    if (!stream.OpenSafeWrite(path, format == QFArchive::kBinary ? QFFileStream::kBinary : QFFileStream::kText))
        return std::string();
    QFArchive archive;
    archive.BeginDocument(QFArchive::kStoring, &stream, format);
    body(archive);
    const bool failed = archive.Failed();
    archive.EndDocument();
    if (failed) {
        stream.Abandon();
        return std::string();
    }
    return stream.CloseStaged();
}

// Writes one document through a temporary: replaced only when every object was written and the file closed.
bool StoreDocument(const std::string& path, int format, const std::function<void(QFArchive&)>& body)
{
    const std::string temporary = StageDocument(path, format, body);
    if (temporary.empty())
        return false;
    platform::CSafeFileGroup group;
    group.Replace(temporary, path);
    return group.Commit();
}

} // namespace

std::string CEditorWorld::AgencyListFor(const std::string& name) const
{
    const std::string own = Stem(name) + ".csv";
    return !name.empty() && platform::FileExists(FullPath(own)) ? own : "Agency.csv";
}

std::string CEditorWorld::ScoreListFor(const std::string& name) const
{
    const std::string own = Stem(name) + " Scores.csv";
    return !name.empty() && platform::FileExists(FullPath(own)) ? own : "_Scores.csv";
}

bool CEditorWorld::SaveScenarioAs(const std::string& name, bool asXml, std::string* error)
{
    const std::string path = FullPath(name);
    errno = 0;
    *error = CouldNotSave(path, 0);
    if (!m_pMap || !m_pSprites || !m_pPathData || !m_pScenario || name.empty() || !CanWrite(path))
        return false;
    // The open scenario's own lists go with it: the common ones would key its agencies differently. They take the
    // name of the file written, and replace the lists of a scenario replaced, all three in place together or none.
    const bool replacing = !platform::ExistingWriteTarget(path).empty();
    const std::string stem = Stem(platform::ResolveWritePath(path));
    platform::CSafeFileGroup group;
    if (!StageList(FullPath(AgencyListFor(m_strScenarioFile)), stem + ".csv", replacing, true, group, error) ||
        !StageList(FullPath(ScoreListFor(m_strScenarioFile)), stem + " Scores.csv", replacing, false, group, error))
        return false;
    CMap2DLinked* map = m_pMap.get();
    CSpriteManager* sprites = m_pSprites.get();
    CPathData* grid = m_pPathData.get();
    CScenarioData* scenario = m_pScenario.get();
    errno = 0;
    const std::string temporary = StageDocument(path, asXml ? QFArchive::kXML : QFArchive::kBinary, [&](QFArchive& a) {
        QFSerializePointer(&a, &map, "Map");
        QFSerializePointer(&a, &sprites, "Sprites");
        QFSerializePointer(&a, &grid, "PathData");
        QFSerializePointer(&a, &scenario, "ScenarioData");
    });
    if (temporary.empty()) {
        *error = CouldNotSave(path, errno);
        return false;
    }
    group.Replace(temporary, path);
    std::string why;
    if (!group.Commit(&why)) {
        const int failed = errno;
        platform::DebugOutput(why);
        // An earlier save that keeps a file is told whole; else the system's reason.
        *error = CouldNotSave(group.FailedTarget().empty() ? path : group.FailedTarget(), failed,
                              group.BlockedBy().empty() ? platform::ReasonOf(why) : group.BlockedBy());
        return false;
    }
    error->clear();
    m_strScenarioFile = name;
    WorldContext().m_strScenarioName = name;
    return true;
}

bool CEditorWorld::ExportScenarioXml(const std::string& path, std::string* error) const
{
    *error = " Couldn't save " + platform::ShownFileName(path);
    CScenarioData* scenario = m_pScenario.get();
    if (!scenario || !StoreDocument(path, QFArchive::kXML,
                                    [&](QFArchive& a) { QFSerializePointer(&a, &scenario, "CScenarioData"); }))
        return false;
    error->clear();
    return true;
}

bool CEditorWorld::ExportEvents(const std::string& path, std::string* error) const
{
    *error = " Couldn't save " + platform::ShownFileName(path);
    CZREventsData* events = m_pScenario ? m_pScenario->m_pEvents : nullptr;
    if (!events || !StoreDocument(path, QFArchive::kBinary,
                                  [&](QFArchive& a) { QFSerializePointer(&a, &events, "CZREventsData"); }))
        return false;
    error->clear();
    return true;
}

} // namespace tacmap
