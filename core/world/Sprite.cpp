// Sprites: construction from templates, screen rectangles, hit tests, filters, modifiers and drawing.
#include "core/world/Sprite.h"

#include "core/display/CDisplay.h"
#include "core/display/CErrorLog.h"
#include "core/world/SpriteManager.h"
#include "core/world/StationData.h"
#include "core/world/UnitTaskRecord.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// Only confirms that the file opens for reading; the handle is closed at once.
bool FileReadable(const std::string& path)
{
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// Magenta as the surface stores it, made the source colour key.
void KeyMagenta(CDisplay* display, CSurface* surface)
{
    // ColorMatch gives magenta in the surface's own pixel format. Low and high of the key are
    // equal, so only that exact value is transparent.
    uint32_t magenta = display->ColorMatch(surface, RGB(255, 0, 255));
    DDCOLORKEY key{magenta, magenta};
    surface->SetColorKey(DDCKEY_SRCBLT, &key);
}
} // namespace

// Visibility class -1 is within the ">= -1" range that IsVisibleToFilter always shows.
CSprite::CSprite()
{
    m_Placement.WorldX = m_Placement.WorldY = -1;
    m_Placement.Id = -1;
    m_Placement.Type = kFeatureSprite;
    m_Placement.Flags = kSpriteNew;
    m_nVisibilityClass = -1;
}

// Only unit and vehicle sprites get a task record, and only station sprites get station data;
// AgencyKind returns -1 for the rest. A null modifier table leaves every modifier surface null.
CSprite::CSprite(int kind, const ModifierTable* modifiers)
{
    m_Placement.WorldX = m_Placement.WorldY = -1;
    m_Placement.Id = -1;
    m_Placement.Type = kind;
    m_Placement.Flags = kSpriteNew;
    if (kind == kUnitSprite || kind == kVehicleSprite)
        m_pUnitTask = new CUnitTaskRecord();
    else if (kind == kStationSprite)
        m_pStationData = new CStationData();
    CopyModifierSurfaces(modifiers);
}

// Has no effect unless kMayHide is set, which SetupFeatureTemplate does only for option type 1.
// Draw skips a sprite with kSpriteHiddenUnder unless it is blended.
void CSprite::SetShown(bool show)
{
    if (!(m_byHideable & kMayHide))
        return;
    if (show)
        m_Placement.Flags &= ~kSpriteHiddenUnder;
    else
        m_Placement.Flags |= kSpriteHiddenUnder;
}

CSprite::~CSprite()
{
    delete m_pUnitTask;
    delete m_pStationData;
    ReleaseImages();
}

// A frame is deleted only when owned and not the same surface as the base image, since
// CreateFromTemplate may make them one surface. Both ownership flags are then cleared.
void CSprite::ReleaseImages()
{
    for (int z = 0; z < 2; ++z) {
        if (m_bOwnsFrames && m_apFrame[z] != m_apBaseImage[z])
            DeleteSurface(m_apFrame[z]);
        m_apFrame[z] = nullptr;
        if (m_bOwnsBaseImages)
            DeleteSurface(m_apBaseImage[z]);
        m_apBaseImage[z] = nullptr;
    }
    m_bOwnsFrames = false;
    m_bOwnsBaseImages = false;
}

// For a sprite that does not own its base images, forgets the shared pointers without deleting
// them. A frame equal to the base image goes too, but a private keyed frame stays.
void CSprite::DetachSharedImages()
{
    if (m_bOwnsBaseImages)
        return;
    for (int z = 0; z < 2; ++z) {
        if (m_apFrame[z] == m_apBaseImage[z])
            m_apFrame[z] = nullptr;
        m_apBaseImage[z] = nullptr;
    }
}

void CSprite::CopyModifierSurfaces(const ModifierTable* modifiers)
{
    for (int z = 0; z < 2; ++z)
        for (int m = 0; m < kModifierCount; ++m)
            m_apModifiers[z][m] = modifiers ? (*modifiers)[z][m] : nullptr;
}

// Takes ownership of data; passing the pointer already held does not delete it.
void CSprite::SetStationData(CStationData* data)
{
    if (data != m_pStationData)
        delete m_pStationData;
    m_pStationData = data;
}

void CSprite::SetWorldPosition(int x, int y)
{
    m_Placement.WorldX = x;
    m_Placement.WorldY = y;
    m_Placement.Flags |= kSpriteMoved;
}

void CSprite::GetWorldPosition(int* x, int* y) const
{
    *x = m_Placement.WorldX;
    *y = m_Placement.WorldY;
}

