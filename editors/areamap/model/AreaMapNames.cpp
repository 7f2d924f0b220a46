// Bitmap names and names from a new bitmap.
#include "editors/areamap/model/AreaMapNames.h"

#include "core/util/FileNames.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vellisk {

// For example, "Town.ZRA" or "Town" both give "Town.bmp". A result longer than kMaxBitmapName is
// refused, and bitmapName is left unchanged.
bool MakeBitmapName(const std::string& name, std::string* bitmapName)
{
    // The picture follows the area map's own name: "X.ZRA" names "X.bmp", never a second picture "X.ZRA.bmp".
    const std::string extension = ".zra";
    std::string out =
        (HasFileExtension(name, extension) ? name.substr(0, name.size() - extension.size()) : name) + ".bmp";
    if (out.size() > kMaxBitmapName)
        return false;
    *bitmapName = out;
    return true;
}

std::string FileTitle(const std::string& path)
{
    // Both separators count. For example, "C:\maps\Town.v2.zra" gives "Town.v2", a name without a
    // dot comes back whole, and ".x" gives an empty title.
    size_t cut = path.find_last_of("/\\");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool MapsPictureName(const std::string& picturePath, const std::string& dataFolder, std::string* bitmapName)
{
    namespace fs = std::filesystem;
    // Separators are normalised first, so filename and parent_path split mixed slash styles.
    const fs::path picture(platform::NormalizeSeparators(picturePath));
    const std::string name = picture.filename().string();
    if (!IsBareFileName(name) || name.size() > kMaxBitmapName)
        return false;
    // The picture need not exist yet; its folder must be the Maps folder itself.
    std::error_code ec;
    const std::string maps = platform::ResolvePathCase(platform::JoinPath(dataFolder, "Maps"));
    // Both folders are case-resolved before comparison, so a differently cased "Maps" still
    // matches. Any comparison error counts as a mismatch.
    if (!fs::equivalent(platform::ResolvePathCase(picture.parent_path().string()), maps, ec))
        return false;
    *bitmapName = name;
    return true;
}

bool NamesFromBitmap(const std::string& bitmapPath, const std::string& dataFolder, CAreaMapNames* names)
{
    size_t cut = bitmapPath.find_last_of("/\\");
    // A path that starts with its only separator, such as "/Town.bmp", is refused along with one
    // that has none.
    if (cut == std::string::npos || cut == 0)
        return false;
    const std::string name = bitmapPath.substr(cut + 1);
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    size_t at = upper.find(".BMP");
    // ".BMP" must occur exactly once in the upper-cased name. For example, "a.bmp.bmp" is refused.
    if (at == std::string::npos || upper.find(".BMP", at + 1) != std::string::npos)
        return false;
    // The replacement is made in the upper-cased copy, so the ".zra" name is all capitals. For
    // example, "/data/Maps/Town.bmp" with "/data" gives "/data/TOWN.ZRA".
    upper.replace(at, 4, ".ZRA");
    size_t dot = name.rfind('.');
    // The title is cut at the last dot and keeps the original letter case. A leading dot leaves no
    // title and is refused.
    if (dot == std::string::npos || dot == 0)
        return false;
    CAreaMapNames out;
    out.fileTitle = name.substr(0, dot);
    out.bitmapName = name;
    if (name.size() > kMaxBitmapName)
        return false;
    out.pathName = dataFolder.empty() ? upper : dataFolder + "/" + upper;
    *names = out;
    return true;
}

} // namespace vellisk
