// A group's journal reads back as written, and bytes cut short, damaged or naming files oddly are refused with a
// reason.
#include "platform/system/GroupJournal.h"

#include <gtest/gtest.h>

namespace {

// Three entries, one of each kind: a file replaced, with both a new and an old temporary; a
// removal, with only the old file kept and zero size and hash; and a file put where none was, with
// no old one. The temporaries are bare file names even when the target lies in Maps.
platform::SGroupJournal Sample()
{
    platform::SGroupJournal j;
    j.entries.push_back({"Maps/Quay.bmp", "Quay.bmp.~12-3.tmp", "Quay.bmp.~12-4.tmp", 1234, 0x1122334455667788ull});
    j.entries.push_back({"Quay.txt", "", "Quay.txt.~12-5.tmp", 0, 0});
    j.entries.push_back({"Quay Scores.csv", "Quay Scores.csv.~12-6.tmp", "", 7, 8});
    return j;
}

// One field of each kind is checked. Every byte of the hash differs, so bytes swapped, lost or cut
// to 32 bits would not read back equal.
TEST(GroupJournal, ReadsBackAsWritten)
{
    const std::string bytes = platform::EncodeGroupJournal(Sample());
    platform::SGroupJournal read;
    std::string error;
    ASSERT_TRUE(platform::DecodeGroupJournal(bytes.data(), bytes.size(), &read, &error)) << error;
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_EQ(read.entries[0].target, "Maps/Quay.bmp");
    EXPECT_EQ(read.entries[0].old, "Quay.bmp.~12-4.tmp");
    EXPECT_EQ(read.entries[0].hash, 0x1122334455667788ull);
    EXPECT_EQ(read.entries[1].temporary, "");
    EXPECT_EQ(read.entries[2].size, 7u);
}

TEST(GroupJournal, BytesCutShortOrDamagedAreRefused)
{
    const std::string bytes = platform::EncodeGroupJournal(Sample());
    platform::SGroupJournal read;
    // Each prefix length from 0 (empty input) to one short of the whole must be refused with a
    // reason. The full bytes with the lowest bit of byte n flipped must be refused as well, so no
    // single byte goes unchecked.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        EXPECT_FALSE(platform::DecodeGroupJournal(bytes.data(), n, &read, &error)) << n;
        EXPECT_FALSE(error.empty());
        std::string flipped = bytes;
        flipped[n] = static_cast<char>(flipped[n] ^ 0x01);
        EXPECT_FALSE(platform::DecodeGroupJournal(flipped.data(), flipped.size(), &read, &error)) << n;
    }
    // A trailing byte after a whole journal is refused too; the error argument may be null.
    EXPECT_FALSE(platform::DecodeGroupJournal((bytes + "x").data(), bytes.size() + 1, &read, nullptr));
}