void CSprite::GetScreenPosition(int* x, int* y) const
{
    *x = m_nScreenX;
    *y = m_nScreenY;
}

int CSprite::AgencyKind() const
{
    if ((Kind() == kUnitSprite || Kind() == kVehicleSprite) && m_pUnitTask)
        return m_pUnitTask->m_nAgencyKind;
    return -1;
}

// The sprite with the larger depth key orders first: keys 100 against 50 give -1, and 50 against
// 100 give 1.
int CSprite::CompareDepth(const CSprite& other) const
{
    if (m_nDepthKey == other.m_nDepthKey)
        return 0;
    return m_nDepthKey < other.m_nDepthKey ? 1 : -1;
}

// ---- templates ----

bool CSprite::LoadImages(const std::string& path0, const std::string& path1, CDisplay* display)
{
    // Both files are checked before anything is released, so a missing file leaves the current
    // images in place. Without a display, the check alone decides the result.
    const std::string* paths[2] = {&path0, &path1};
    for (int z = 0; z < 2; ++z) {
        if (!FileReadable(*paths[z]))
            return false;
    }
    if (!display)
        return true;
    ReleaseImages();
    m_bOwnsBaseImages = true;
    m_bOwnsFrames = true;
    // Slot z holds the base image, keyed on magenta, plus a separate keyed frame. A slot whose
    // bitmap fails to load stays null, while both ownership flags are still set.
    for (int z = 0; z < 2; ++z) {
        int width = 0;
        int height = 0;
        CSurface* image = display->BitmapToSurface(*paths[z], &width, &height, true);
        if (!image)
            continue; // never a keyed copy of a missing image
        KeyMagenta(display, image);
        m_apBaseImage[z] = image;
        m_anFrameWidth[z] = width;
        m_anFrameHeight[z] = height;
        m_apFrame[z] = display->CreateKeyedSurface(image, width, height);
    }
    return true;
}

// Bit values: 1 means option0 only, 2 means option1 only, 3 means both. Type 1 adds 4 and type 2
// adds 8. For example, (1, 0, 2) gives 9.
void CSprite::SetOptions(int option0, int option1, int optionType)
{
    int options = option0 != 0 ? 1 : 0;
    if (option1 != 0)
        options = option0 != 0 ? 3 : 2;
    if (optionType == 1)
        options |= 4;
    else if (optionType == 2)
        options |= 8;
    m_nOptions = options;
}

// Both zoom slots load the same file, named from the agency with "_V.bmp" for vehicles and
// "_P.bmp" otherwise, so "Fire" gives Fire_V.bmp. The result reports only whether the images were
// found.
bool CSprite::SetupUnitTemplate(int index, const char* name, const CUnitTaskRecord& record, int kind,
                                const char* agencyName, const std::string& dataFolder, CDisplay* display)
{
    if (!m_pUnitTask)
        m_pUnitTask = new CUnitTaskRecord();
    *m_pUnitTask = record;
    std::string file = std::string(agencyName ? agencyName : "") + (kind == kVehicleSprite ? "_V.bmp" : "_P.bmp");
    std::string path = platform::JoinPath(platform::JoinPath(dataFolder, "Sprites"), file);
    bool images = LoadImages(path, path, display);
    // The template is finished whether or not its bitmap was there: squads made from it need its record.
    m_Placement.WorldX = 0;
    m_Placement.WorldY = 0;
    CopyName(m_szName, sizeof(m_szName), name);
    m_Placement.Id = index;
    m_Placement.Type = kind;
    m_nDepthKey = 100;
    return images;
}

