// Path joining, case-blind file lookup over std::filesystem, and file names as text.
#include "platform/system/Paths.h"

#include "platform/system/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

// FileNameText's reading; `strict` also refuses control characters.
bool ToText(const std::string& name, std::string* text, bool strict)
{
    std::string out;
    out.reserve(name.size());
    bool whole = true;
    for (size_t at = 0; at < name.size();) {
        char32_t cp = 0;
        int byte;
        if (NextUtf8(name, at, cp))
            byte = ByteOf1252(cp);
        else
            byte = static_cast<unsigned char>(name[at++]); // an earlier version's Windows-1252 byte
        if (byte < 0 || (strict && (byte < 32 || byte == 127))) {
            whole = false;
            byte = '?';
        }
        out.push_back(static_cast<char>(byte));
    }
    if (text)
        *text = std::move(out);
    return whole;
}

} // namespace

std::string FileNameKey(const std::string& name)
{
    // A name the text can show folds as text; any other keeps its bytes, ASCII letters folded. The first byte
    // keeps the two kinds apart.
    std::string key;
    const bool text = FileNameText(name, &key);
    if (!text)
        key = name;
    for (char& c : key) {
        const auto byte = static_cast<unsigned char>(c);
        c = static_cast<char>(text ? FoldCase1252(byte) : (byte >= 'A' && byte <= 'Z' ? byte + 32 : byte));
    }
    key.insert(key.begin(), text ? 'T' : 'B');
    return key;
}

bool SameFileName(const std::string& a, const std::string& b)
{
    return FileNameKey(a) == FileNameKey(b);
}

std::string NormalizeSeparators(const std::string& path)
{
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    std::string a = NormalizeSeparators(folder);
    std::string b = NormalizeSeparators(name);
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    while (a.size() > 1 && a.back() == '/')
        a.pop_back();
    size_t skip = 0;
    while (skip < b.size() && b[skip] == '/')
        ++skip;
    return a + "/" + b.substr(skip);
}

std::string ResolvePathCase(const std::string& path)
{
    std::string norm = NormalizeSeparators(path);
    std::error_code ec;
    if (norm.empty() || fs::exists(norm, ec))
        return norm;

    fs::path p(norm);
    fs::path built = p.has_root_path() ? p.root_path() : fs::path();
    for (const auto& part : p.relative_path()) {
        std::string piece = part.string();
        fs::path exact = built.empty() ? fs::path(piece) : built / piece;
        if (piece == "." || piece == ".." || fs::exists(exact, ec)) {
            built = exact;
            continue;
        }
        fs::path dir = built.empty() ? fs::path(".") : built;
        // Of names alike but for letter case, the first in byte order: the same one however the folder lists them.
        std::string match;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string candidate = it->path().filename().string();
            if (SameFileName(candidate, piece) && (match.empty() || candidate < match))
                match = std::move(candidate);
        }
        if (match.empty())
            return norm;
        built = built.empty() ? fs::path(match) : built / match;
    }
    return built.string();
}

std::string ResolveWritePath(const std::string& path)
{
    std::string resolved = ResolvePathCase(path);
    std::error_code ec;
    if (!fs::exists(resolved, ec)) {
        // A new file: keep its name as given, but find its folder in any case.
        fs::path p(resolved);
        if (p.has_parent_path())
            resolved = (fs::path(ResolvePathCase(p.parent_path().string())) / p.filename()).string();
    }
    return resolved;
}

std::string ExistingWriteTarget(const std::string& path)
{
    const std::string target = ResolveWritePath(path);
    std::error_code ec;
    return fs::exists(fs::symlink_status(target, ec)) ? target : std::string();
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(ResolvePathCase(path), ec);
}

bool FileNameText(const std::string& name, std::string* text)
{
    return ToText(name, text, true);
}

std::string ShownFileName(const std::string& path)
{
    std::string text;
    ToText(path, &text, false);
    return text;
}

std::string FileNameOfText(const std::string& text)
{
    return Utf8From1252(text);
}

std::string StoredFileName(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (size_t at = 0; at < name.size();) {
        char32_t cp = 0;
        const int byte = NextUtf8(name, at, cp) ? ByteOf1252(cp) : static_cast<unsigned char>(name[at++]);
        // A character the text has no byte for: the whole name stays as it is, so that it reads back whole.
        if (byte < 0)
            return name;
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileNameOfStored(const std::string& stored)
{
    char32_t cp = 0;
    for (size_t at = 0; at < stored.size();)
        if (!NextUtf8(stored, at, cp))
            return {};
    return stored;
}

namespace {

// Opens a file for reading only when it is a plain file: a pipe would hold the open, and every read after it, until
// another program writes to it, and a folder or a device holds no file's bytes. The open itself does not wait.
FILE* OpenPlainFileToRead(const std::string& path, const char* mode)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    FILE* file = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : ::fdopen(fd, mode);
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

FILE* OpenFile(const std::string& path, const char* mode)
{
    const std::string target = ResolveWritePath(path);
    if (mode && mode[0] == 'r' && !std::strchr(mode, '+'))
        return OpenPlainFileToRead(target, mode);
    return std::fopen(target.c_str(), mode);
}

FILE* OpenFileOrPipe(const std::string& path, const char* mode)
{
    return std::fopen(ResolveWritePath(path).c_str(), mode);
}

bool IsSpecialFile(const std::string& path)
{
    struct stat info {};
    return ::stat(ResolvePathCase(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

std::string CurrentFolder()
{
    std::error_code ec;
    std::string cwd = fs::current_path(ec).string();
    while (cwd.size() > 1 && cwd.back() == '/')
        cwd.pop_back();
    return cwd;
}

} // namespace platform