// Each odd entry is encoded as given and refused only on decoding, every case with the same
// message. The cases cover empty, absolute and climbing targets, folders other than Maps,
// temporaries of another folder, target or shape, and new and old files that coincide.
TEST(GroupJournal, OddNamesAreRefused)
{
    const struct {
        const char* what;
        platform::SGroupJournal::Entry entry;
    } cases[] = {
        {"no target", {"", "x.~1-2.tmp", "", 0, 0}},
        {"an absolute target", {"/etc/passwd", "passwd.~1-2.tmp", "", 0, 0}},
        {"a folder for a target", {"Maps/..", "...~1-2.tmp", "", 0, 0}},
        {"a new file in another folder", {"Quay.zri", "../Quay.zri.~1-2.tmp", "", 0, 0}},
        {"a new file of another target", {"Quay.zri", "Other.zri.~1-2.tmp", "", 0, 0}},
        {"an old file that is no temporary", {"Quay.zri", "", "Keep.txt", 0, 0}},
        {"out of the data folder through Maps", {"Maps/../../outside2.txt", "", "", 0, 0}},
        {"two folders up", {"../../outside.txt", "", "", 0, 0}},
        {"a folder other than Maps", {"Scenarios/Quay.zri", "", "", 0, 0}},
        {"two folders down", {"Maps/Sub/Quay.bmp", "", "", 0, 0}},
        {"the parent itself", {"..", "", "", 0, 0}},
        {"a temporary of no writer's shape", {"Quay.zri", "Quay.zri.~5.tmp", "", 0, 0}},
        {"the new file and the old one the same", {"Quay.zri", "Quay.zri.~1-2.tmp", "Quay.zri.~1-2.tmp", 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SGroupJournal j;
        j.entries.push_back(c.entry);
        const std::string bytes = platform::EncodeGroupJournal(j);
        platform::SGroupJournal read;
        std::string error;
        EXPECT_FALSE(platform::DecodeGroupJournal(bytes.data(), bytes.size(), &read, &error));
        EXPECT_EQ(error, "the note names a file oddly");
    }
    // A journal without entries has its own message; the same message covers too many entries,
    // though only the empty side is tried here.
    platform::SGroupJournal none;
    const std::string empty = platform::EncodeGroupJournal(none);
    std::string error;
    EXPECT_FALSE(platform::DecodeGroupJournal(empty.data(), empty.size(), &none, &error));
    EXPECT_EQ(error, "the note names no files, or too many");
}

// The first version kept no fingerprints of the old files: still read, with them marked unknown.
TEST(GroupJournal, TheFirstVersionIsStillRead)
{
    // Version 1 carries no size or hash for old files, so every entry reads back with oldKnown
    // false.
    const std::string bytes = platform::EncodeGroupJournal(Sample(), 1);
    platform::SGroupJournal read;
    std::string error;
    ASSERT_TRUE(platform::DecodeGroupJournal(bytes.data(), bytes.size(), &read, &error)) << error;
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_FALSE(read.entries[1].oldKnown);
    // The new file's fingerprint (size 7, hash 8 in Sample) is still kept in version 1.
    EXPECT_EQ(read.entries[2].hash, 8u);
    // Entry 1 is the removal, so its old file is the only one given a fingerprint to read back as
    // known.
    platform::SGroupJournal written = Sample();
    written.entries[1].oldSize = 8;
    written.entries[1].oldHash = 99;
    const std::string now = platform::EncodeGroupJournal(written);
    ASSERT_TRUE(platform::DecodeGroupJournal(now.data(), now.size(), &read, &error)) << error;
    EXPECT_TRUE(read.entries[1].oldKnown);
    EXPECT_EQ(read.entries[1].oldHash, 99u);
    // A version above the current one is refused.
    const std::string later = platform::EncodeGroupJournal(written, 3);
    EXPECT_FALSE(platform::DecodeGroupJournal(later.data(), later.size(), &read, &error));
}

// The step up to the data folder is the Maps folder's alone.
TEST(GroupJournal, OnlyAMapsFolderReachesUp)
{
    // From a folder named Maps, in any letter case and with or without a trailing slash, one step
    // up is allowed. From the data folder, the only way down is into Maps. "Mapsx" fails, so the
    // whole last folder name must match.
    EXPECT_TRUE(platform::TargetWithinGroup("/data/Maps", "../Quay.zra"));
    EXPECT_TRUE(platform::TargetWithinGroup("/data/maps/", "../Quay.zra"));
    EXPECT_TRUE(platform::TargetWithinGroup("/data", "Maps/Quay.bmp"));
    EXPECT_FALSE(platform::TargetWithinGroup("/data", "../outside.txt"));
    EXPECT_FALSE(platform::TargetWithinGroup("/data/Mapsx", "../outside.txt"));
}

// A journal is taken only for the files of the save it is named after: a scenario with its two lists (in any letter
// case, put in place or removed), or an area map with its picture in Maps, seen from either folder.
TEST(GroupJournal, AJournalFitsOnlyTheSaveItIsNamedAfter)
{
    using E = platform::SGroupJournal::Entry;
    // zri is the file the journal is named after; in every fitting case it is the last entry. csv
    // is written in upper case to show that letter case is ignored when lists are matched to the
    // scenario.
    const E zri{"Quay.zri", "Quay.zri.~1-2.tmp", "", 1, 2};
    const E csv{"QUAY.csv", "QUAY.csv.~1-3.tmp", "", 1, 2};
    const E scoresGo{"Quay Scores.csv", "", "Quay Scores.csv.~1-4.tmp", 0, 0};
    const E zra{"Quay.zra", "Quay.zra.~1-5.tmp", "", 1, 2};
    const E zraUp{"../Quay.zra", "Quay.zra.~1-5.tmp", "", 1, 2};
    // The picture sits in a lower-case "maps" folder with an upper-case extension, and still fits
    // its area map.
    const E bmp{"maps/quay.BMP", "quay.BMP.~1-6.tmp", "", 1, 2};
    // bmpHere and zraUp are the same save seen from Maps, where the area map is one step up.
    const E bmpHere{"Quay.bmp", "Quay.bmp.~1-6.tmp", "", 1, 2};
    const struct {
        const char* what;
        const char* folder;
        const char* name;
        std::vector<E> entries;
        bool fits;
    } cases[] = {
        {"a scenario with its lists", "/data", "Quay.zri.~1-9.journal", {csv, scoresGo, zri}, true},
        {"an area map with its picture", "/data", "Quay.zra.~1-9.journal", {bmp, zra}, true},
        {"the same from Maps", "/data/Maps", "Quay.zra.~1-9.journal", {bmpHere, zraUp}, true},
        {"named after another file", "/data", "Other.zri.~1-9.journal", {csv, zri}, false},
        {"its own file not last", "/data", "Quay.zri.~1-9.journal", {zri, csv}, false},
        {"its own file removed",
         "/data",
         "Quay.zri.~1-9.journal",
         {{"Quay.zri", "", "Quay.zri.~1-2.tmp", 0, 0}},
         false},
        {"a list of another scenario",
         "/data",
         "Quay.zri.~1-9.journal",
         {{"Other.csv", "Other.csv.~1-3.tmp", "", 1, 2}, zri},
         false},
        {"a list twice", "/data", "Quay.zri.~1-9.journal", {csv, csv, zri}, false},
        {"a picture of a scenario",
         "/data",
         "Quay.zri.~1-9.journal",
         {{"Maps/Quay.zri.bmp", "Quay.zri.bmp.~1-6.tmp", "", 1, 2}, zri},
         false},
        {"a picture with lists",
         "/data",
         "Quay.zra.~1-9.journal",
         {{"Quay.csv", "Quay.csv.~1-3.tmp", "", 1, 2}, bmp, zra},
         false},
        {"a picture removed",
         "/data",
         "Quay.zra.~1-9.journal",
         {{"Maps/Quay.bmp", "", "Quay.bmp.~1-6.tmp", 0, 0}, zra},
         false},
        {"a list from Maps",
         "/data/Maps",
         "Quay.zri.~1-9.journal",
         {{"../Quay.csv", "Quay.csv.~1-3.tmp", "", 1, 2}, {"../Quay.zri", "Quay.zri.~1-2.tmp", "", 1, 2}},
         false},
        {"another map's picture",
         "/data",
         "Quay.zra.~1-9.journal",
         {{"Maps/Other.bmp", "Other.bmp.~1-6.tmp", "", 1, 2}, zra},
         false},
    };
    // Only the entries matter here; each is judged against the folder and the journal name of its
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SGroupJournal j;
        j.entries = c.entries;
        std::string why;
        EXPECT_EQ(platform::JournalFitsItsSave(c.folder, c.name, j, &why), c.fits) << why;
        // A reason is given exactly when the journal does not fit, and only then.
        EXPECT_EQ(why.empty(), c.fits);
    }
}

TEST(GroupJournal, JournalNames)
{
    // IsJournalName takes the writer's process id from "<name>.~<pid>-<number>.journal".
    long pid = 0;
    EXPECT_TRUE(platform::IsJournalName("Quay.zri.~4321-7.journal", &pid));
    EXPECT_EQ(pid, 4321);
    // Refused: a plain name, a temporary, an empty base name, a missing number after the id, an id
    // that is not digits, and a temporary of a journal.
    for (const char* name : {"Quay.zri", "Quay.zri.~4321-7.tmp", ".~1-2.journal", "Quay.zri.~4321.journal",
                             "Quay.zri.~a-7.journal", "Quay.zri.~4321-7.journal.~4321-8.tmp"})
        EXPECT_FALSE(platform::IsJournalName(name)) << name;
}

} // namespace
