// Vellisk's main frame and its file commands.
#include "editors/areamap/ui/MainFrame.h"

#include "editors/areamap/model/VelliskApp.h"
#include "editors/areamap/ui/AreaMapBitmapView.h"
#include "editors/areamap/ui/EsriDialogs.h"
#include "editors/areamap/ui/Panes.h"
#include "editors/common/ui/LockPanes.h"
#include "editors/common/ui/Text.h"
#include "platform/system/Paths.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>

#include <iterator>

using vellisk::CVelliskApp;

namespace {
// Status pane 1 is widened by 250 pixels.
constexpr int kStatusPaneWidth = 100 + 250;
} // namespace

// The map view and sprite list must exist before the status handler and focus calls below, so
// CreateClient runs first. m_prompts takes its data folder from app, which is constructed before
// it.
CMainFrame::CMainFrame(CVelliskApp& app, QWidget* parent)
    : CEditorFrame(parent), m_app(app), m_prompts(this, app.DataFolder())
{
    setWindowTitle("Vellisk");
    CreateClient();
    CreateMenus();
    CreatePaneKeys();
    m_pStatus = std::make_unique<CStatusPanes>(statusBar(), std::vector<int>{0, kStatusPaneWidth});
    new CLockPanes(statusBar());
    m_pStatus->SetPaneText(0, "Ready");
    // The handler captures this, so the destructor clears it before the frame's members go.
    m_pMapView->SetStatusHandler([this](const std::string& text) { m_pStatus->SetPaneText(1, text); });
    m_pMapView->setFocus();
}

CMainFrame::~CMainFrame()
{
    // The panes outlive the frame's own members: they must not call back into it.
    m_pMapView->SetStatusHandler({});
    m_pSpriteList->SetSelectionHandler({});
    m_pControls->SetNewPathHandler({});
}

void CMainFrame::CreateClient()
{
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pLeft = new CBSplit(2, m_pSplitter);
    m_pSpriteList = new CFormviewSpriteList;
    m_pControls = new CFormViewEditorControls;
    // The sprite list is given 350 in row 0 of the left split and the controls 0 in row 1.
    m_pLeft->CreateView(0, m_pSpriteList, 350);
    m_pLeft->CreateView(1, m_pControls, 0);
    m_pMapView = new CFormViewAreaMapBitmap(m_app, m_pSplitter);
    m_pSplitter->addWidget(m_pLeft);
    m_pSplitter->addWidget(m_pMapView);
    m_pLeft->RecalcLayout();
    SetIdealSizes(m_pSplitter, {210, 0});
    // Only the map view stretches, so widening the window widens the map rather than the left
    // column.
    m_pSplitter->setStretchFactor(1, 1);
    setCentralWidget(m_pSplitter);

    m_pMapView->SetSpriteList(m_pSpriteList);
    // Both handlers capture this and are cleared in the destructor for the same reason as the
    // status handler.
    m_pSpriteList->SetSelectionHandler([this] { m_pMapView->setFocus(Qt::OtherFocusReason); });
    m_pControls->SetNewPathHandler([this] {
        m_pMapView->Model().BeginNewPath();
        m_pMapView->setFocus(Qt::OtherFocusReason);
        m_pMapView->update();
    });
    // This makes the controls pane no stop for F6, which ActivateNextPane relies on.
    PassFocusTo(m_pControls, m_pMapView);
}

void CMainFrame::CreateMenus()
{
    QMenu* file = menuBar()->addMenu("&File");
    QAction* newMap = AddCommand(file, "&New...", [this] { OnFileNew(); });
    QAction* open = AddCommand(file, "&Open...", [this] { OnFileOpen(); });
    // Save and Save As carry an enabler read from the app, so they are greyed until a map bitmap
    // exists (Save also needs a change).
    QAction* save = AddCommand(
        file, "&Save", [this] { OnFileSave(); }, [this] { return m_app.CanSave(); });
    QAction* saveAs = AddCommand(
        file, "Save &As...", [this] { OnFileSaveAs(); }, [this] { return m_app.CanSaveAs(); });
    file->addSeparator();
    QAction* exit = AddCommand(file, "E&xit", [this] { close(); });
    // These object names are what Command() looks up with findChild.
    newMap->setObjectName("New");
    open->setObjectName("Open");
    save->setObjectName("Save");
    saveAs->setObjectName("SaveAs");
    exit->setObjectName("Exit");
    SetFileShortcuts(newMap, open, save, saveAs, exit);

    QToolBar* tools = AddStandardToolBar(this, true);
    QMenu* view = menuBar()->addMenu("&View");
    AddViewToggles(view, tools, statusBar());
}

void CMainFrame::CreatePaneKeys()
{
    // One pass builds Next Pane (F6) and one builds Previous Pane (Shift+F6). WindowShortcut lets
    // either key work whichever child widget has the focus.
    for (const bool previous : {false, true}) {
        auto* key = new QAction(previous ? "Previous Pane" : "Next Pane", this);
        key->setObjectName(previous ? "PreviousPane" : "NextPane");
        key->setShortcut(previous ? QKeySequence(Qt::SHIFT | Qt::Key_F6) : QKeySequence(Qt::Key_F6));
        key->setShortcutContext(Qt::WindowShortcut);
        connect(key, &QAction::triggered, this, [this, previous] { ActivateNextPane(previous); });
        addAction(key);
    }
}

