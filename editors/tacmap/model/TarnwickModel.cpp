// The application state: file commands against the world, with the messages the frame shows.
#include "editors/tacmap/model/TarnwickModel.h"

#include "core/world/ScenarioData.h"
#include "editors/common/model/GameFileNames.h"
#include "core/util/InterruptedSaves.h"
#include "editors/common/model/SaveFailure.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeWrite.h"

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace tacmap {

// Serves as the message-box title wherever no more specific title is given, as for path refusals,
// game-listing refusals and the import and removal confirmations.
const char* const kAppName = "Tarnwick";

namespace {
// The document's title as the frame shows it.
std::string TitleOf(const std::string& path)
{
    // The stem drops both the folder and the extension, so "/games/data/Harbor.zri" gives "Harbor"
    // before it is passed to ShownFileName.
    return platform::ShownFileName(fs::path(path).stem().string());
}
} // namespace

// m_palette is declared before m_pWorld, so the palette and the world both exist by the time the
// body makes the view over them.
CTarnwickModel::CTarnwickModel(IMapViewHost& host) : m_pWorld(std::make_unique<CEditorWorld>())
{
    m_pView = std::make_unique<CTacticalMapView>(*m_pWorld, m_palette, host);
}

// Same as the other constructor, except that the world is given the folder; the app passes its
// start folder when none was chosen.
CTarnwickModel::CTarnwickModel(const std::string& dataFolder, IMapViewHost& host)
    : m_pWorld(std::make_unique<CEditorWorld>(dataFolder))
{
    m_pView = std::make_unique<CTacticalMapView>(*m_pWorld, m_palette, host);
}

CTarnwickModel::~CTarnwickModel()
{
    // The view, made over *m_pWorld, is released first; the explicit resets fix that order however
    // the members are declared.
    m_pView.reset();
    m_pWorld.reset();
}

std::string CTarnwickModel::Caption() const
{
    return m_strFileTitle.empty() ? "Untitled" : m_strFileTitle;
}

std::string CTarnwickModel::NameInDataFolder(const std::string& path) const
{
    std::error_code ec;
    // weakly_canonical resolves the parts that exist and folds "." and ".." in the rest, so
    // "/games/data/maps/../Harbor.zri" and "/games/data/Harbor.zri" both become "Harbor.zri".
    const fs::path folder = fs::weakly_canonical(m_pWorld->GetDataFolder(), ec);
    const fs::path file = fs::weakly_canonical(path, ec);
    // Example: with folder "/games/data", the file "/games/data/maps/A.zri" gives "maps/A.zri";
    // "/games/A.zri" gives "../A.zri", whose first element ".." sends it to the refusal below; the
    // folder itself gives ".".
    const fs::path relative = file.lexically_relative(folder);
    // generic_string uses forward slashes on every platform, so the name returned looks like
    // "maps/A.zri".
    const std::string name = relative.generic_string();
    // Outside the folder only when the way there goes up: a name that begins with dots ("...dann Brand.zri") is in it.
    if (path.empty() || ec || relative.empty() || name == "." || *relative.begin() == "..") {
        // The core reads a scenario's lists from beside it in the data folder.
        platform::ShowMessageBox("Scenarios are kept in the data folder:\n" +
                                     platform::ShownFileName(m_pWorld->GetDataFolder()) +
                                     "\n\nChoose a file there, not\n" + platform::ShownFileName(path),
                                 kAppName, platform::MessageIcon::Warning);
        // The empty string is the refusal that Open, SaveAs and Save test for; the box has already
        // been shown by then.
        return std::string();
    }
    return name;
}

void CTarnwickModel::FinishInterruptedSaves(const std::string& folder) const
{
    // An empty folder argument means the world's data folder; each message is written to debug
    // output and then shown in its own warning box, one after another.
    for (const std::string& message : ::FinishInterruptedSaves(folder.empty() ? m_pWorld->GetDataFolder() : folder)) {
        platform::DebugOutput(message);
        platform::ShowMessageBox(message, kInterruptedSaveTitle, platform::MessageIcon::Warning);
    }
}

bool CTarnwickModel::Open(const std::string& path)
{
    // A path outside the data folder stops here, before any interrupted save is touched or the
    // view is asked to open it.
    const std::string name = NameInDataFolder(path);
    if (name.empty())
        return false;
    // A save of this scenario that a crash cut short is finished or undone before it is read.
    FinishInterruptedSaves(platform::FolderOf(path));
    // The view receives the name relative to the data folder, not the full path.
    if (!m_pView->OpenScenarioFile(name))
        return false; // the world showed the message; title, path and caption stay
    // The path and title change only after the view reports success.
    m_strPathName = path;
    m_strFileTitle = TitleOf(path);
    return true;
}

bool CTarnwickModel::Write(const std::string& path, const std::string& name, bool asXml)
{
    std::string error;
    // errno is cleared so that a value left over from earlier calls is not reported as the reason
    // for this save.
    errno = 0;
    // An empty name short-circuits, so SaveScenarioAs is never called with one; the result is kept
    // for LastSaveOK.
    m_bLastSaveOK = !name.empty() && m_pWorld->SaveScenarioAs(name, asXml, &error);
    if (!m_bLastSaveOK) {
        // The world's own error text takes precedence; only when it left none is a message built
        // from the path and errno.
        if (error.empty())
            error = WithSaveFailureReason(" Couldn't save " + platform::ShownFileName(path), path, errno);
        platform::ShowMessageBox(error, "Save As Failed", platform::MessageIcon::Warning);
        platform::DebugOutput(error);
        return false;
    }
    m_strPathName = path;
    m_strFileTitle = TitleOf(path);
    // The modified flag is cleared only after a successful write.
    m_pView->SetModified(false);
    return true;
}

bool CTarnwickModel::ListedByTheGame(const std::string& path) const
{
    // Only the file-name part is judged, against the rules for kScenarioFile; an empty reply means
    // the name is accepted.
    const std::string why = GameFileNameRefusal(fs::path(path).filename().string(), kScenarioFile);
    if (why.empty())
        return true;
    platform::ShowMessageBox(why, kAppName, platform::MessageIcon::Warning);
    return false;
}

bool CTarnwickModel::SaveAs(const std::string& path, bool asXml)
{
    // Any preview ends first, even when the checks below refuse the save.
    m_pView->EndPreview();
    // A scenario the game's lobby cannot list is refused before anything is written.
    if (!asXml && !ListedByTheGame(path)) {
        m_bLastSaveOK = false;
        return false;
    }
    // XML saves skip both game checks but must still lie within the data folder.
    const std::string name = NameInDataFolder(path);
    if (name.empty()) {
        m_bLastSaveOK = false;
        return false;
    }
    // The game lists the scenarios of the data folder itself, not of the folders in it.
    if (const std::string why = GameFolderRefusal(path, m_pWorld->GetDataFolder(), kScenarioFile);
        !asXml && !why.empty()) {
        platform::ShowMessageBox(why, kAppName, platform::MessageIcon::Warning);
        m_bLastSaveOK = false;
        return false;
    }
    return Write(path, name, asXml);
}

CTarnwickModel::SaveResult CTarnwickModel::Save()
{
    m_pView->EndPreview();
    // An empty title means the model has neither opened nor saved a file, so the caller has to run
    // Save As to get a name.
    if (m_strFileTitle.empty())
        return SaveResult::NeedsName;
    // The stored path is checked again against the world's current data folder; a refusal shows
    // its own box.
    const std::string name = NameInDataFolder(m_strPathName);
    if (name.empty()) {
        m_bLastSaveOK = false;
        return SaveResult::Failed;
    }
    // Save always writes with asXml false and runs neither the game-listing check nor the folder
    // check that SaveAs applies.
    return Write(m_strPathName, name, false) ? SaveResult::Saved : SaveResult::Failed;
}

bool CTarnwickModel::ImportEvents(const std::string& path)
{
    CScenarioData* scenario = m_pWorld->GetScenario();
    // A missing scenario and a failed import give the same message.
    if (!scenario || !scenario->ImportEvents(path)) {
        platform::ShowMessageBox("Could not import " + platform::ShownFileName(path), "Import Failed",
                                 platform::MessageIcon::Warning);
        return false;
    }
    // Only a successful import marks the document modified.
    m_pView->SetModified(true);
    platform::ShowMessageBox("Import OK", kAppName);
    return true;
}

bool CTarnwickModel::ExportEventsAsText(const std::string& path)
{
    std::string error;
    errno = 0;
    // Writes through the world's scenario XML export; on failure the world's text is passed, with
    // the path and errno, to WithSaveFailureReason.
    if (m_pWorld->ExportScenarioXml(path, &error))
        return true;
    error = WithSaveFailureReason(error, path, errno);
    platform::ShowMessageBox(error, "Export Failed", platform::MessageIcon::Warning);
    platform::DebugOutput(error);
    return false;
}

bool CTarnwickModel::ExportEvents(const std::string& path)
{
    std::string error;
    errno = 0;
    // Same flow as ExportEventsAsText, through the world's ExportEvents.
    if (m_pWorld->ExportEvents(path, &error))
        return true;
    error = WithSaveFailureReason(error, path, errno);
    platform::ShowMessageBox(error, "Export Failed", platform::MessageIcon::Warning);
    platform::DebugOutput(error);
    return false;
}

void CTarnwickModel::RemoveAllEvents()
{
    CScenarioData* scenario = m_pWorld->GetScenario();
    // Without a scenario nothing happens, and unlike ImportEvents no box is shown.
    if (!scenario)
        return;
    scenario->ResetEventsData();
    m_pView->SetModified(true);
    platform::ShowMessageBox("Events were successfully removed.", kAppName);
}

bool CTarnwickModel::HasScenario(bool report) const
{
    if (m_pWorld->GetScenario())
        return true;
    // With report false the check shows nothing and only returns the answer.
    if (report)
        platform::ShowMessageBox("Scenario detail data is not available", "Data Error", platform::MessageIcon::Warning);
    return false;
}

} // namespace tacmap