// Slot 0 loads name_32.bmp and slot 1 loads name_8.bmp. Negative columns 12 and 13 become -1 as
// the linked template and cycle group. m_byBlocking joins kBlocksMovement for option0,
// kBlocksSight for option1, and the hideable bit.
bool CSprite::SetupFeatureTemplate(int index, const char* name, const char* bitmap, int depthKey, int alphaPercent,
                                   int visibilityClass, int option0, int option1, int optionType, int column4,
                                   int column5, int column12, int column13, const std::string& dataFolder,
                                   CDisplay* display)
{
    std::string folder = platform::JoinPath(dataFolder, "Sprites");
    std::string base = bitmap ? bitmap : "";
    bool images =
        LoadImages(platform::JoinPath(folder, base + "_32.bmp"), platform::JoinPath(folder, base + "_8.bmp"), display);
    m_Placement.Id = index;
    m_Placement.Type = kFeatureSprite;
    m_Placement.WorldX = 0;
    m_Placement.WorldY = 0;
    CopyName(m_szName, sizeof(m_szName), name);
    m_nDepthKey = depthKey;
    m_nAlphaPercent = alphaPercent;
    m_nVisibilityClass = visibilityClass;
    m_nFeatureColumn4 = column4;
    m_bFeatureColumn5 = column5;
    m_nFeatureColumn12 = column12;
    m_nFeatureColumn13 = column13;
    SetOptions(option0, option1, optionType);
    m_nLinkedTemplate = column12 < 0 ? -1 : column12;
    m_nCycleGroup = column13 < 0 ? -1 : column13;
    m_bPaletteFlag = column5 != 0;
    m_byHideable = optionType == 1 ? kMayHide : 0;
    m_byBlocking =
        static_cast<uint8_t>((option0 != 0 ? kBlocksMovement : 0) | (option1 != 0 ? kBlocksSight : 0) | m_byHideable);
    return images;
}

bool CSprite::SetupStationTemplate(int index, const char* name, const char* bitmap, int depthKey, int alphaPercent,
                                   int visibilityClass, int option0, int option1, int optionType,
                                   const CStationData& station, const std::string& dataFolder, CDisplay* display)
{
    // Feature setup with fixed column values. The station then overrides the kind, linked template
    // and cycle group, and copies the name into its station data.
    bool images = SetupFeatureTemplate(index, name, bitmap, depthKey, alphaPercent, visibilityClass, option0, option1,
                                       optionType, -1, 1, 0, 0, dataFolder, display);
    m_Placement.Type = kStationSprite;
    m_nLinkedTemplate = -1;
    m_nCycleGroup = -1;
    if (!m_pStationData)
        m_pStationData = new CStationData();
    *m_pStationData = station;
    m_pStationData->SetName(name);
    return images;
}

// The new sprite shares the template's base images. With ownFrames and a display, it gets its own
// keyed frame per slot and owns frames if any was made. Otherwise it uses the template's frame, or
// the base image when there is no frame.
CSprite* CSprite::CreateFromTemplate(CDisplay* display, bool ownFrames)
{
    auto* sprite = new CSprite(Kind(), &m_apModifiers);
    std::memcpy(sprite->m_szName, m_szName, sizeof(m_szName));
    if (m_pUnitTask && sprite->m_pUnitTask)
        *sprite->m_pUnitTask = *m_pUnitTask;
    if (m_pStationData && sprite->m_pStationData)
        *sprite->m_pStationData = *m_pStationData; // a deep copy: the two never share owned parts
    bool keyed = false;
    for (int z = 0; z < 2; ++z) {
        sprite->m_apBaseImage[z] = m_apBaseImage[z];
        sprite->m_anFrameWidth[z] = m_anFrameWidth[z];
        sprite->m_anFrameHeight[z] = m_anFrameHeight[z];
        if (ownFrames && display && m_apBaseImage[z]) {
            sprite->m_apFrame[z] = display->CreateKeyedSurface(m_apBaseImage[z], m_anFrameWidth[z], m_anFrameHeight[z]);
            keyed = keyed || sprite->m_apFrame[z];
        } else {
            sprite->m_apFrame[z] = m_apFrame[z] ? m_apFrame[z] : m_apBaseImage[z];
        }
    }
    sprite->m_bOwnsFrames = keyed;
    // The flag is set on the template's placement, which the new sprite then takes in the
    // whole-placement copy below. That copy also overwrites the Id, kind and position set by the
    // constructor.
    if (ownFrames)
        m_Placement.Flags |= kSpritePrivateFrames;
    sprite->m_Placement = m_Placement;
    sprite->m_nZoom = m_nZoom;
    sprite->m_nDepthKey = m_nDepthKey;
    sprite->m_nAlphaPercent = m_nAlphaPercent;
    sprite->m_nVisibilityClass = m_nVisibilityClass;
    sprite->m_nOptions = m_nOptions;
    sprite->m_nFeatureColumn12 = m_nFeatureColumn12;
    sprite->m_nFeatureColumn13 = m_nFeatureColumn13;
    sprite->m_nLinkedTemplate = m_nLinkedTemplate;
    sprite->m_nCycleGroup = m_nCycleGroup;
    sprite->m_bPaletteFlag = m_bPaletteFlag;
    sprite->m_byBlocking = m_byBlocking;
    sprite->m_byHideable = m_byHideable;
    return sprite;
}

// ---- screen ----