void CMainFrame::ActivateNextPane(bool previous)
{
    // The panes in splitter order; the controls pane hands the focus on to the map view, so it is not a stop.
    QWidget* const panes[] = {m_pSpriteList->List(), m_pMapView};
    constexpr int count = static_cast<int>(std::size(panes));
    const QWidget* focus = QApplication::focusWidget();
    // With the focus in neither pane, the map view counts as current, so F6 goes to the list.
    // Example with count 2 and focus in the list (0): Next gives (0+1)%2 = 1 and Previous gives
    // (0+2-1)%2 = 1. Disabled or hidden panes are skipped. At step == count the index comes back
    // to current, so a lone usable pane is focused again, and with none usable nothing changes.
    int current = count - 1;
    for (int i = 0; i < count; ++i)
        if (focus && (panes[i] == focus || panes[i]->isAncestorOf(focus)))
            current = i;
    for (int step = 1; step <= count; ++step) {
        QWidget* pane = panes[(current + (previous ? count - step : step)) % count];
        if (pane->isEnabled() && pane->isVisible()) {
            pane->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

QAction* CMainFrame::Command(const std::string& name) const
{
    // This returns nullptr when no action of that name exists. It also finds the pane keys, named
    // NextPane and PreviousPane.
    return findChild<QAction*>(QString::fromStdString(name));
}

bool CMainFrame::InitialUpdate()
{
    vellisk::CUserMessage failure;
    // The view's failure is shown only when it carries text. The sprite list is filled and
    // interrupted saves are finished even when the view failed, and the view's result is what is
    // returned.
    const bool ok = m_pMapView->InitialUpdate(&failure);
    if (!ok && !failure.text.empty())
        ShowUserMessage(failure, this);
    m_pSpriteList->Fill(m_app.Document());
    m_app.FinishInterruptedSaves(m_prompts);
    return ok;
}

void CMainFrame::UpdateCaption()
{
    // The caption stays "Vellisk" until the app has a file title.
    setWindowTitle(m_app.FileTitle().empty() ? QString("Vellisk")
                                             : ToQString(platform::ShownFileName(m_app.FileTitle())));
}

void CMainFrame::ShowFileLoaded()
{
    UpdateCaption();
    m_pControls->EnableNewPath();
    // Open swaps in a new document, so the list is refilled from the app's current one rather than
    // kept.
    m_pSpriteList->Fill(m_app.Document());
    m_pSpriteList->EnableList();
    m_pMapView->update();
}

bool CMainFrame::NewBitmapFlow(std::string* bitmap)
{
    // Cleared first so that every false return leaves it empty. With no document the result is the
    // same as a cancelled locator.
    bitmap->clear();
    if (!m_app.Document())
        return false;
    CDialogLocateESRIData locator(*m_app.Document(), m_app.DataFolder(), this);
    if (locator.DoModal() != IDOK)
        return false;
    CDialogAreaMapMO map(*m_app.Document(), m_app.DataFolder(), this);
    // The dialog's own result is ignored; only SavedPath decides what comes back.
    map.DoModal();
    m_pMapView->update();
    *bitmap = map.SavedPath();
    return true;
}

std::string CMainFrame::PickMapBitmap()
{
    std::string path;
    const FileChoice choice{"bmp", m_app.DataFolder() + "/Maps/*.bmp",
                            "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*||", "Open Map Bitmap", this};
    return Prompts().OpenFile(choice, &path) ? path : std::string();
}

void CMainFrame::OnFileNew()
{
    if (!m_app.AskSaveBeforeNew(m_prompts))
        return;
    std::string bitmap;
    // Cancel on the locator ends New: the map open stays as it is.
    if (NewBitmapFlow(&bitmap)) {
        // Done with no picture saved: an existing one in Maps may become the new map.
        if (bitmap.empty())
            bitmap = PickMapBitmap();
        if (m_app.NewFromBitmap(bitmap, m_prompts))
            ShowFileLoaded();
    }
    // The view is repainted on every path past the save prompt, including a cancelled locator.
    m_pMapView->update();
}

void CMainFrame::OnFileOpen()
{
    if (!m_app.AskSaveBeforeNew(m_prompts))
        return;
    std::string path;
    if (!Prompts().OpenFile(AreaMapFileChoice(m_app.DataFolder(), "Open", this), &path))
        return;
    // Caption, panes and list change only when Open succeeded, matching Open leaving everything as
    // it was on failure.
    if (m_app.Open(path, m_prompts))
        ShowFileLoaded();
    m_pMapView->update();
}

void CMainFrame::OnFileSaveAs()
{
    // The view's edit state is committed before the name dialog, so it happens even when the
    // dialog is then cancelled.
    m_pMapView->Model().CommitEditState();
    const std::string path = m_prompts.SaveAreaMapName();
    // An empty name means the dialog was cancelled, and SaveAs is not called. The caption changes
    // only on success, since a failed SaveAs keeps the old names.
    if (!path.empty() && m_app.SaveAs(path, m_prompts))
        UpdateCaption();
    m_pMapView->update();
}

void CMainFrame::OnFileSave()
{
    // Save falls back to Save As when there is no path, so the caption may change here too.
    if (m_app.Save(m_prompts))
        UpdateCaption();
    m_pMapView->update();
}

bool CMainFrame::OnClose()
{
    // Returning false keeps the window open.
    return m_app.CanClose(m_prompts);
}
