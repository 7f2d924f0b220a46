// The crash model: calls run for real and noted; crash states replayed from the notes.
#include "CrashModel.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <set>

#include <unistd.h>

namespace crashmodel {

// Regular files only, keyed by path relative to root with forward slashes; empty folders leave no
// key.
Files ReadTree(const fs::path& root)
{
    Files files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            // Reads each file whole, as raw bytes.
            files[e.path().lexically_relative(root).generic_string()] = {std::istreambuf_iterator<char>(in),
                                                                         std::istreambuf_iterator<char>()};
        }
    return files;
}

void WriteTree(const fs::path& root, const Files& files)
{
    std::error_code ec;
    // Errors are ignored, so a root that does not exist yet is fine.
    fs::remove_all(root, ec);
    fs::create_directories(root);
    for (const auto& [name, bytes] : files) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
}

std::string CModelLayer::Rel(const std::string& path) const
{
    // Both sides are normalised so "root/./a" and "root/a" give "a"; the root itself gives ".".
    return fs::path(path).lexically_normal().lexically_relative(m_root.lexically_normal()).generic_string();
}

FILE* CModelLayer::CreateNew(const std::string& path)
{
    FILE* file = platform::RealFileLayer().CreateNew(path);
    if (file) {
        // Kept by path, so SyncFile can read back what reached the file.
        m_aOpen.emplace_back(file, path);
        // Noted only when the real call succeeded, as are the other calls below.
        m_aEvents.push_back({EKind::Create, Rel(path), {}, {}});
    }
    return file;
}