void CSprite::UpdateScreenRect(const RECT& view)
{
    // At zoom 1 the sprite uses slot 1, and world coordinates are divided by 4.
    int z = m_nZoom == 1 ? 1 : 0;
    int64_t x = m_Placement.WorldX;
    int64_t y = m_Placement.WorldY;
    if (m_nZoom == 1) {
        x >>= 2;
        y >>= 2;
    }
    int w = m_anFrameWidth[z];
    int h = m_anFrameHeight[z];
    // Wide arithmetic: positions come from files and may be anything.
    int64_t left = x - (w >> 1);
    int64_t right = x + (w >> 1);
    int64_t top = y - (h >> 1);
    int64_t bottom = y + (h >> 1);
    if (!(left < view.right && view.left < right && top < view.bottom && view.top < bottom)) {
        m_Placement.Flags &= ~kSpriteOnScreen;
        return;
    }
    m_Placement.Flags |= kSpriteOnScreen;
    if (left >= view.left && top >= view.top && right <= view.right && bottom <= view.bottom) {
        m_nScreenX = static_cast<int32_t>(left - view.left);
        m_nScreenY = static_cast<int32_t>(top - view.top);
        m_rcSource = RECT{0, 0, w, h};
    } else {
        m_nScreenX = static_cast<int32_t>(std::max<int64_t>(left - view.left, 0));
        m_nScreenY = static_cast<int32_t>(std::max<int64_t>(top - view.top, 0));
        m_rcSource.left = static_cast<int32_t>(std::max<int64_t>(view.left - left, 0));
        m_rcSource.top = static_cast<int32_t>(std::max<int64_t>(view.top - top, 0));
        m_rcSource.right = static_cast<int32_t>(w + std::min<int64_t>(view.right - right, 0));
        m_rcSource.bottom = static_cast<int32_t>(h + std::min<int64_t>(view.bottom - bottom, 0));
    }
    // The source is also cut at screen x 800, whatever the view width. A source left with no width
    // or height counts as off screen.
    if (m_nScreenX + m_rcSource.right > 800)
        m_rcSource.right = 800 - m_nScreenX;
    if (m_rcSource.left == m_rcSource.right || m_rcSource.top == m_rcSource.bottom)
        m_Placement.Flags &= ~kSpriteOnScreen;
}

bool CSprite::HitTest(int x, int y) const
{
    // Both edges are inclusive: screen x 10 with a 32-wide source accepts x from 10 to 42.
    return m_nScreenX <= x && x <= m_nScreenX + m_rcSource.right - m_rcSource.left && m_nScreenY <= y &&
           y <= m_nScreenY + m_rcSource.bottom - m_rcSource.top;
}

// ---- filters ----

bool CSprite::IsVisibleToFilter(const CModeRecord* filter) const
{
    // Classes -1 and above always show, as they do under mode flag 0x200000. Classes -2, -3 and -4
    // show only with the class switch and option bit 0x2, 0x1 or 0x4 respectively; other negative
    // classes never show.
    if (!filter || m_nVisibilityClass >= -1 || (filter->m_nModeFlags & 0x200000))
        return true;
    if (!filter->m_bClassSwitch)
        return false;
    int options = filter->m_nClassOptions;
    return (m_nVisibilityClass == -2 && (options & 0x2)) || (m_nVisibilityClass == -3 && (options & 0x1)) ||
           (m_nVisibilityClass == -4 && (options & 0x4));
}

bool CSprite::PassesFilter(const CModeRecord* filter, const int32_t* mask, const CSpriteManager* manager) const
{
    // Features, stations and calls without a mask always pass. Otherwise the manager's agency
    // filter or mode flag 0x8000000 gives the base answer, which options 0x1, 0x2 and 0x4 then
    // narrow. Option 0x10 then forces a pass and wins over 0x8, which forces a fail.
    if (!mask || Kind() == kFeatureSprite || Kind() == kStationSprite)
        return true;
    bool r = (manager && manager->PassesAgencyFilter(this, *mask)) || (filter && (filter->m_nModeFlags & 0x8000000));
    if (!filter || !filter->m_bFilterSwitch)
        return r;
    int options = filter->m_nFilterOptions;
    int32_t flags = m_Placement.Flags;
    if (options & 0x1)
        r = r && (flags & kSpriteIdleMarker);
    if (options & 0x2)
        r = r && manager && manager->IsAgencyInMask(this, *mask);
    if (options & 0x4)
        r = r && (flags & kSpriteDown);
    if (options & 0x10)
        return true;
    if (options & 0x8)
        return false;
    return r;
}

