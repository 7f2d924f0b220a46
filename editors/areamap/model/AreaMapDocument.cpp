// The editor's area-map document: start-up reading, names, zoom, and reading and writing ".zra" files.
#include "editors/areamap/model/AreaMapDocument.h"

#include "editors/areamap/model/AreaMapNames.h"

#include "core/display/CDisplay.h"
#include "core/persist/QFArchive.h"
#include "core/persist/QFFileStream.h"
#include "core/util/FileNames.h"
#include "core/world/GameInfo.h"
#include "core/world/Map2DLinked.h"
#include "core/world/SpriteManager.h"
#include "core/world/StationData.h"
#include "core/world/WorldContext.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeWrite.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace vellisk {
namespace {

// The fallback view when no display is given, the size the tile map is made at, and the bound
// OversizeNote checks against.
const RECT kViewRect{0, 0, 800, 448};

RECT ViewRect(CDisplay* display)
{
    return display ? display->GetBackBufferRect() : kViewRect;
}

// The bytes an archive stores, kept in memory.
class CByteStream : public QFFileStream {
public:
    // The path is only recorded. Nothing is opened, and IsOpen always reports true.
    explicit CByteStream(const std::string& path) { SetPath(path); }
    bool Write(const void* data, int length) override
    {
        if (length < 0)
            return false;
        // Every write is kept in memory, so a store that fails part way leaves no file touched.
        m_bytes.append(static_cast<const char*>(data), static_cast<size_t>(length));
        return true;
    }
    void Flush() override {}
    bool IsOpen() override { return true; }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The ".zra" bytes of the document: station service ids first numbered 1, 2, ... in draw-list order, as a load
// numbers them, so a file written, read and written again keeps its bytes (and the demo's keep theirs). The
// modified flag is left as it was.
bool StoreAreaMap(CAreaMapData& document, const std::string& path, std::string* bytes, std::string* error)
{
    // Only station sprites are numbered. For example, a draw list of station, vehicle, station
    // gives the two stations 1 and 2.
    if (document.m_pSpriteManager) {
        int id = 1;
        for (CSprite* s = document.m_pSpriteManager->GetHead(); s; s = s->m_pNext)
            if (s->Kind() == kStationSprite)
                s->m_Placement.ServiceId = id++;
    }
    CByteStream stream(path);
    QFArchive archive;
    archive.BeginDocument(QFArchive::kStoring, &stream, QFArchive::kBinary);
    ::CAreaMapData* object = &document;
    QFSerializePointer(&archive, &object, "CAreaMapData");
    // The failure and its reason are read before EndDocument closes the archive.
    const bool failed = archive.Failed();
    const std::string reason = archive.FailReason();
    archive.EndDocument();
    if (failed) {
        if (error)
            *error = platform::ShownFileName(path) + ": " + reason;
        return false;
    }
    *bytes = stream.Bytes();
    return true;
}

} // namespace

CAreaMapData::CAreaMapData() = default;

CAreaMapData::~CAreaMapData()
{
    delete m_pMap;
}

QFSerializeBase* CAreaMapData::CreateObject()
{
    // Returns null instead of throwing when memory runs out.
    return new (std::nothrow) CAreaMapData();
}

void CAreaMapData::SetDataFolder(const std::string& folder)
{
    CopyName(m_szBaseFolder, kPathSize, folder.c_str());
}

bool CAreaMapData::LoadGameInfo(bool createSprites, CDisplay* display, CUserMessage* failure)
{
    const std::string folder = DataFolder();
    const std::string path = platform::JoinPath(folder, "GameInfo.txt");
    // Each failure is written to the debug output, becomes the caller's message when one is asked
    // for, and makes the method return false.
    auto fail = [&](const std::string& text, const char* caption) {
        platform::DebugOutput(text);
        if (failure)
            *failure = {text, caption, platform::MessageIcon::Warning};
        return false;
    };
    CGameInfo info;
    std::string why;
    // When the reader's reason is just the path, only the path is shown; otherwise the reason is
    // appended after the path.
    if (!ReadGameInfo(path, info, &why))
        return fail(platform::ShownFileName(why == path ? path : path + ": " + why),
                    "Failed to open the game info file.");
    if (!CheckGameInfoLines(info,
                            {CGameInfo::kTileArtSmall, CGameInfo::kTileArtLarge, CGameInfo::kTileTypeList,
                             CGameInfo::kUnitTaskList, CGameInfo::kTerrainFeatureList, CGameInfo::kStationList},
                            &why))
        return fail(platform::ShownFileName(path) + ": " + why, "Failed to open the game info file.");
    const auto& names = info.aNames;

    UseWorldContext(folder, display);
    // The new map stays in a unique_ptr until every step has passed. A bitmap that fails to load
    // therefore destroys it and leaves m_pMap as it was.
    auto map = std::make_unique<CMap2DLinked>();
    map->SetModeRecord(&m_Settings);
    map->Initialize(kViewRect.right, kViewRect.bottom, names[0], names[1], names[2], display, folder);
    if (m_szMapBitmap[0]) {
        if (!map->LoadAreaMapBitmap(folder, m_szMapBitmap, false))
            return fail("Couldn't load the map bitmap " +
                            platform::JoinPath(platform::JoinPath(folder, "Maps"), m_szMapBitmap),
                        "Failed to open file");
        map->CreateGrid(100, 75);
    }
    delete m_pMap;
    m_pMap = map.release();
    // Without createSprites, the sprite manager already held, such as one read from a ".zra", is
    // kept and only given the display.
    if (createSprites) {
        delete m_pSpriteManager;
        m_pSpriteManager = new CSpriteManager();
        m_pSpriteManager->LoadLists(names[3], names[4], names[6], "ZR_Vehicle-Task_List.csv", "Agency.csv");
    }
    if (m_pSpriteManager)
        m_pSpriteManager->SetDisplay(display);
    // Every successful load returns to zoom index 0 and counts as unmodified.
    SetZoom(0, display);
    m_bModified = false;
    return true;
}

void CAreaMapData::SetZoom(int index, CDisplay* display)
{
    m_Settings.m_nZoom = index;
    RECT view = ViewRect(display);
    if (m_pMap)
        m_pMap->SetZoom(&view);
    // Screen rectangles depend on the zoom, so they are recomputed after each change.
    if (m_pSpriteManager) {
        m_pSpriteManager->SetZoom(index);
        UpdateSpriteRects(display);
    }
}

void CAreaMapData::UpdateSpriteRects(CDisplay* display)
{
    if (m_pSpriteManager)
        m_pSpriteManager->UpdateScreenRects(ViewRect(display));
}

void CAreaMapData::StartNewMap()
{
    // The defaults are taken from a freshly constructed base object. All other members, including
    // the map and the sprites, are left as they are.
    const ::CAreaMapData fresh;
    std::copy(std::begin(fresh.m_naNextStationID), std::end(fresh.m_naNextStationID), std::begin(m_naNextStationID));
    m_nMapScale = fresh.m_nMapScale;
}

int CAreaMapData::NextStationID(int kind)
{
    if (kind < 0 || kind >= kStationIdCounters)
        return -1;
    // The counter is incremented first, so it always holds the last id handed out for that kind.
    return static_cast<int>(++m_naNextStationID[kind]);
}

bool CAreaMapData::SetBitmapName(const std::string& name)
{
    std::string bitmap;
    // When the name does not fit, m_szMapBitmap keeps its old value.
    if (!MakeBitmapName(name, &bitmap))
        return false;
    CopyName(m_szMapBitmap, kPathSize, bitmap.c_str());
    return true;
}

bool CAreaMapData::HasMap() const
{
    return m_pMap && m_pMap->GetMapBitmap();
}

bool OversizeNote(const CAreaMapData& document, const std::string& picture, CUserMessage* note)
{
    const CMap2DLinked* map = document.m_pMap;
    if (!map || !map->GetMapBitmap())
        return false;
    const int width = map->GetMapBitmapWidth(), height = map->GetMapBitmapHeight();
    // The note appears when either side is too large. For example, 1024 x 448 gives a note naming
    // "1024 x 448".
    if (width <= kViewRect.right && height <= kViewRect.bottom)
        return false;
    char size[64];
    std::snprintf(size, sizeof(size), "%d x %d", width, height);
    *note = {"The map picture " + picture + " is " + size +
                 " pixels. The area map shows only its top-left 800 x 448 pixels; the rest is not seen in the "
                 "editor or in the game.",
             "Map Bitmap Too Large", platform::MessageIcon::Warning};
    return true;
}

void RegisterVelliskClasses()
{
    // The core classes are registered first. LoadAreaMap needs "CAreaMapData" to create this
    // class, because otherwise its dynamic_cast fails.
    RegisterCoreClasses();
    QFClassFactory::Instance().Register("CAreaMapData", &CAreaMapData::CreateObject);
}

void UseWorldContext(const std::string& dataFolder, CDisplay* display)
{
    CWorldContext& context = WorldContext();
    context.m_strDataFolder = dataFolder;
    // The base folder is set to the data folder too, so both name the editor's folder.
    context.m_strBaseFolder = dataFolder;
    context.m_strScenarioName.clear(); // the common agency list
    context.m_pDisplay = display;
}

bool SaveAreaMap(CAreaMapData& document, const std::string& path, std::string* error)
{
    std::string bytes;
    // The whole file is built in memory before anything is written, so a store failure leaves the
    // file on disk untouched.
    if (!StoreAreaMap(document, path, &bytes, error))
        return false;
    if (!platform::WriteFileSafely(path, bytes, error))
        return false;
    // The modified flag is cleared only after the write has succeeded.
    document.m_bModified = false;
    return true;
}

bool StageAreaMap(CAreaMapData& document, const std::string& path, std::string* temporary, std::string* error)
{
    // The temporary name is cleared first, so an empty name always means failure.
    temporary->clear();
    std::string bytes;
    if (!StoreAreaMap(document, path, &bytes, error))
        return false;
    platform::CSafeFile file(path);
    // The temporary's name is taken only when both open and write succeed. The file's own error is
    // reported only in that failing case.
    if (file.Open() && file.Write(bytes.data(), bytes.size()))
        *temporary = file.Release();
    if (temporary->empty() && error)
        *error = file.Error();
    return !temporary->empty();
}

std::unique_ptr<CAreaMapData> LoadAreaMap(const std::string& path, const std::string& dataFolder, CDisplay* display,
                                          std::string* error)
{
    // The file named, then what is wrong with it in a designer's words.
    auto fail = [&](const std::string& why) -> std::unique_ptr<CAreaMapData> {
        if (error)
            *error = platform::ShownFileName(path) + "\n\n" + why;
        return nullptr;
    };
    QFFileStream stream;
    // A pipe would hold the read until another program wrote to it.
    if (platform::IsSpecialFile(path) || !stream.Open(path, QFFileStream::kBinary, QFFileStream::kRead))
        return fail("The file cannot be read.");
    // The world context is set before reading, because the core's loaders read it while objects
    // are created.
    UseWorldContext(dataFolder, display);
    QFArchive archive;
    archive.BeginDocument(QFArchive::kLoading, &stream, QFArchive::kBinary);
    ::CAreaMapData* read = nullptr;
    QFSerializePointer(&archive, &read, "CAreaMapData");
    // Ownership is taken at once, so the object read is freed on every failing path below.
    std::unique_ptr<::CAreaMapData> owned(read);
    const bool failed = archive.Failed();
    const std::string reason = archive.FailReason();
    archive.EndDocument();
    stream.Close();
    auto* document = dynamic_cast<CAreaMapData*>(owned.get());
    // A file without a sprite manager is refused as not an area map.
    if (failed || !document || !document->m_pSpriteManager) {
        // The archive's own words ("unknown pointer record -102") are for the developer.
        platform::DebugOutput(path + ": " + (failed ? reason : "no area map or stations"));
        return fail("It is not an area map, or it is damaged.");
    }
    // Ownership moves from the base-class pointer to the editor's type only after the cast has
    // passed.
    owned.release();
    std::unique_ptr<CAreaMapData> result(document);
    // The name is joined to the Maps folder: a folder, drive or ".." in it is refused, as the game refuses it.
    const std::string bitmap = result->m_szMapBitmap;
    if (!bitmap.empty() && !IsBareFileName(bitmap))
        return fail("Its map bitmap name \"" + bitmap + "\" is not a plain file name.");
    // The editor's data folder replaces whatever folder the file stored.
    result->SetDataFolder(dataFolder);
    CUserMessage failure;
    // The sprite manager read from the file is kept, because createSprites is false.
    if (!result->LoadGameInfo(false, display, &failure))
        return fail(failure.text);
    return result;
}

} // namespace vellisk