bool CModelLayer::SyncFile(FILE* file)
{
    // The model keeps what reaches the disk: the bytes written so far.
    if (std::fflush(file) != 0)
        return false;
    // The bytes are read back by path after the flush; a file not opened here is flushed but not
    // noted.
    for (const auto& [open, path] : m_aOpen)
        if (open == file) {
            std::ifstream in(path, std::ios::binary);
            m_aEvents.push_back(
                {EKind::Sync, Rel(path), {}, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
        }
    return true;
}

bool CModelLayer::CloseFile(FILE* file)
{
    // Dropped before the real close, so a later SyncFile on the same pointer finds nothing;
    // closing notes no event.
    m_aOpen.erase(std::remove_if(m_aOpen.begin(), m_aOpen.end(), [&](const auto& o) { return o.first == file; }),
                  m_aOpen.end());
    return platform::RealFileLayer().CloseFile(file);
}

bool CModelLayer::Rename(const std::string& from, const std::string& to)
{
    const bool ok = platform::RealFileLayer().Rename(from, to);
    if (ok)
        m_aEvents.push_back({EKind::Rename, Rel(from), Rel(to), {}});
    return ok;
}

bool CModelLayer::Exchange(const std::string& a, const std::string& b)
{
    const bool ok = platform::RealFileLayer().Exchange(a, b);
    if (ok)
        m_aEvents.push_back({EKind::Exchange, Rel(a), Rel(b), {}});
    return ok;
}

bool CModelLayer::Link(const std::string& from, const std::string& to)
{
    // With links off, fails as the file system would, with no real call and no event.
    if (!m_bLinks) {
        errno = EPERM;
        return false;
    }
    const bool ok = platform::RealFileLayer().Link(from, to);
    if (ok)
        m_aEvents.push_back({EKind::Link, Rel(from), Rel(to), {}});
    return ok;
}

bool CModelLayer::SyncFolder(const std::string& folder)
{
    // Nothing is done on the disk; the sync only matters to the replay.
    m_aEvents.push_back({EKind::SyncFolder, Rel(folder), {}, {}});
    return true;
}

bool CModelLayer::Remove(const std::string& path)
{
    const bool ok = platform::RealFileLayer().Remove(path);
    if (ok)
        m_aEvents.push_back({EKind::Remove, Rel(path), {}, {}});
    return ok;
}

std::vector<std::string> CModelLayer::ListFolder(const std::string& folder)
{
    // Reads change nothing, so they are not noted.
    return platform::RealFileLayer().ListFolder(folder);
}

namespace {

std::string FolderOf(const std::string& rel)
{
    const std::string folder = fs::path(rel).parent_path().generic_string();
    // A top-level file's folder is ".", the same as Rel gives for the root, so a sync of the root
    // covers it.
    return folder.empty() ? "." : folder;
}

using Event = CModelLayer::Event;
using EKind = CModelLayer::EKind;

bool IsEntry(const Event& e)
{
    // Create, Rename, Exchange, Link and Remove change folder entries; the two syncs do not.
    return e.kind != EKind::Sync && e.kind != EKind::SyncFolder;
}

// What a crash after the first `upTo` calls leaves when, of the entries their folders' syncs did not cover, the
// first `unsynced` reached the disk all the same.
Files Replay(const Files& initial, const std::vector<Event>& events, size_t upTo, size_t unsynced)
{
    // An entry reaches the disk when a later sync of its folder came before the crash.
    std::vector<bool> kept(upTo, false);
    std::set<std::string> synced;
    // Walks backwards so synced holds only folders synced after event i.
    for (size_t i = upTo; i-- > 0;) {
        const Event& e = events[i];
        if (e.kind == EKind::SyncFolder)
            synced.insert(e.a);
        else if (IsEntry(e))
            kept[i] = synced.count(FolderOf(e.kind == EKind::Rename || e.kind == EKind::Link ? e.b : e.a)) != 0;
    }
    // Of the entries not covered, the earliest are kept first, so e.g. unsynced = 2 keeps the
    // first two.
    for (size_t i = 0; i < upTo && unsynced > 0; ++i)
        if (IsEntry(events[i]) && !kept[i]) {
            kept[i] = true;
            --unsynced;
        }
    // Names point at files; a file's bytes are the initial ones or the last synced, else none survive.
    std::map<std::string, size_t> names;
    std::map<size_t, std::string> bytes;
    // Initial files take ids 0 to n - 1; a file created by event i takes n + i, so ids never
    // clash.
    size_t next = 0;
    for (const auto& [name, data] : initial) {
        names[name] = next;
        bytes[next++] = data;
    }
    std::map<std::string, size_t> live = names; // names as the calls saw them, to follow the bytes synced
    const size_t created = next;
    for (size_t i = 0; i < upTo; ++i) {
        const Event& e = events[i];
        for (std::map<std::string, size_t>* m : {&live, &names}) {
            // Names in the crash state skip entries that did not reach the disk; live follows
            // every call.
            if (m == &names && IsEntry(e) && !kept[i])
                continue;
            switch (e.kind) {
            case EKind::Create:
                (*m)[e.a] = created + i;
                break;
            case EKind::Rename:
                // An entry whose source is gone in this map does nothing.
                if (m->count(e.a)) {
                    (*m)[e.b] = (*m)[e.a];
                    m->erase(e.a);
                }
                break;
            case EKind::Exchange:
                if (m->count(e.a) && m->count(e.b))
                    std::swap((*m)[e.a], (*m)[e.b]);
                break;
            case EKind::Link:
                if (m->count(e.a))
                    (*m)[e.b] = (*m)[e.a];
                break;
            case EKind::Remove:
                m->erase(e.a);
                break;
            default:
                break;
            }
        }
        // Synced bytes follow the file as the calls named it, even if its entry did not survive.
        if (e.kind == EKind::Sync && live.count(e.a))
            bytes[live[e.a]] = e.data;
    }
    Files files;
    for (const auto& [name, id] : names)
        files[name] = bytes.count(id) ? bytes[id] : std::string();
    return files;
}

} // namespace

// Runs the calls once for real under the model layer, then replays every prefix of them with every
// count of uncovered entries.
std::vector<Files> CrashStates(const Files& initial, const fs::path& scratch,
                               const std::function<void(const fs::path& root)>& run, bool links)
{
    const fs::path root = scratch / "run";
    WriteTree(root, initial);
    CModelLayer layer(root, links);
    {
        // The scope ends before replay, so later file calls no longer go to the layer.
        platform::CFileLayerScope scope(layer);
        run(root);
    }
    const std::vector<Event>& events = layer.Events();
    std::set<Files> seen;
    std::vector<Files> states;
    // upTo runs from none of the calls to all of them.
    for (size_t upTo = 0; upTo <= events.size(); ++upTo) {
        // Entries in the first upTo calls bound how many uncovered ones can reach the disk.
        const size_t entries = static_cast<size_t>(std::count_if(events.begin(), events.begin() + upTo, IsEntry));
        for (size_t unsynced = 0; unsynced <= entries; ++unsynced) {
            Files state = Replay(initial, events, upTo, unsynced);
            // A state already seen is dropped; the rest keep the order first met.
            if (seen.insert(state).second)
                states.push_back(std::move(state));
        }
    }
    std::error_code ec;
    // The scratch run folder is deleted; errors are ignored.
    fs::remove_all(root, ec);
    return states;
}

} // namespace crashmodel