bool CSprite::MatchesAgencyMask(const CModeRecord* filter, const int32_t* mask, const CSpriteManager* manager) const
{
    if (!filter || !mask)
        return false;
    // True when the mask has none of the bits in 0x1E7FF, has bit 0x400, names this sprite's
    // agency, or the filter has option 0x10.
    return (*mask & 0x1E7FF) == 0 || (*mask & 0x400) || (manager && manager->IsAgencyInMask(this, *mask)) ||
           (filter->m_nFilterOptions & 0x10);
}

// ---- modifiers and drawing ----

void CSprite::ReportDrawFailure(int result) const
{
    // One log shared by all sprites, constructed at the first failure.
    static CErrorLog log;
    char text[128];
    std::snprintf(text, sizeof(text), "Sprite at world position, %d %d is failing to draw", m_Placement.WorldX,
                  m_Placement.WorldY);
    log.LogError(result, nullptr, text);
}

// The modifier bits always change. When frames are owned, each frame is rebuilt from its base
// image, and then every set modifier is laid on with its source colour key in bit order: bits
// 0b101 apply modifiers 0 and then 2.
void CSprite::SetModifiers(int32_t bits, bool on)
{
    if (on)
        m_Placement.Modifiers |= bits;
    else
        m_Placement.Modifiers &= ~bits;
    // Modifiers are composed only on private frames; a shared frame is the template's image.
    if (!m_bOwnsFrames)
        return;
    for (int z = 0; z < 2; ++z) {
        CSurface* frame = m_apFrame[z];
        if (!frame || !m_apBaseImage[z] || frame == m_apBaseImage[z])
            continue;
        RECT whole{0, 0, m_anFrameWidth[z], m_anFrameHeight[z]};
        int result = frame->BltFast(0, 0, m_apBaseImage[z], &whole, DDBLTFAST_NOCOLORKEY);
        if (result != DD_OK)
            ReportDrawFailure(result);
        for (int m = 0; m < kModifierCount; ++m) {
            if (!(m_Placement.Modifiers & (1 << m)) || !m_apModifiers[z][m])
                continue;
            result = frame->BltFast(0, 0, m_apModifiers[z][m], nullptr, DDBLTFAST_SRCCOLORKEY);
            if (result != DD_OK)
                ReportDrawFailure(result);
        }
    }
}

void CSprite::Draw(const RECT& view, CSurface* target, CSurface* viewSurface, const CModeRecord* filter)
{
    (void)view;
    // Slot 1 is drawn at zoom 1, slot 0 otherwise, matching UpdateScreenRect.
    int z = m_nZoom == 1 ? 1 : 0;
    CSurface* frame = m_apFrame[z];
    int32_t flags = m_Placement.Flags;
    if (!(flags & kSpriteOnScreen) || !frame || !target || (flags & (kSpriteHidden | kSpriteWaiting | kSpriteLoaded)) ||
        !IsVisibleToFilter(filter))
        return;
    // Blending is tested before kSpriteHiddenUnder, so a blended sprite draws even when hidden
    // under. The pixels under the sprite are copied into viewSurface and the frame is keyed over
    // them. The result is blended back at the alpha: 50 percent gives 50 * 255 / 100 = 127.
    if (flags & kSpriteBlended) {
        int w = m_rcSource.right - m_rcSource.left;
        int h = m_rcSource.bottom - m_rcSource.top;
        if (viewSurface && viewSurface->GetPixels() && target->GetPixels()) {
            RECT under{m_nScreenX, m_nScreenY, m_nScreenX + w, m_nScreenY + h};
            viewSurface->BltFast(0, 0, target, &under, DDBLTFAST_NOCOLORKEY);
            viewSurface->BltFast(0, 0, frame, &m_rcSource, DDBLTFAST_SRCCOLORKEY);
            auto alpha = static_cast<uint8_t>(std::clamp(m_nAlphaPercent, 0, 100) * 255 / 100);
            target->GetPixels()->BlendFrom(m_nScreenX, m_nScreenY, *viewSurface->GetPixels(), RECT{0, 0, w, h}, alpha);
        }
    } else if (flags & kSpriteHiddenUnder) {
        return;
    } else {
        int result = target->BltFast(m_nScreenX, m_nScreenY, frame, &m_rcSource, DDBLTFAST_SRCCOLORKEY);
        if (result != DD_OK)
            ReportDrawFailure(result);
    }
    // Set whenever the early checks pass, including when the blended path finds no pixel buffers
    // or a copy fails.
    m_Placement.Flags |= kSpriteDrawn;
}
