// Tests of Ostrel's windows, driven through the real dialogs: File commands, the lists, title, times and intro,
// zones, events and triggers, import, save flows and bad input, and a picture of the main dialog.
#include "OstrelFilesSupport.h"

#include "core/events/ConditionKinds.h"
#include "editors/common/MenuInput.h"
#include "editors/common/ModalAnswers.h"
#include "editors/common/ScriptedPrompts.h"
#include "editors/common/ui/ListHelpers.h"
#include "editors/common/ui/Text.h"
#include "editors/common/ui/TimeEdit.h"
#include "editors/events/model/EventsDocument.h"
#include "editors/events/model/EventsModel.h"
#include "editors/events/ui/OstrelApp.h"
#include "editors/events/ui/OstrelDlg.h"
#include "platform/system/FileLayer.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWizard>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

using namespace ostrel_test;
namespace fs = std::filesystem;

namespace {

// Each test calls Start first, since every helper dereferences the dialog or the document it
// creates. TearDown destroys the dialog before the document because the dialog was built over a
// reference to the document. It then restores the id counters captured when the fixture was
// constructed, before Start ran.
class Ostrel : public ::testing::Test {
protected:
    void Start(const std::string& caseName)
    {
        // The case folder is where the fixture's Millbrook.zre and the unit tables are read from,
        // and every file a test writes goes there too.
        m_folder = CaseFolder(caseName);
        m_pDocument = std::make_unique<COstrelDocument>(m_folder);
        m_pDocument->LoadUnitTables();
        // Unit tables and condition hooks are set up on the document before the dialog exists, so
        // the dialog is built over a document that is already complete.
        m_pDocument->InstallConditionHooks();
        m_pDialog = std::make_unique<COstrelDlg>(*m_pDocument);
        m_pDialog->show();
    }
    void TearDown() override
    {
        // The order matters: the dialog holds a reference to the document, so the document must
        // not be destroyed while the dialog still exists.
        m_pDialog.reset();
        m_pDocument.reset();
        m_counters.Restore();
    }

