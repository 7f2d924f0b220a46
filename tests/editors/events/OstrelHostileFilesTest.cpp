// Ostrel given a pipe where it reads a file: an events file opened or imported, a unit table read at the start. Each
// is refused at once, as a file that is not there; it held the editor until another program wrote to the pipe.
#include "OstrelFilesSupport.h"
#include "editors/events/model/EventsDocument.h"
#include "editors/events/model/EventsModel.h"
#include "support/PipeInTheWay.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace ostrel_test;

namespace {

TEST(OstrelModelHostileFiles, APipeGivenAsAnEventsFileIsRefusedAtOnce)
{
    const CIdCounters counters = CIdCounters::Current();
    const std::string folder = CaseFolder("model-pipe-events");
    COstrelDocument doc(folder);
    COstrelError error;
    ASSERT_TRUE(doc.Load(folder + "/Millbrook.zre", false, &error));
    const size_t events = doc.GetEventsData()->m_lstEvents.size();
    fixtures::PipeInTheWay pipe(folder + "/Trap.zre");
    ASSERT_TRUE(pipe.Made());
    for (bool import : {false, true}) {
        SCOPED_TRACE(import ? "import" : "open");
        COstrelError failure;
        EXPECT_FALSE(doc.Load(folder + "/Trap.zre", import, &failure));
        EXPECT_EQ(failure.text, "Failed to open file:\n" + folder + "/Trap.zre\n\nIt is not a file.");
    }
    EXPECT_FALSE(pipe.Released());
    EXPECT_EQ(doc.GetPath(), folder + "/Millbrook.zre");
    EXPECT_EQ(doc.GetEventsData()->m_lstEvents.size(), events);
    counters.Restore();
}

TEST(OstrelModelHostileFiles, APipeInAUnitTablesPlaceIsToldMissingAtOnce)
{
    const std::string folder = CaseFolder("model-pipe-unit-table");
    fs::remove(folder + "/" + kUnitTableFiles[1]);
    fixtures::PipeInTheWay pipe(folder + "/" + kUnitTableFiles[1]);
    ASSERT_TRUE(pipe.Made());
    COstrelDocument doc(folder);
    EXPECT_EQ(doc.LoadUnitTables(), std::vector<std::string>{folder + "/" + kUnitTableFiles[1]});
    EXPECT_FALSE(pipe.Released());
    EXPECT_FALSE(doc.GetUnitName(0, 0).empty()); // the other tables are read
}

} // namespace
