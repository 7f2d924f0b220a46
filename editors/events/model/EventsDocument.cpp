// Ostrel's document: events data, path, reference lists, unit tables, and reading and writing ".zre" files.
#include "editors/events/model/EventsDocument.h"

#include "core/events/ConditionHooks.h"
#include "core/persist/QFFileStream.h"
#include "core/world/SpriteManager.h"
#include "core/world/WorldContext.h"
#include "editors/common/model/SaveFailure.h"
#include "editors/events/model/EventsModel.h"
#include "platform/system/Paths.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The files of the unit sections in section order; entry i is read into m_astrUnitNames[i] by
// LoadUnitTables, relative to the start folder.
const std::array<const char*, kUnitSections> kUnitTableFiles = {"Unit_Data_Command.csv", "Unit_data_ops.csv",
                                                                "unit_data_planning.csv", "Unit_Data_Logistics.csv",
                                                                "Unit_Data_Finance.csv"};
const char* const kUnitTaskList = "ZR_Unit-Task_List.csv";
const char* const kFeatureList = "Terrain_Features_List.csv";
const char* const kStationList = "Area_Map_Stations_List.csv";
const char* const kVehicleTaskList = "ZR_Vehicle-Task_List.csv";
// The agency list used by new documents and by opened files that have no list of their own name.
const char* const kDefaultAgencyList = "Agency.csv";