    // Runs a menu command by its menu and item texts.
    void Menu(const char* menu, const char* item)
    {
        // The texts are compared exactly, mnemonic ampersand included, so callers pass "&File" and
        // "&Open". Top-level actions without a submenu are skipped.
        for (QAction* top : m_pDialog->GetMenuBar()->actions()) {
            if (top->text() != menu || !top->menu())
                continue;
            for (QAction* action : top->menu()->actions())
                if (action->text() == item) {
                    // trigger() runs the command synchronously, so every prompt or modal dialog it
                    // raises must already be scripted before Menu is called.
                    action->trigger();
                    return;
                }
        }
        // Reached only when no item matched. It records a non-fatal failure and the test goes on.
        ADD_FAILURE() << "no menu item " << menu << " " << item;
    }
    void Click(int id)
    {
        auto* button = GetDlgItem<QPushButton>(m_pDialog.get(), id);
        ASSERT_NE(button, nullptr) << id;
        // Clicking a disabled button with QTest does nothing, so without this check a disabled
        // command would pass unnoticed. These ASSERTs return only from Click, not from the calling
        // test.
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QListWidget* List(int id) const { return GetDlgItem<QListWidget>(m_pDialog.get(), id); }
    std::vector<std::string> Items(int id) const
    {
        std::vector<std::string> items;
        // List(id) is looked up on each pass; the item texts are collected in list order, top to
        // bottom.
        for (int i = 0; i < GetCount(List(id)); ++i)
            items.push_back(GetText(List(id), i));
        return items;
    }
    bool Select(int id, const std::string& text)
    {
        // FindStringExact gives -1 when the text is absent. That -1 is still passed to SetCurSel,
        // and false is returned, so callers must check the result.
        const int index = FindStringExact(List(id), text);
        SetCurSel(List(id), index);
        return index >= 0;
    }
    void OpenMillbrook(CScriptedPrompts& prompts)
    {
        // The open choice is queued before the menu command because the command consumes it during
        // trigger().
        prompts.ExpectOpenFile(m_folder + "/Millbrook.zre");
        Menu("&File", "&Open");
    }
    std::string Caption() const { return m_pDialog->windowTitle().toStdString(); }
    CZREventsData& Data() const { return *m_pDocument->GetEventsData(); }

    std::string m_folder;
    std::unique_ptr<COstrelDocument> m_pDocument;
    std::unique_ptr<COstrelDlg> m_pDialog;
    // Captured in the member initializer, so it holds the counters from before Start created any
    // document, event or zone.
    CIdCounters m_counters = CIdCounters::Current();
};

void SetText(QDialog& d, int id, const char* text)
{
    // Text is cleared and then typed key by key rather than set directly, so the edit gets the
    // same key events a user would produce. The ASSERT returns only from SetText.
    auto* edit = GetDlgItem<QLineEdit>(&d, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST_F(Ostrel, OpensMillbrookListsItAndLooksRight)
{
    Start("open");
    // Before any file is open the caption is the bare application name; opening adds " - " and the
    // file name.
    EXPECT_EQ(Caption(), "ZR Events Editor");
    CScriptedPrompts prompts;
    OpenMillbrook(prompts);
    EXPECT_EQ(Caption(), "ZR Events Editor - Millbrook.zre");
    // The open choice's filter is checked in its pipe-separated form, ending in a double pipe.
    EXPECT_EQ(prompts.Log().front().choice.filter, "ZR Events Files (*.ZRE)|*.ZRE|All Files (*.*)|*.*||");
    size_t defined = 0;
    for (const CZREvent* e : Data().m_lstEvents)
        defined += IsDefinedEvent(*e);
    EXPECT_EQ(Items(IDC_EVENTS_DEFINED).size(), defined);
    // The partial list must hold exactly the remaining events, so the two lists between them
    // account for every event by count.
    EXPECT_EQ(Items(IDC_EVENTS_PARTIAL).size(), Data().m_lstEvents.size() - defined);
    EXPECT_EQ(Items(IDC_ZONES).size(), Data().m_vZones.size());
    EXPECT_EQ(Items(IDC_TRIGGERS).size(), Data().m_mapArguments.size());
    EXPECT_GT(defined, 0u);
    auto events = Items(IDC_EVENTS_DEFINED);
    // The defined list must be sorted without regard to letter case, using the same CompareNoCase
    // comparison.
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
                               [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; }));
    EXPECT_EQ(FromQString(GetDlgItem<QLineEdit>(m_pDialog.get(), IDC_TITLE)->text()),
              Data().m_strOriginalScenarioTitle);
    for (int id : {IDC_TITLE, IDC_INTRO, IDC_MISC_DETAILS, IDC_EVENT_CREATE, IDC_ZONE_CREATE, IDC_TRIGGER_CREATE})
        EXPECT_TRUE(GetDlgItem<QWidget>(m_pDialog.get(), id)->isEnabled()) << id;

    // The dialog is grown to at least 720 by 560 before grabbing, so the saved picture has a fixed
    // minimum size whatever the size hint.
    m_pDialog->resize(m_pDialog->sizeHint().expandedTo(QSize(720, 560)));
    fs::create_directories(ZR_OSTREL_OUTPUT);
    EXPECT_TRUE(m_pDialog->grab().save(QString(ZR_OSTREL_OUTPUT) + "/Ostrel-Millbrook.png"));
}

TEST_F(Ostrel, EditsTitleTimesAndIntroThenSavesAs)
{
    Start("edit-details");
    CScriptedPrompts prompts;
    OpenMillbrook(prompts);
    auto* title = GetDlgItem<QLineEdit>(m_pDialog.get(), IDC_TITLE);
    title->setFocus();
    title->clear();
    // Return on an emptied title must neither clear the stored title nor mark the document
    // modified.
    QTest::keyClick(title, Qt::Key_Return); // an emptied title keeps the old one
    EXPECT_FALSE(Data().m_strOriginalScenarioTitle.empty());
    EXPECT_FALSE(m_pDocument->IsModified());
    // Leading and trailing spaces typed into the title are dropped when Return stores it.
    QTest::keyClicks(title, "  Millbrook Revisited ");
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(Data().m_strOriginalScenarioTitle, "Millbrook Revisited");
    EXPECT_TRUE(m_pDocument->IsModified());

    // The answers are used in order, one for each modal dialog run. The details dialog refuses the
    // first accept and stays open, so the second answer acts on that same dialog. It changes only
    // the end time, which is why the start stays 1400 and the end becomes 1530. The third answer
    // handles the intro dialog.
    CModalAnswers answers;
    answers
        .Then([](QDialog& d) {
            GetDlgItem<CTimeEdit>(&d, 1061)->SetHHMM(1400);
            GetDlgItem<CTimeEdit>(&d, 1062)->SetHHMM(1400);
            d.accept(); // refused: the dialog stays
        })
        .Then([](QDialog& d) {
            GetDlgItem<CTimeEdit>(&d, 1062)->SetHHMM(1530);
            d.accept();
        })
        .Then([](QDialog& d) {
            auto* edit = GetDlgItem<QPlainTextEdit>(&d, 1013);
            edit->setPlainText("Line one\nLine two");
            d.accept();
        });
    // Queued before the click because the refusal's message appears while the details dialog is
    // still running.
    prompts.ExpectMessage("Start time must be earlier than end time", IDOK, "Start/End Time Error");
    Click(IDC_MISC_DETAILS);
    EXPECT_EQ(Data().m_nGameStartTime, 1400);
    EXPECT_EQ(Data().m_nGameEndTime, 1530);
    Click(IDC_INTRO);
    // The line break typed in the intro editor is stored as "\r\n".
    EXPECT_EQ(Data().m_strIntroText, "Line one\r\nLine two");

    // The name is given without an extension, and the saved path gains ".zre".
    prompts.ExpectSaveFile(m_folder + "/Edited");
    Menu("&File", "Save &As...");
    EXPECT_EQ(m_pDocument->GetPath(), m_folder + "/Edited.zre");
    EXPECT_EQ(Caption(), "ZR Events Editor - Edited.zre");
    EXPECT_FALSE(m_pDocument->IsModified());
    // A separate document reads the saved file back, so the check covers what reached the disk,
    // not only what is held in memory.
    COstrelDocument reread(m_folder);
    COstrelError error;
    ASSERT_TRUE(reread.Load(m_folder + "/Edited.zre", false, &error));
    EXPECT_EQ(reread.GetEventsData()->m_strOriginalScenarioTitle, "Millbrook Revisited");
    EXPECT_EQ(reread.GetEventsData()->m_nGameStartTime, 1400);
    EXPECT_EQ(reread.GetEventsData()->m_strIntroText, "Line one\r\nLine two");
    // Saved: New asks nothing (an unscripted prompt would fail).
    Menu("&File", "&New");
    EXPECT_EQ(m_pDocument->GetPath(), "");
    // Only the time-error message was shown during the whole test; neither Save As nor New added
    // one.
    EXPECT_EQ(prompts.Messages().size(), 1u);
}

// Ostrel's File commands take the keys the other editors give them, and they work at once after Open, Save and
// Save As, with the focus still in the title just typed.
TEST_F(Ostrel, TheFileShortcutsAreTheOtherEditorsAndWorkAtOnce)
{
    Start("shortcuts");
    CScriptedPrompts prompts;
    prompts.ExpectOpenFile(m_folder + "/Millbrook.zre");
    // PickFromMenu reports whether the item was found, so a missing Open item stops the test here.
    ASSERT_TRUE(PickFromMenu(m_pDialog->GetMenuBar(), "&File", "&Open"));
    ASSERT_EQ(Caption(), "ZR Events Editor - Millbrook.zre");
    auto* title = GetDlgItem<QLineEdit>(m_pDialog.get(), IDC_TITLE);
    // No Return is pressed after retyping, so each shortcut below must save the text still sitting
    // in the focused title edit.
    auto retitle = [&](const char* text) {
        title->setFocus();
        title->selectAll();
        QTest::keyClicks(title, text);
    };
    // A failed reread returns the error text in place of the title, so a load failure shows up in
    // the failing expectation's output.
    auto titleIn = [&](const std::string& path) {
        COstrelDocument reread(m_folder);
        COstrelError error;
        return reread.Load(path, false, &error) ? reread.GetEventsData()->m_strOriginalScenarioTitle : error.text;
    };
    retitle("Keyed Title");
    // Ctrl+S on an opened file saves over it without any prompt.
    PressKeys(m_pDialog.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(titleIn(m_folder + "/Millbrook.zre"), "Keyed Title");

    retitle("Keyed Again");
    prompts.ExpectSaveFile(m_folder + "/Keyed");
    // Ctrl+Shift+S is Save As. The file name given without an extension becomes Keyed.zre, which
    // then names the window.
    PressKeys(m_pDialog.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(Caption(), "ZR Events Editor - Keyed.zre");
    EXPECT_EQ(titleIn(m_folder + "/Keyed.zre"), "Keyed Again");
    retitle("Keyed Twice");
    // After Save As, Ctrl+S writes to Keyed.zre, not to the Millbrook.zre first opened.
    PressKeys(m_pDialog.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(titleIn(m_folder + "/Keyed.zre"), "Keyed Twice");

    // Ctrl+N asks about an unsaved title first; Ctrl+O shows the open choice; Ctrl+Q is Exit.
    retitle("Unsaved");
    prompts.ExpectMessage("Do you want to save the changes you made?", IDNO, "ZR Events Editor");
    PressKeys(m_pDialog.get(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(m_pDocument->GetPath(), "");
    // The open choice comes back empty, so Ctrl+O opens nothing and only the choice itself is
    // checked.
    prompts.ExpectOpenFile("");
    PressKeys(m_pDialog.get(), QKeySequence(Qt::CTRL | Qt::Key_O));
    // Retyping marks the new document modified again, so the following Ctrl+Q has something to ask
    // about.
    retitle("Unsaved");
    prompts.ExpectMessage("Do you want to save the changes you made?", IDCANCEL, "ZR Events Editor");
    PressKeys(m_pDialog.get(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Every queued prompt has been used, and Cancel at Exit left the window open.
    EXPECT_EQ(prompts.Pending(), 0u);
    EXPECT_TRUE(m_pDialog->isVisible());
}

// Save As of an unnamed document starts in the data folder, also after a file elsewhere was opened and left by New.
TEST_F(Ostrel, SaveAsOfAnUnnamedDocumentStartsInTheDataFolder)
{
    Start("save-as-folder");
    fs::create_directories(m_folder + "/Elsewhere");
    fs::copy_file(m_folder + "/Millbrook.zre", m_folder + "/Elsewhere/Other.zre");
    // The real prompt service replaces the current one, so a real QFileDialog appears whose
    // directory can be read. The previous service is put back at the end; only non-fatal checks
    // come before that, so it is always restored.
    CQtPromptService qt;
    CPromptService* previous = SetPromptService(&qt);
    QString shown;
    CModalAnswers answers;
    // Checks that the dialog is a save dialog, records the folder it shows, and rejects it so
    // nothing is saved.
    auto look = [&](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        shown = dialog.directory().absolutePath();
        d.reject();
    };
    answers.Then(look);
    Menu("&File", "Save &As...");
    EXPECT_EQ(shown.toStdString(), m_folder);

    // This answer opens Elsewhere/Other.zre through the real open dialog, so the last folder used
    // is no longer the data folder.
    answers.Then([&](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        dialog.setDirectory(QString::fromStdString(m_folder + "/Elsewhere"));
        dialog.selectFile("Other.zre");
        d.accept();
    });
    Menu("&File", "&Open");
    EXPECT_EQ(m_pDocument->GetPath(), m_folder + "/Elsewhere/Other.zre");
    Menu("&File", "&New");
    shown.clear();
    answers.Then(look);
    Menu("&File", "Save &As...");
    // Even after a file was opened from Elsewhere, Save As of the unnamed document starts in the
    // data folder again.
    EXPECT_EQ(shown.toStdString(), m_folder);
    SetPromptService(previous);
}

// Save As names as users type them in the real dialogs: another file's name in other letter case is asked about,
// No keeps it and Yes replaces it under its own name; letters past ASCII, the longest scenario name and a name of
// only spaces are taken (the game lists no events file: Tarnwick's import picks it in a file dialog).
TEST_F(Ostrel, SaveAsAsksBeforeReplacingAFileInOtherCaseAndTakesAnyName)
{
    Start("save-as-names");
    {
        CScriptedPrompts prompts;
        OpenMillbrook(prompts);
    }
    // An upper-case file with known content stands in the way of a lower-case name typed later.
    std::ofstream(m_folder + "/EVENTS.ZRE", std::ios::binary) << "their events";
    CRealPrompts real;
    std::string question;
    CModalAnswers answers;
    // Three answers in order: the name typed into the save dialog, No in the replace question,
    // then the save dialog shown again, which is rejected.
    answers.Then([](QDialog& d) { TypeFileName(d, "events"); })
        .Then([&](QDialog& d) {
            auto& box = static_cast<QMessageBox&>(d);
            question = FromQString(box.text());
            box.button(QMessageBox::No)->click();
        })
        .Then([](QDialog& d) { d.reject(); }); // No chooses again: give up
    Menu("&File", "Save &As...");
    // The question names the file as it exists on disk, in its own upper case, not as typed.
    EXPECT_EQ(question, "EVENTS.ZRE already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadAll(m_folder + "/EVENTS.ZRE"), "their events");
    EXPECT_EQ(m_pDocument->GetPath(), m_folder + "/Millbrook.zre");

    // This time Yes replaces the existing file. The copy goes under EVENTS.ZRE, no lower-case file
    // appears, and the caption takes the existing name.
    answers.Then([](QDialog& d) { TypeFileName(d, "events"); }).Then([](QDialog& d) {
        static_cast<QMessageBox&>(d).button(QMessageBox::Yes)->click();
    });
    Menu("&File", "Save &As...");
    EXPECT_EQ(ReadAll(m_folder + "/EVENTS.ZRE"), ReadAll(m_folder + "/Millbrook.zre"));
    EXPECT_FALSE(fs::exists(m_folder + "/events.zre"));
    EXPECT_EQ(Caption(), "ZR Events Editor - EVENTS.ZRE");

    const QString longest = QString::fromUtf8("Übungsszenario Hafenbrand und Gefahrgut Größe äöü");
    // The lambda captures name by reference. That is valid because the answer runs inside Menu
    // within the same loop pass.
    for (const QString& name : {longest, QString("   ")}) {
        answers.Then([&](QDialog& d) { TypeFileName(d, name); });
        Menu("&File", "Save &As...");
        // A name of three spaces is kept as it is, giving the path folder/"   .zre".
        EXPECT_EQ(m_pDocument->GetPath(), m_folder + "/" + name.toStdString() + ".zre");
        EXPECT_EQ(m_pDialog->windowTitle(), "ZR Events Editor - " + name + ".zre");
        EXPECT_EQ(ReadAll(m_pDocument->GetPath()), ReadAll(m_folder + "/Millbrook.zre"));
    }
}

TEST_F(Ostrel, CreatesEditsAndDeletesZones)
{
    Start("zones");
    CScriptedPrompts prompts;
    OpenMillbrook(prompts);
    const size_t zones = Data().m_vZones.size();
    CModalAnswers answers;
    answers.Then([](QDialog& d) {
        // These are the name, the first corner and the second corner fields. The second corner is
        // typed without a space after the comma and is still read.
        SetText(d, 1013, "Dock");
        SetText(d, 1006, "100, 100");
        SetText(d, 1009, "200,260");
        d.accept();
    });
    Click(IDC_ZONE_CREATE);
    ASSERT_EQ(Data().m_vZones.size(), zones + 1);
    CTacticalMapZone* dock = Data().m_vZones.back();
    EXPECT_EQ(dock->m_strZoneName, "Dock");
    EXPECT_EQ(dock->m_rcBoundingBox.right, 200);
    EXPECT_EQ(dock->m_rcBoundingBox.bottom, 260);
    EXPECT_TRUE(dock->m_bUseMBR);
    // The new zone is the selected entry in the zone list.
    EXPECT_EQ(GetCurSel(List(IDC_ZONES)), FindStringExact(List(IDC_ZONES), "Dock"));
    EXPECT_TRUE(m_pDocument->IsModified());

    // A refused OK keeps the zone's stored points; the corrected OK writes the box.
    dock->m_lstPoints = {{1, 2}, {3, 4}};
    // The first answer checks that the dialog shows the stored corner text and the zone's id. It
    // then makes right (50) less than left (100), so the OK is refused and a message appears. The
    // second answer fixes the same open dialog to 300, 300.
    answers
        .Then([&](QDialog& d) {
            EXPECT_EQ(FromQString(GetDlgItem<QLineEdit>(&d, 1006)->text()), "100, 100");
            EXPECT_EQ(GetDlgItem<QWidget>(&d, 1162)->property("text").toString().toStdString(),
                      std::to_string(dock->m_nUniqueID));
            SetText(d, 1009, "50, 50");
            d.accept();
        })
        .Then([](QDialog& d) {
            SetText(d, 1009, "300, 300");
            d.accept();
        });
    prompts.ExpectMessage("Bounding box left must be less than right", IDOK, "Invalid Bounding Box");
    Click(IDC_ZONE_EDIT);
    EXPECT_EQ(dock->m_rcBoundingBox.right, 300);
    // Accepting the bounding box leaves the two stored points in place.
    EXPECT_EQ(dock->m_lstPoints.size(), 2u);

    // Cancel changes nothing; "No" keeps the zone; "Yes" deletes it.
    answers.Reject();
    // answers.Reject() makes the next dialog be rejected; the zone is then selected again before
    // deleting.
    Click(IDC_ZONE_EDIT);
    ASSERT_TRUE(Select(IDC_ZONES, "Dock"));
    prompts.ExpectMessage("Delete this map zone?", IDNO, "Confirm Delete");
    // No at the question leaves the zone count one above the starting count.
    Click(IDC_ZONE_DELETE);
    EXPECT_EQ(Data().m_vZones.size(), zones + 1);
    ASSERT_TRUE(Select(IDC_ZONES, "Dock"));
    prompts.ExpectMessage("Delete this map zone?", IDYES, "Confirm Delete");
    Click(IDC_ZONE_DELETE);
    EXPECT_EQ(Data().m_vZones.size(), zones);
    EXPECT_EQ(FindStringExact(List(IDC_ZONES), "Dock"), -1);
}

TEST_F(Ostrel, CopiesAndDeletesEventsAndDeletesTriggers)
{
    Start("events");
    CScriptedPrompts prompts;
    OpenMillbrook(prompts);
    // The event may fall into either list depending on whether it is defined, so the list and its
    // buttons are chosen from where the name is found.
    const int list =
        FindStringExact(List(IDC_EVENTS_DEFINED), "Water main break") >= 0 ? IDC_EVENTS_DEFINED : IDC_EVENTS_PARTIAL;
    ASSERT_TRUE(Select(list, "Water main break"));
    // Fixing the id source at 4000 makes the copy's name predictable as the original name followed
    // by " - 4000".
    CZREvent::m_nEventIDsource = 4000;
    Click(list == IDC_EVENTS_DEFINED ? IDC_DEFINED_COPY : IDC_PARTIAL_COPY);
    EXPECT_GE(FindStringExact(List(list), "Water main break - 4000"), 0);
    // The new copy becomes the selected item.
    EXPECT_EQ(GetText(List(list), GetCurSel(List(list))), "Water main break - 4000");

    ASSERT_TRUE(Select(list, "Water main break"));
    prompts.ExpectMessage("Delete this event?", IDYES, "Confirm Delete");
    Click(list == IDC_EVENTS_DEFINED ? IDC_DEFINED_DELETE : IDC_PARTIAL_DELETE);
    // Only the original is deleted; the copy survives.
    EXPECT_EQ(EventByName(Data(), "Water main break"), nullptr);
    EXPECT_NE(EventByName(Data(), "Water main break - 4000"), nullptr);

    // Deleting a trigger takes its id out of every event.
    const CZREvent* copy = EventByName(Data(), "Water main break - 4000");
    ASSERT_FALSE(copy->m_vTrigger.empty());
    // The copy's first trigger id is used, and the trigger is selected in its list by the argument
    // name mapped from that id.
    const uint32_t id = copy->m_vTrigger.front();
    ASSERT_TRUE(Select(IDC_TRIGGERS, Data().m_mapArguments.at(id)->m_strArgumentName));
    prompts.ExpectMessage("Delete this condition?", IDYES, "Confirm Delete");
    Click(IDC_TRIGGER_DELETE);
    EXPECT_EQ(Data().m_mapArguments.count(id), 0u);
    // After deleting the trigger, no event's trigger list still holds that id.
    for (const CZREvent* e : Data().m_lstEvents)
        EXPECT_EQ(std::count(e->m_vTrigger.begin(), e->m_vTrigger.end(), id), 0);
}

// Every demo event opened in the wizard and finished unchanged (Next, Finish; Finish alone for the end event)
// leaves the saved file byte for byte as it was: no result group is dropped, the squad orders included.
TEST_F(Ostrel, ReEditingEveryDemoEventChangesNothing)
{
    Start("reedit");
    CScriptedPrompts prompts;
    OpenMillbrook(prompts);
    const std::string path = m_folder + "/Millbrook.zre";
    // The file's bytes are taken before any edit, so the final save can be compared byte for byte.
    const std::string before = ReadAll(path);
    std::vector<std::string> names;
    for (const CZREvent* e : Data().m_lstEvents)
        names.push_back(e->m_strEventName);
    ASSERT_GE(names.size(), 10u);

    CModalAnswers answers;
    for (const std::string& name : names) {
        // The lambda captures event and name by reference; both are still valid when it runs
        // inside the Click of the same pass.
        const CZREvent* event = EventByName(Data(), name);
        ASSERT_TRUE(event && event->m_pResult) << name;
        // A copy of the result is taken before editing, since the wizard's Finish may change the
        // stored one.
        const CZRResult was = *event->m_pResult;
        const bool defined = Select(IDC_EVENTS_DEFINED, name);
        ASSERT_TRUE(defined || Select(IDC_EVENTS_PARTIAL, name)) << name;
        answers.Then([&](QDialog& d) {
            auto& wizard = static_cast<QWizard&>(d);
            // End events skip Next and go straight to Finish; every other event needs Next to move
            // to a different page first.
            if (!event->m_bIsEndEvent) {
                QWizardPage* first = wizard.currentPage();
                wizard.button(QWizard::NextButton)->click();
                ASSERT_NE(wizard.currentPage(), first) << name;
            }
            wizard.button(QWizard::FinishButton)->click();
        });
        Click(defined ? IDC_DEFINED_EDIT : IDC_PARTIAL_EDIT);
        // The event is looked up again by name after the wizard, rather than read through the
        // earlier pointer.
        const CZRResult& now = *EventByName(Data(), name)->m_pResult;
        EXPECT_EQ(now.m_nSquadKind, was.m_nSquadKind) << name;
        EXPECT_EQ(now.m_nSquadType, was.m_nSquadType) << name;
        EXPECT_EQ(now.m_nSquadAgency, was.m_nSquadAgency) << name;
        EXPECT_EQ(now.m_nSquadID, was.m_nSquadID) << name;
        EXPECT_EQ(now.m_nOrderID, was.m_nOrderID) << name;
        EXPECT_EQ(now.m_nZoneToBeFlagged, was.m_nZoneToBeFlagged) << name;
    }
    // Finishing the wizard marks the document modified even when nothing changed, so the Save
    // below really writes the file.
    EXPECT_TRUE(m_pDocument->IsModified());
    Menu("&File", "&Save");
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(Ostrel, ImportMergesASecondFile)
{
    Start("import");
    {
        // A second document is built and saved inside its own scope, holding one trigger with a
        // single time condition and one event that uses it.
        COstrelDocument small(m_folder);
        CZREventsData& d = *small.GetEventsData();
        auto* trigger = new CZRArgument(true);
        trigger->m_strArgumentName = "Late";
        trigger->m_vConditions.push_back(new CConditionTimeBased());
        // The map is keyed by the trigger's unique id cast to uint32_t, the same form used in the
        // event's trigger list.
        d.m_mapArguments[static_cast<uint32_t>(trigger->m_nUniqueID)] = trigger;
        auto* event = new CZREvent(true);
        event->m_strEventName = "Extra";
        event->m_vTrigger = {static_cast<uint32_t>(trigger->m_nUniqueID)};
        d.m_lstEvents.push_back(event);
        COstrelError error;
        ASSERT_TRUE(small.Save(m_folder + "/Small.zre", false, &error));
    }
    CScriptedPrompts prompts;
    OpenMillbrook(prompts);
    const size_t events = Data().m_lstEvents.size();
    prompts.ExpectOpenFile(m_folder + "/Small.zre");
    Menu("&File", "&Import Events");
    EXPECT_EQ(Data().m_lstEvents.size(), events + 1);
    const CZREvent* extra = Data().m_lstEvents.back();
    // The imported event's name gets " - [[id]]" appended, where id is its unique id after the
    // import.
    EXPECT_EQ(extra->m_strEventName, "Extra - [[" + std::to_string(extra->m_nUniqueID) + "]]");
    EXPECT_GE(
        FindStringExact(List(IsDefinedEvent(*extra) ? IDC_EVENTS_DEFINED : IDC_EVENTS_PARTIAL), extra->m_strEventName),
        0);
    // Import merges into the open document. The caption and path stay on Millbrook.zre, and the
    // document becomes modified.
    EXPECT_EQ(Caption(), "ZR Events Editor - Millbrook.zre");
    EXPECT_EQ(m_pDocument->GetPath(), m_folder + "/Millbrook.zre");
    EXPECT_TRUE(m_pDocument->IsModified());
}

TEST_F(Ostrel, BadFilesShowOneBoxAndChangeNothing)
{
    Start("bad-files");
    CScriptedPrompts prompts;
    OpenMillbrook(prompts);
    // The file is cut to its first 200 bytes so that it cannot be read as a whole events file.
    WriteAll(m_folder + "/Broken.zre", ReadAll(m_folder + "/Millbrook.zre").substr(0, 200));
    const auto defined = Items(IDC_EVENTS_DEFINED);
    for (const char* item : {"&Open", "&Import Events"}) {
        prompts.ExpectOpenFile(m_folder + "/Broken.zre")
            .ExpectMessage(m_folder + "/Broken.zre", IDOK, "ZR Events Editor");
        Menu("&File", item);
        EXPECT_EQ(Caption(), "ZR Events Editor - Millbrook.zre") << item;
        EXPECT_EQ(Items(IDC_EVENTS_DEFINED), defined) << item;
        EXPECT_EQ(m_pDocument->GetPath(), m_folder + "/Millbrook.zre") << item;
        EXPECT_FALSE(m_pDocument->IsModified()) << item;
    }
    // One box for Open and one for Import, with no second box from either.
    EXPECT_EQ(prompts.Messages().size(), 2u);
}

TEST_F(Ostrel, ExitAsksToSaveAndStaysWhenTheSaveDoesNotHappen)
{
    Start("exit");
    CScriptedPrompts prompts;
    Data().m_strOriginalScenarioTitle = "Unsaved";
    m_pDocument->SetModified();
    // Yes, then the save dialog cancelled: still running.
    prompts.ExpectMessage("Do you want to save the changes you made?", IDYES, "ZR Events Editor").ExpectSaveFile("");
    Menu("&File", "E&xit");
    EXPECT_TRUE(m_pDialog->isVisible());
    EXPECT_FALSE(m_pDialog->GetProceed());
    // Yes, then a Save As that fails (the target is a folder): one box, still running.
    fs::create_directories(m_folder + "/Taken.zre");
    prompts.ExpectMessage("Do you want to save the changes you made?", IDYES)
        .ExpectSaveFile(m_folder + "/Taken.zre")
        .ExpectMessage("Save failed. Please try \"File | Save As...\" before continuing.", IDOK, "File save failed");
    // close() goes through Exit, so it asks the same question and stays open when the save fails.
    m_pDialog->close(); // the close box runs Exit
    EXPECT_TRUE(m_pDialog->isVisible());
    EXPECT_TRUE(m_pDocument->IsModified());
    // Escape and Enter do nothing.
    QTest::keyClick(m_pDialog.get(), Qt::Key_Escape);
    QTest::keyClick(m_pDialog.get(), Qt::Key_Return);
    EXPECT_TRUE(m_pDialog->isVisible());
    // Cancel keeps it; Yes with a good name saves and ends; nothing is asked after a save.
    prompts.ExpectMessage("Do you want to save the changes you made?", IDCANCEL);
    Menu("&File", "E&xit");
    EXPECT_TRUE(m_pDialog->isVisible());
    // Yes with a good name saves Kept.zre and then closes the window.
    prompts.ExpectMessage("Do you want to save the changes you made?", IDYES).ExpectSaveFile(m_folder + "/Kept");
    Menu("&File", "E&xit");
    EXPECT_FALSE(m_pDialog->isVisible());
    EXPECT_TRUE(fs::is_regular_file(m_folder + "/Kept.zre"));
}

// A save whose bytes were all written but that failed at the end (forcing the file onto a full disk, closing it, or
// putting it in place) leaves the document unsaved: no new name or caption, the old file whole, no temporary, and
// Exit, New and Open still ask first.
TEST_F(Ostrel, ASaveThatFailsAtTheEndLeavesTheDocumentUnsaved)
{
    Start("save-fails-late");
    CScriptedPrompts prompts;
    OpenMillbrook(prompts);
    const std::string millbrook = ReadAll(m_folder + "/Millbrook.zre");
    // The folder listing is taken so a leftover temporary file or a stray Renamed.zre would show
    // up as a difference.
    const auto listing = Listing(m_folder);
    auto* title = GetDlgItem<QLineEdit>(m_pDialog.get(), IDC_TITLE);
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, "Unsaved Title");
    const struct {
        const char* call;
        bool saveAs;
    } cases[] = {{"sync", false}, {"close", false}, {"rename", false}, {"sync", true}, {"rename", true}};
    platform::CRecordingFileLayer layer;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.saveAs ? " in Save As" : " in Save"));
        // Only calls whose recorded text begins with the call name and this folder fail, with
        // ENOSPC.
        layer.FailCallsStartingWith(std::string(c.call) + " " + m_folder + "/", ENOSPC);
        {
            // The failing layer is in place only inside this block, so the checks after it read
            // the files through the normal layer.
            platform::CFileLayerScope scope(layer);
            if (c.saveAs)
                prompts.ExpectSaveFile(m_folder + "/Renamed");
            prompts.ExpectMessage("Save failed. Please try \"File | Save As...\" before continuing.", IDOK,
                                  "File save failed");
            PressKeys(m_pDialog.get(),
                      QKeySequence(c.saveAs ? Qt::CTRL | Qt::SHIFT | Qt::Key_S : Qt::CTRL | Qt::Key_S));
        }
        EXPECT_EQ(prompts.Pending(), 0u);
        const std::string told = prompts.Messages().back().text;
        // The message's last line is the text for ENOSPC.
        EXPECT_EQ(told.substr(told.rfind('\n') + 1), "The disk is full.");
        EXPECT_TRUE(m_pDocument->IsModified());
        EXPECT_EQ(m_pDocument->GetPath(), m_folder + "/Millbrook.zre");
        EXPECT_EQ(Caption(), "ZR Events Editor - Millbrook.zre");
        EXPECT_EQ(ReadAll(m_folder + "/Millbrook.zre"), millbrook);
        EXPECT_EQ(Listing(m_folder), listing);

        // Cancel at Exit, New or Open keeps the edit.
        for (const auto& keys : {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_N),
                                 QKeySequence(Qt::CTRL | Qt::Key_O)}) {
            prompts.ExpectMessage("Do you want to save the changes you made?", IDCANCEL, "ZR Events Editor");
            PressKeys(m_pDialog.get(), keys);
            EXPECT_EQ(prompts.Pending(), 0u) << keys.toString().toStdString();
        }
        EXPECT_TRUE(m_pDialog->isVisible());
        EXPECT_EQ(Data().m_strOriginalScenarioTitle, "Unsaved Title");
    }
    // Yes at Open or Exit with the save failing again: nothing is opened and the editor stays.
    layer.FailCallsStartingWith("rename " + m_folder + "/", ENOSPC);
    {
        platform::CFileLayerScope scope(layer);
        for (const auto& keys : {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_Q)}) {
            prompts.ExpectMessage("Do you want to save the changes you made?", IDYES)
                .ExpectMessage("Save failed.", IDOK, "File save failed");
            PressKeys(m_pDialog.get(), keys);
            EXPECT_EQ(prompts.Pending(), 0u) << keys.toString().toStdString();
        }
    }
    EXPECT_TRUE(m_pDialog->isVisible());
    EXPECT_EQ(Data().m_strOriginalScenarioTitle, "Unsaved Title");
    EXPECT_EQ(ReadAll(m_folder + "/Millbrook.zre"), millbrook);
    // With the disk whole again the save goes through and Exit asks nothing.
    PressKeys(m_pDialog.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_FALSE(m_pDocument->IsModified());
    PressKeys(m_pDialog.get(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(m_pDialog->isVisible());
}

TEST_F(Ostrel, NewAsksOnceAndEmptiesTheDocument)
{
    Start("new");
    CScriptedPrompts prompts;
    OpenMillbrook(prompts);
    Menu("&File", "&New"); // unmodified: nothing asked
    EXPECT_TRUE(Data().m_lstEvents.empty());
    EXPECT_EQ(m_pDocument->GetPath(), "");
    EXPECT_EQ(Caption(), "ZR Events Editor");
    EXPECT_EQ(Items(IDC_TRIGGERS).size(), 0u);
    m_pDocument->SetModified();
    prompts.ExpectMessage("Do you want to save the changes you made?", IDNO);
    Menu("&File", "&New");
    // After No at New, GetProceed reports false.
    EXPECT_FALSE(m_pDialog->GetProceed());
}

TEST(OstrelStart, AMissingDataFolderGivesOneBoxAndTheEditorRuns)
{
    // A fresh empty folder becomes the working directory, so none of the unit tables can be found.
    const std::string empty = std::string(ZR_OSTREL_OUTPUT) + "/no-data";
    fs::remove_all(empty);
    fs::create_directories(empty);
    const std::string before = fs::current_path().string();
    fs::current_path(empty);
    {
        CScriptedPrompts prompts;
        // One box, whose message must name every missing table and the folder searched.
        prompts.ExpectMessage("Unit_Data_Command.csv", IDOK, "ICS Unit Data Failed to open file");
        COstrelApp app;
        app.Start();
        ASSERT_NE(app.GetDialog(), nullptr);
        EXPECT_EQ(prompts.Messages().size(), 1u);
        const std::string text = prompts.Messages().front().text;
        for (const char* name : {"unit_data_planning.csv", "Agency.csv", "ZR_Unit-Task_List.csv"})
            EXPECT_NE(text.find(name), std::string::npos) << name;
        EXPECT_NE(text.find(empty), std::string::npos);
        app.GetDialog()->show();
        EXPECT_TRUE(app.GetDialog()->isVisible());
        // The app is shut down inside the block, while the scripted prompts still exist; the
        // working directory is restored after.
        app.ExitInstance();
    }
    fs::current_path(before);
}
