// The players' log: wrapping, paging, the store rules, trimming, the "ZR-Log.txt" lines and reading them back.
#include "game/app/MessageLog.h"
#include "game/screens/art/ScreenKit.h"
#include "game/screens/hud/HUD.h"
#include "GameFixture.h"
#include "core/world/ScenarioData.h"
#include "core/events/ZREventsData.h"
#include "core/util/ByteStream.h"
#include "platform/display/PixelSurface.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "support/CharacterCutWrap.h"

namespace {

class MessageLogTest : public GameFixture {};

TEST(WrapTextTest, CharacterTable)
{
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> pieces;
    };
    const std::string word9 = "abcdefgh "; // 9 characters with its blank
    std::string hundred;
    for (int i = 0; i < 11; ++i)
        hundred += word9;
    hundred += "x"; // 100 characters
    const Case cases[] = {
        {"short line", 40, {"short line"}},
        {std::string(56, 'a'), 40, {std::string(56, 'a')}},
        {std::string(57, 'a'), 40, {std::string(57, 'a')}},
        {std::string(60, 'a'), 40, {std::string(57, 'a'), "aaa"}},
        {hundred, 40, {hundred.substr(0, 53), hundred.substr(54)}},
        {std::string(70, 'b') + " c", 60, {std::string(70, 'b') + " c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CMessageLog::WrapText(c.text, c.width), c.pieces);
    }
}

TEST(WrapTextTest, HundredCharacterChatInLobbyWidthIsThreeLines)
{
    std::string text;
    while (text.size() < 100)
        text += "word ";
    text.resize(99);
    auto pieces = CMessageLog::WrapText(text, 20); // pieces of at most 37
    ASSERT_EQ(pieces.size(), 3u);
    for (const auto& p : pieces) {
        EXPECT_LE(p.size(), 37u);
        EXPECT_NE(p.back(), ' ');
    }
}

TEST(WrapTextTest, PixelWrapWithRealFont)
{
    auto font = platform::gdi::Font::Create({14, platform::gdi::FW_NORMAL, false, "Arial", true});
    ASSERT_TRUE(font);
    platform::PixelSurface surface;
    ASSERT_TRUE(surface.Create(8, 8));
    platform::gdi::DeviceContext dc(surface);
    dc.SelectFont(font.get());
    auto measure = [&](const std::string& s) {
        SIZE size{};
        dc.GetTextExtentPoint32(s.c_str(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    const int width = 150;
    const std::string text = "  The fire on Main Street has spread to the warehouse beside the river bank "
                             "Supercalifragilisticexpialidociousandmore";
    auto lines = CMessageLog::WrapTextToWidth(text, width, measure);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const auto& l : lines) {
        EXPECT_LT(measure(l), width) << l;
        EXPECT_FALSE(l.empty());
        EXPECT_NE(l.front(), ' ');
        EXPECT_NE(l.back(), ' ');
        joined += l;
    }
    std::string squeezed;
    for (char ch : text)
        if (ch != ' ')
            squeezed += ch;
    std::string joinedSqueezed;
    for (char ch : joined)
        if (ch != ' ')
            joinedSqueezed += ch;
    EXPECT_EQ(joinedSqueezed, squeezed); // nothing lost, the long word cut into pieces
}

// Runs of consecutive widths, so each break lands on an exact fit, one pixel short of it and one over, in the
// panels' fonts; Windows-1252 bytes of wide letters, accents, dashes and bytes the font draws with no advance.
TEST(WrapTextTest, SearchedBreaksMatchTheCharacterByCharacterCut)
{
    using platform::gdi::Font;
    std::vector<std::unique_ptr<Font>> fonts;
    fonts.push_back(Font::Create({14, platform::gdi::FW_NORMAL, false, "Arial", true}));
    fonts.push_back(Font::Create({14, platform::gdi::FW_BOLD, false, "Arial", true}));
    std::string longWord;
    while (longWord.size() < 400)
        longWord += "Wmil\xE9\x97";
    longWord.resize(400);
    const std::string cases[] = {
        "",
        "   ",
        "a",
        std::string(40, 'W'),
        "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii lllllllllllllllllllllllllll W",
        "Trainee: " + longWord.substr(0, 250),
        "0950 : Fire on Main Street " + longWord.substr(0, 120) + " spreads  to the   warehouse ",
        std::string("  caf\xE9 \x80\x80\x80 na\xEFve \x96\x97\x97 stra\xDF") + "e " + std::string(30, '\x81') + " end",
        std::string(20, '\x81') + "x" + std::string(20, '\x81'),
        "a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i j k l m n o p q r s t u v w x y z",
    };
    for (const auto& font : fonts) {
        ASSERT_TRUE(font);
        int calls = 0;
        const auto measure = [&](const std::string& s) {
            ++calls;
            return MeasureText(font.get(), s);
        };
        for (const std::string& text : cases) {
            // Short texts at every width to past their whole; long ones, where the character cut is slow, at
            // every width of a band of panel widths and a few more.
            std::vector<int> widths;
            if (text.size() <= 150) {
                for (int width = -1; width <= MeasureText(font.get(), text) + 2; ++width)
                    widths.push_back(width);
            } else {
                for (int width = 320; width < 352; ++width)
                    widths.push_back(width);
                widths.insert(widths.end(), {200, 560});
            }
            for (int width : widths) {
                const auto expected = WrapOneMeasurePerCharacter(text, width, measure);
                ASSERT_EQ(CMessageLog::WrapTextToWidth(text, width, measure), expected)
                    << "width " << width << " text \"" << text << "\"";
            }
        }
        // A 400-character word cut for a 360-pixel panel takes a few measures a line, not one per character.
        calls = 0;
        const auto pieces = CMessageLog::WrapTextToWidth(longWord, 360, measure);
        EXPECT_GT(pieces.size(), 5u);
        EXPECT_LT(calls, 20 * static_cast<int>(pieces.size()));
    }
}

// The pieces of one message, stored wrapped for another panel, are joined and wrapped again for the panel that
// draws them; different messages (or a colour that changes) stay apart; rows keep their message's first line. Without
// a width each stored line is a row.
TEST(WrapTextTest, ListRowsRewrapEachMessageForThePanel)
{
    auto line = [](const char* text, int message, uint32_t colour = 1) {
        CLogLine l;
        l.strText = text;
        l.nMessage = message;
        l.crColour = colour;
        return l;
    };
    const auto chars = [](const std::string& s) { return static_cast<int>(s.size()); };
    const std::vector<CLogLine> view = {line("aa bb", 1), line("cc dd", 1), line("ee", 2),
                                        line("ff", 2, 9), line("gg", 0),    line("hh", 0)};
    struct Case {
        int width;
        std::vector<std::pair<std::string, int>> rows;
    } cases[] = {
        {20, {{"aa bb cc dd", 0}, {"ee", 2}, {"ff", 3}, {"gg", 4}, {"hh", 5}}},
        {6, {{"aa bb", 0}, {"cc dd", 0}, {"ee", 2}, {"ff", 3}, {"gg", 4}, {"hh", 5}}},
        {3, {{"aa", 0}, {"bb", 0}, {"cc", 0}, {"dd", 0}, {"ee", 2}, {"ff", 3}, {"gg", 4}, {"hh", 5}}},
        {0, {{"aa bb", 0}, {"cc dd", 0}, {"ee", 2}, {"ff", 3}, {"gg", 4}, {"hh", 5}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, int>> got;
        for (const CPanelRow& row : CMessageLog::WrapListToWidth(view, c.width, chars))
            got.emplace_back(row.strText, row.nLine);
        EXPECT_EQ(got, c.rows) << "width " << c.width;
    }
}

// A panel's pages stay those of the whole list wrapped afresh while lines are added, a message's lines one by one, and
// past the trim at the log's capacity, also when the panel last drew a shorter list before it.
TEST(LogPagerTest, PagesOfAGrowingListAreThoseOfTheWholeList)
{
    const CLogPanel panel{60, 7, [](const std::string& t) { return static_cast<int>(t.size()) * 6; }};
    CLogList list;
    CLogPager kept;
    auto page = [&](CLogPager& pager, int pos) {
        std::vector<std::string> rows;
        for (const CPageRow& row : pager.Page(list, pos, panel))
            rows.push_back(row.strText + "@" + std::to_string(row.nLine));
        return rows;
    };
    bool trimmed = false;
    for (int n = 1; list.nRemovals == 0 || n % 50 != 0; ++n) {
        ++list.nCounter;
        for (int piece = 0; piece <= n % 3; ++piece) {
            list.Add({"message " + std::to_string(n) + " piece " + std::to_string(piece), list.nCounter, 0, 1}, false);
            // Not drawn from about 600 lines until the trim has dropped 750.
            if (n > 300 && list.nRemovals == 0)
                continue;
            const int pos = n % 5 == 0 ? list.Count() - 3 : list.nScroll;
            const std::vector<std::string> got = page(kept, pos);
            // A fresh wrap of the whole list now and then, and first after the trim, at the position and at the top.
            if (n % 23 == 0 || (list.nRemovals != 0 && !trimmed)) {
                trimmed = list.nRemovals != 0;
                CLogPager fresh;
                ASSERT_EQ(got, page(fresh, pos)) << "message " << n << " piece " << piece;
                ASSERT_EQ(page(kept, 0), page(fresh, 0)) << "message " << n << " piece " << piece;
            }
        }
    }
    EXPECT_TRUE(trimmed);
}

TEST_F(MessageLogTest, StoreRulesByRoleAndKind)
{
    CGame& game = MakeGame(false);
    game.GetLocalPlayerInfo()->uRoleFlags = 1;
    game.m_uMode |= kModeRunning;
    game.AddMessage("not for me", 4, kMsgChat, 0, 5);
    EXPECT_EQ(game.m_log.m_messages.Count(), 0);
    EXPECT_TRUE(m_sounds.empty());
    game.AddMessage("for me", 1, kMsgChat, 0, 5);
    EXPECT_EQ(game.m_log.m_messages.Count(), 1);
    EXPECT_EQ(m_sounds, std::vector<int>{20});
    game.AddMessage("everyone", -1, kMsgEvent, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_events.Count(), 1);
    EXPECT_EQ(m_sounds.back(), 19);
    EXPECT_EQ(game.m_log.m_messages.aLines.back().crColour, kColourEvent);
    game.AddMessage("hidden", -1, kMsgHiddenEvent, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.Count(), 2); // not stored without the show-hidden flag
    game.m_bShowHidden = true;
    game.AddMessage("hidden", -1, kMsgHiddenEvent, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.Count(), 3);
    EXPECT_EQ(game.m_log.m_events.Count(), 1); // hidden events take no place in the events view
    game.AddMessage("review", -1, kMsgReview, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.Count(), 3);
    EXPECT_EQ(game.m_log.m_aReview.size(), 1u);
}

// A notice to one section chief: the single player holds every role; a networked player without it does not.
TEST_F(MessageLogTest, SinglePlayKeepsNoticesToEverySection)
{
    CGame& game = MakeGame(false);
    game.GetLocalPlayerInfo()->uRoleFlags = 0x3 | 0x400; // the agencies and the command role
    game.m_uMode |= kModeRunning | kModeSingle;
    game.AddMessage("to Planning", 0x4000, kMsgEvent, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.Count(), 1);
    game.m_uMode = (game.m_uMode & ~kModeSingle) | kModeNetworked;
    game.AddMessage("to Planning", 0x4000, kMsgEvent, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.Count(), 1);
}

// The HUD's message filters: hidden events are kept once asked for; events only pages the event log.
TEST_F(MessageLogTest, MessageFiltersPickHiddenEventsAndTheEventsView)
{
    CGame& game = MakeGame(false);
    game.m_uMode |= kModeRunning;
    game.AddMessage("chat", -1, kMsgChat, 0, kSenderSystem);
    game.AddMessage("hidden one", -1, kMsgHiddenEvent, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.Count(), 1);
    game.SetMessageFilters(kMsgFilterHidden);
    game.AddMessage("hidden two", -1, kMsgHiddenEvent, 0, kSenderSystem);
    game.AddMessage("event", -1, kMsgEvent, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.Count(), 3);
    EXPECT_EQ(game.FillMessageLogView(), 3);
    game.SetMessageFilters(kMsgFilterEventsOnly);
    EXPECT_FALSE(game.m_bShowHidden);
    EXPECT_TRUE(game.m_uMessageState & 1);
    ASSERT_EQ(game.FillMessageLogView(), 1);
    EXPECT_NE(game.GetViewLines()[0].strText.find("event"), std::string::npos);
    game.SetMessageFilters(0);
    EXPECT_FALSE(game.m_uMessageState & 1);
    EXPECT_EQ(game.FillMessageLogView(), 3);
}

// Stored colours are shown dark in play and bright in the front end; backgrounds alternate by message number.
TEST_F(MessageLogTest, EntryColoursAndStyles)
{
    CGame& game = MakeGame(false);
    for (uint32_t c : {0x0A0AC8u, 0x0A0A64u, 0x0AC80Au, 0x0A640Au, 0xC8C8C8u, 0x0A0A0Au, 0xC85555u})
        game.m_log.WriteAAREvent({"x"}, "x", c, kMsgChat, kSenderSystem, true, false, 0);
    struct Case {
        uint32_t mode;
        std::vector<uint32_t> colours;
    };
    const Case cases[] = {
        {kModeRunning, {0x0A0A64, 0x0A0A64, 0x0A640A, 0x0A640A, 0x0A0A0A, 0x0A0A0A, 0xC85555}},
        {0, {0x0A0AC8, 0x0A0AC8, 0x0AC80A, 0x0AC80A, 0xC8C8C8, 0xC8C8C8, 0xC85555}},
    };
    for (const auto& c : cases) {
        game.m_uMode = c.mode;
        ASSERT_EQ(game.FillMessageLogView(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(game.GetLogEntryColour(i), c.colours[static_cast<size_t>(i)]) << c.mode << " line " << i;
        uint32_t back = 1;
        int style = 0;
        game.GetLogEntryStyle(0, back, style); // message 1: odd
        EXPECT_EQ(style, c.mode ? 2 : 1);
        EXPECT_EQ(back, c.mode ? 0xFFF3E8u : 0u);
        game.GetLogEntryStyle(1, back, style); // message 2: even
        EXPECT_EQ(style, 2);
        EXPECT_EQ(back, c.mode ? 0xE8D5CAu : 0x2D2D2Du);
    }
}

// Scrolling stops at both ends with the refusal sound; pages and the ends clamp to the log.
TEST_F(MessageLogTest, ScrollingStopsAtItsLimits)
{
    CGame& game = MakeGame(false);
    game.ScrollMessageLog(0);
    EXPECT_EQ(m_sounds, (std::vector<int>{2})); // an empty log
    for (int i = 0; i < 30; ++i)
        game.m_log.WriteAAREvent({std::to_string(i)}, "", 0, kMsgChat, kSenderSystem, true, false, 0);
    const int page = game.GetMessagePageSize();
    struct Case {
        int kind;
        int messageAt, messageSound;
    };
    // From the end: down refused; page up; top; up refused at the top; page down; bottom.
    const Case cases[] = {
        {1, 30, 2}, {2, 30 - page, 0}, {4, page, 0}, {0, page, 2}, {3, 2 * page, 0}, {5, 30, 0},
    };
    for (const auto& c : cases) {
        m_sounds.clear();
        game.ScrollMessageLog(c.kind);
        EXPECT_EQ(game.m_log.m_messages.nScroll, c.messageAt) << "kind " << c.kind;
        EXPECT_EQ(m_sounds, (std::vector<int>{c.messageSound})) << "kind " << c.kind;
    }
}

TEST_F(MessageLogTest, PrefixAndDefaultColours)
{
    CGame& game = MakeGame(false);
    game.AddMessage("hello", -1, kMsgChat, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.aLines[0].strText, "Single Player:  hello");
    EXPECT_EQ(game.m_log.m_messages.aLines[0].crColour, kColourOwnFrontEnd);
    game.AddMessage("hi", -1, kMsgChat, 0, 7);
    EXPECT_EQ(game.m_log.m_messages.aLines[1].strText, "Unknown Name:  hi");
    EXPECT_EQ(game.m_log.m_messages.aLines[1].crColour, kColourOtherPlayer);
    game.m_nStartTime = 950;
    game.m_bShowHidden = true;
    game.AddMessage("boom", -1, kMsgHiddenEvent, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.aLines[2].strText, "H 0950 :  boom");
}

// A notice that comes before any scenario is known (a player joining in the lobby) carries no "0000"; once a
// scenario is loaded, its start time stamps notices until its clock runs.
TEST_F(MessageLogTest, NoticesBeforeAnyScenarioCarryNoTime)
{
    CGame& game = MakeGame(false);
    game.AddMessage("Bob has joined the game", -1, kMsgEvent, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.aLines.back().strText, "Bob has joined the game");
    game.m_pScenario = std::make_unique<CScenarioData>();
    game.m_pScenario->m_pEvents = new CZREventsData();
    game.m_pScenario->m_pEvents->m_nGameStartTime = 930;
    game.AddMessage("Ann has joined the game", -1, kMsgEvent, 0, kSenderSystem);
    EXPECT_EQ(game.m_log.m_messages.aLines.back().strText, "0930 :  Ann has joined the game");
}

TEST_F(MessageLogTest, LongTextIsCutToOneLine)
{
    CGame& game = MakeGame(false);
    game.AddMessage(std::string(600, 'q'), -1, kMsgChat, 0, kSenderSystem);
    size_t total = 0;
    for (const auto& l : game.m_log.m_messages.aLines)
        total += l.strText.size();
    EXPECT_LE(total, kLogLineMax);
}

TEST_F(MessageLogTest, TrimmingDropsOldestHalf)
{
    CMessageLog log;
    for (int i = 0; i < 1499; ++i)
        log.WriteAAREvent({"line " + std::to_string(i)}, "", 0, kMsgEvent, kSenderSystem, true, false, 0);
    EXPECT_EQ(log.m_messages.Count(), 1499);
    EXPECT_EQ(log.m_messages.nScroll, 1499);
    log.WriteAAREvent({"last"}, "", 0, kMsgEvent, kSenderSystem, true, false, 0);
    EXPECT_EQ(log.m_messages.Count(), 750);
    EXPECT_EQ(log.m_messages.nScroll, 750);
    EXPECT_EQ(log.m_messages.aLines.front().strText, "line 750");
    EXPECT_EQ(log.m_events.Count(), 750);
    for (int i = 0; i < 1500; ++i)
        log.WriteAAREvent({"r"}, "review", 0, kMsgReview, kSenderSystem, false, false, 0);
    EXPECT_EQ(log.m_aReview.size(), 750u);
    EXPECT_LE(log.m_nReviewScroll, 750);
}

TEST_F(MessageLogTest, PageOfLargestPanel)
{
    CMessageLog log;
    for (int i = 0; i < 50; ++i)
        log.WriteAAREvent({std::to_string(i)}, "", 0, kMsgChat, kSenderSystem, true, false, 0);
    auto view = log.FillView(39, false);
    ASSERT_EQ(view.size(), 39u);
    EXPECT_EQ(view.front().strText, "11");
    EXPECT_EQ(view.back().strText, "49");
    log.m_messages.nScroll = 3;
    EXPECT_EQ(log.FillView(7, false).size(), 3u);
}

TEST_F(MessageLogTest, ScoreChangeWithoutReviewEntryIsIgnored)
{
    CGame& game = MakeGame(false);
    CByteWriter w;
    w.WriteI32(2);
    w.WriteI32(5);
    w.WriteI32(-3);
    w.WriteI32(0);
    w.WriteI32(100);
    w.WriteFixedString("text", 60);
    game.m_uMode |= kModeRunning;
    game.PostGameMessage(kGmScoreChange, w.Bytes(), w.Size());
    EXPECT_TRUE(game.m_log.m_aReview.empty());
}

TEST_F(MessageLogTest, LogFileLinesAndReadBack)
{
    CGame& game = MakeGame(true);
    game.m_uMode |= kModeRunning;
    game.m_nTimeOfDay = 950;
    game.m_bShowHidden = true;
    game.AddMessage("chat line", -1, kMsgChat, 0, kSenderSystem);
    game.AddMessage("fire!", -1, kMsgEvent, 0, kSenderSystem);
    game.AddMessage("secret", -1, kMsgHiddenEvent, 0, kSenderSystem);
    game.AddMessage("Bomb defused", -1, kMsgReview, kColourEvent, kSenderSystem);
    CByteWriter w;
    w.WriteI32(2);
    w.WriteI32(5);
    w.WriteI32(-3);
    w.WriteI32(0);
    w.WriteI32(1200);
    w.WriteFixedString("Defuse, bonus", 60);
    game.PostGameMessage(kGmScoreChange, w.Bytes(), w.Size());
    ASSERT_EQ(game.m_log.m_aReview.size(), 1u);
    EXPECT_EQ(game.m_log.m_aReview[0].rec.nZR, 5);
    EXPECT_EQ(game.m_log.m_aReview[0].rec.strScoreText, "Defuse, bonus");

    const std::string expected = "Msg,Black,Single Player:  chat line\n"
                                 "Event,Red,0950 :  fire!\n"
                                 "Hidden Event,Red,H 0950 :  secret\n"
                                 "AAR Event,Red,Bomb defused\n"
                                 "Score,Defuse, bonus,0950 , ZR, +5, Safety, -3, Media, +0, Cost, +1200, \n";
    const auto path = m_dir / "ZR-Log.txt";
    EXPECT_EQ(ReadText(path), expected);

    ASSERT_TRUE(game.LoadAAREvents(path.string()));
    EXPECT_EQ(game.m_log.m_messages.Count(), 3);
    EXPECT_EQ(game.m_log.m_messages.aLines[0].nKind, kMsgChat);
    EXPECT_EQ(game.m_log.m_messages.aLines[0].crColour, kColourOwnInPlay);
    EXPECT_EQ(game.m_log.m_messages.aLines[2].nKind, kMsgHiddenEvent);
    EXPECT_EQ(game.m_log.m_events.Count(), 2); // hidden events show in the events view after a reload
    ASSERT_EQ(game.m_log.m_aReview.size(), 1u);
    const CReviewRecord& rec = game.m_log.m_aReview[0].rec;
    EXPECT_EQ(game.m_log.m_aReview[0].strText, "Bomb defused");
    EXPECT_EQ(rec.nTime, 950);
    EXPECT_EQ(rec.nZR, 5);
    EXPECT_EQ(rec.nSafety, -3);
    EXPECT_EQ(rec.nMedia, 0);
    EXPECT_EQ(rec.nCost, 1200);
    // The file is open for appending again.
    game.AddMessage("after", -1, kMsgChat, 0, kSenderSystem);
    EXPECT_EQ(ReadText(path), expected + "Msg,Black,Single Player:  after\n");
}

// The stored lines of a list, grouped by the message they belong to.
std::vector<std::vector<std::string>> StoredMessages(const CLogList& list)
{
    std::vector<std::vector<std::string>> messages;
    for (size_t i = 0; i < list.aLines.size(); ++i) {
        if (i == 0 || list.aLines[i].nMessage != list.aLines[i - 1].nMessage)
            messages.emplace_back();
        messages.back().push_back(list.aLines[i].strText);
    }
    return messages;
}

// A message told over several lines is read back from the file as one: chat, events and this machine's notices
// (which have no name in front) alike.
TEST_F(MessageLogTest, AMessageOverSeveralLinesIsReadBackAsOne)
{
    CGame& game = MakeGame(true);
    game.m_uMode |= kModeRunning;
    game.m_nTimeOfDay = 930;
    game.SetTextMeasure([](const std::string& t) { return static_cast<int>(t.size()); }, 24);
    game.AddMessage("Engine 3 to the east gate of the rail yard", -1, kMsgChat, 0, kSenderSystem);
    game.AddMessage("911 call: a tanker has overturned on Route 9", -1, kMsgEvent, 0, kSenderSystem);
    game.AddMessage("The game is saved as \"Noon\", but the Saves folder cannot be synced", -1, kMsgChat, 0,
                    kSenderNotice);
    game.AddMessage("ok", -1, kMsgChat, 0, 7);
    const auto told = StoredMessages(game.m_log.m_messages);
    const auto events = StoredMessages(game.m_log.m_events);
    ASSERT_EQ(told.size(), 4u);
    for (size_t m = 0; m + 1 < told.size(); ++m)
        ASSERT_GE(told[m].size(), 2u) << "message " << m << " takes one line";

    ASSERT_TRUE(game.LoadAAREvents((m_dir / "ZR-Log.txt").string()));
    EXPECT_EQ(StoredMessages(game.m_log.m_messages), told);
    EXPECT_EQ(StoredMessages(game.m_log.m_events), events);
    EXPECT_EQ(game.m_log.m_messages.nCounter, 4);
    EXPECT_EQ(game.m_log.m_events.nCounter, 1);
}

// Files written before a line going on with its message was marked: an event's lines are one message by the time in
// front of its first; chat lines, which cannot be told apart, stay a message each. A mark after a line of another
// kind, or after a review entry, begins a message.
TEST_F(MessageLogTest, ReadBackOfLinesWithoutAndWithTheMark)
{
    const struct {
        const char* what;
        std::string file;
        std::vector<std::vector<std::string>> messages;
    } cases[] = {
        {"an event",
         "Event,Red,0930 :  911 call: a tanker has\nEvent,Red,overturned on Route 9\nEvent,Red,0931 :  Engine 1\n",
         {{"0930 :  911 call: a tanker has", "overturned on Route 9"}, {"0931 :  Engine 1"}}},
        {"a hidden event",
         "Hidden Event,Red,H 0930 :  a leak\nHidden Event,Red,below the tank\n",
         {{"H 0930 :  a leak", "below the tank"}}},
        {"unmarked chat",
         "Msg,Black,Ann:  hello there\nMsg,Black,how are you\n",
         {{"Ann:  hello there"}, {"how are you"}}},
        {"marked chat",
         "Msg,Black,Ann:  hello there\nMsg,Black, how are you\nMsg,Black,Bob:  fine\n",
         {{"Ann:  hello there", "how are you"}, {"Bob:  fine"}}},
        {"marks after other lines",
         "Msg,Black,Ann:  hi\nEvent,Red, smoke\nAAR Event,Red,x\nEvent,Red, fire\n",
         {{"Ann:  hi"}, {"smoke"}, {"fire"}}},
    };
    for (const auto& c : cases) {
        CMessageLog log;
        log.LoadAAREventsFromText(c.file);
        EXPECT_EQ(StoredMessages(log.m_messages), c.messages) << c.what;
        EXPECT_EQ(log.m_messages.nCounter, static_cast<int>(c.messages.size())) << c.what;
    }
}

TEST_F(MessageLogTest, ReadBackSkipsMalformedLines)
{
    CMessageLog log;
    log.LoadAAREventsFromText("garbage\n"
                              "Msg,Black\n"
                              "AAR Event,Red,first\n"
                              "Event,Red,not a score line\n"
                              "AAR Event,Red,second\n"
                              "Score,x,abc , ZR, +1, Safety, +2, Media, +3, Cost, +4, \n"
                              "Unknown,Red,text\n" +
                              std::string(5000, 'z') +
                              "\n"
                              "msg,black,ok\n");
    ASSERT_EQ(log.m_aReview.size(), 2u);
    EXPECT_EQ(log.m_aReview[0].strText, "first");
    EXPECT_EQ(log.m_aReview[1].rec.nZR, 0); // malformed score line: the entry keeps zeros
    ASSERT_EQ(log.m_messages.Count(), 2);
    EXPECT_EQ(log.m_messages.aLines[0].strText, "not a score line");
    EXPECT_EQ(log.m_messages.aLines[1].strText, "ok");
}

} // namespace

namespace {

TEST_F(MessageLogTest, InPlayLinesWrapToTheHudPanelWidth)
{
    CGame& game = MakeGame(false);
    game.InitDisplay(nullptr);
    game.m_uMode |= kModeSingle;
    ASSERT_TRUE(game.StartScenario());
    ASSERT_TRUE(game.m_pHUD);
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "incident ";
    const int lines = game.AddMessage(text, -1, kMsgChat, 0, kSenderSystem);
    EXPECT_GE(lines, 2);
    for (const auto& l : game.m_log.m_messages.aLines)
        EXPECT_LT(game.m_pHUD->MeasureMessageText(l.strText), game.m_pHUD->MessagePanelWidth());
}

} // namespace