namespace {

const char* const kSaveFailed = "Save failed. Please try \"File | Save As...\" before continuing.";
const char* const kSaveFailedCaption = "File save failed";
const char* const kOpenFailed = "Failed to open file:";
const char* const kAppCaption = "ZR Events Editor";

// Takes the text after the last '/' or '\', so either separator works; a path ending in a
// separator gives an empty name.
std::string BaseName(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

// The dot is searched for in the base name only, so dots in folder names are ignored.
// "C:\data\Spring.zre" gives "Spring.csv", "a.b.zre" gives "a.b.csv", and a name with no dot just
// gains ".csv".
std::string AgencyListNameFor(const std::string& path)
{
    std::string name = BaseName(path);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name + ".csv";
}

// Each unit table is first sized to its kUnitTableSizes entry and filled with empty names, so
// GetUnitName can index it before LoadUnitTables runs. New then supplies empty events data and the
// standard reference lists.
COstrelDocument::COstrelDocument(std::string startFolder) : m_strStartFolder(std::move(startFolder))
{
    RegisterCoreClasses();
    for (int i = 0; i < kUnitSections; ++i)
        m_astrUnitNames[i].assign(kUnitTableSizes[i], std::string());
    New();
}

// The hooks are reset only when this document installed them, since their lambdas capture this.
COstrelDocument::~COstrelDocument()
{
    if (m_bHooksInstalled)
        ResetConditionHooks();
}

std::string COstrelDocument::GetFileTitle() const
{
    return platform::ShownFileName(BaseName(m_strPath));
}

// Points the world's data folder at the start folder and builds a fresh sprite manager. The lists
// are loaded only when the agency list and all four other lists exist; otherwise the new manager
// stays empty. Either way it replaces the previous one.
void COstrelDocument::LoadReferenceLists(const std::string& agencyList)
{
    WorldContext().m_strDataFolder = m_strStartFolder;
    auto exists = [&](const std::string& name) {
        return platform::FileExists(platform::JoinPath(m_strStartFolder, name));
    };
    // A ".zre" file without an agency list of its own name uses the standard one, so the dialogs still offer the
    // agencies and templates.
    const std::string agencies = exists(agencyList) ? agencyList : std::string(kDefaultAgencyList);
    auto sprites = std::make_unique<CSpriteManager>();
    // With a list missing the dialogs see no templates; the start-up box has named what is missing.
    bool complete = exists(agencies);
    for (const char* list : {kUnitTaskList, kFeatureList, kStationList, kVehicleTaskList})
        complete = complete && exists(list);
    if (complete)
        sprites->LoadLists(kUnitTaskList, kFeatureList, kStationList, kVehicleTaskList, agencies);
    m_pSprites = std::move(sprites);
}

void COstrelDocument::New()
{
    m_pEventsData = std::make_unique<CZREventsData>();
    LoadReferenceLists(kDefaultAgencyList);
    m_strPath.clear();
}

// Returns the full paths of the tables that could not be read; such a table keeps the names it had
// before.
std::vector<std::string> COstrelDocument::LoadUnitTables()
{
    std::vector<std::string> missing;
    for (int i = 0; i < kUnitSections; ++i) {
        const std::string path = platform::JoinPath(m_strStartFolder, kUnitTableFiles[i]);
        if (!ReadUnitTable(path, &m_astrUnitNames[i]))
            missing.push_back(path);
    }
    return missing;
}

// Skips three header lines, then takes each later line's text before its first comma as the name
// of row k. Rows past the table size are ignored, and an empty name keeps the old entry but still
// moves k on. Fewer rows than the table holds is not an error.
bool COstrelDocument::ReadUnitTable(const std::string& path, std::vector<std::string>* table)
{
    // A plain file only: a pipe in its place would hold the start until another program wrote to it.
    if (!platform::FileExists(path))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    for (int header = 0; header < 3 && std::getline(in, line); ++header) {
    }
    size_t k = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string name = line.substr(0, line.find(','));
        if (k < table->size() && !name.empty())
            (*table)[k] = name;
        ++k;
    }
    return true;
}

std::string COstrelDocument::GetUnitName(int32_t section, int32_t index) const
{
    if (section < 0 || section >= kUnitSections)
        return std::string();
    const std::vector<std::string>& table = m_astrUnitNames[section];
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[index] : std::string();
}

const std::vector<std::string>& COstrelDocument::GetUnitTable(int32_t section) const
{
    static const std::vector<std::string> none;
    return section >= 0 && section < kUnitSections ? m_astrUnitNames[section] : none;
}

std::string COstrelDocument::GetEventName(int32_t eventId) const
{
    return EventNameById(*m_pEventsData, eventId);
}

// The lambdas capture this, and the zones lambda reads m_pEventsData each time it is called. It
// therefore follows data replaced by a later Load, and the destructor resets the hooks.
void COstrelDocument::InstallConditionHooks() const
{
    ConditionHooks hooks;
    hooks.unitName = [this](int32_t section, int32_t unit) { return GetUnitName(section, unit); };
    hooks.eventName = [this](int32_t id) { return GetEventName(id); };
    hooks.scenarioZones = [this]() -> const ZoneVector& { return m_pEventsData->m_vZones; };
    SetConditionHooks(std::move(hooks));
    m_bHooksInstalled = true;
}

// Checks run in order: folder, special file, opening, then reading the archive. Any failure
// restores the id counters and fills error, which must be non-null then; warning may be null.
bool COstrelDocument::Load(const std::string& path, bool import, COstrelError* error, std::string* warning)
{
    if (warning)
        warning->clear();
    const CIdCounters before = CIdCounters::Current();
    auto fail = [&](const std::string& why) {
        // The id counters are read early in the file; a failed load puts them back.
        before.Restore();
        error->text =
            std::string(kOpenFailed) + "\n" + platform::ShownFileName(path) + (why.empty() ? "" : "\n\n" + why);
        error->caption = kAppCaption;
        return false;
    };
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return fail("It is a folder.");
    // A pipe would hold the read until another program wrote to it.
    if (platform::IsSpecialFile(path))
        return fail("It is not a file.");
    QFFileStream stream;
    if (!stream.Open(path, QFFileStream::kBinary, QFFileStream::kRead))
        return fail("The file cannot be opened.");
    QFArchive archive;
    archive.BeginDocument(QFArchive::kLoading, &stream, QFArchive::kBinary);
    CZREventsData* raw = nullptr;
    QFSerializePointer(&archive, &raw, "CZREventsData");
    const bool failed = archive.Failed();
    const std::string reason = archive.FailReason();
    archive.EndDocument();
    stream.Close();
    // The loaded pointer owns the object read only when the archive did not fail; a successful
    // read that yields null is reported as holding no events.
    std::unique_ptr<CZREventsData> loaded(failed ? nullptr : raw);
    if (failed)
        return fail(reason.empty() ? "The file is damaged." : "The file is damaged: " + reason + ".");
    if (!loaded)
        return fail("The file holds no events.");

    // For an open rather than an import, any reported problems leave the new data marked modified,
    // so it differs from the file.
    const std::vector<std::string> problems = loaded->GetLoadProblems();
    if (warning && !problems.empty()) {
        *warning = "Parts of " + platform::ShownFileName(path) + " were damaged and have been left out:";
        for (const std::string& problem : problems)
            *warning += "\n" + problem;
    }
    SetInitialConditionStates(*loaded);
    // An import merges into the current data and keeps the document's path and reference lists.
    if (import) {
        // The open document keeps its own reference lists.
        MergeEventsData(*m_pEventsData, *loaded);
    } else {
        // For example, "Spring.zre" looks for "Spring.csv" in the start folder and falls back to
        // Agency.csv.
        LoadReferenceLists(AgencyListNameFor(path));
        loaded->m_bModified = !problems.empty();
        m_pEventsData = std::move(loaded);
        m_strPath = path;
    }
    return true;
}

bool COstrelDocument::Save(const std::string& path, bool takePath, COstrelError* error)
{
    // errno is cleared so WithSaveFailureReason reports only an error set during this save's own
    // steps.
    errno = 0;
    auto fail = [&] {
        error->text =
            WithSaveFailureReason(std::string(kSaveFailed) + "\n\n" + platform::ShownFileName(path), path, errno);
        error->caption = kSaveFailedCaption;
        return false;
    };
    if (!CanWrite(path))
        return fail();
    QFFileStream stream;
    if (!stream.OpenSafeWrite(path, QFFileStream::kBinary))
        return fail();
    QFArchive archive;
    archive.BeginDocument(QFArchive::kStoring, &stream, QFArchive::kBinary);
    CZREventsData* data = m_pEventsData.get();
    QFSerializePointer(&archive, &data, "CZREventsData");
    const bool failed = archive.Failed();
    archive.EndDocument();
    // When serializing fails the stream is abandoned rather than closed.
    if (failed) {
        stream.Abandon();
        return fail();
    }
    if (!stream.Close())
        return fail();
    // The modified flag is cleared only after Close succeeds. With takePath false, the document
    // keeps its current path.
    m_pEventsData->m_bModified = false;
    if (takePath)
        m_strPath = path;
    return true;
}
