// Tarnwick's application object: the model, the frame, and the map view's requests passed to the windows.
#include "editors/tacmap/ui/TarnwickApp.h"

#include "editors/common/ui/Frame.h"
#include "editors/tacmap/ui/Dialogs.h"
#include "editors/tacmap/ui/FormViewSim.h"
#include "editors/tacmap/ui/MainFrame.h"
#include "editors/tacmap/ui/Panes.h"

#include <QRect>

// An empty folder makes the other constructor fall back to GetStartFolder().
CTarnwickApp::CTarnwickApp() : CTarnwickApp(std::string()) {}

CTarnwickApp::CTarnwickApp(const std::string& dataFolder) : CEditorApp(tacmap::kAppName)
{
    // The world comes first: the windows are made over it.
    tacmap::RegisterTarnwickClasses();
    // The app itself is handed over as the map view's host, so the view's requests come back to
    // the methods below.
    m_pModel = std::make_unique<tacmap::CTarnwickModel>(dataFolder.empty() ? GetStartFolder() : dataFolder, *this);
}

CTarnwickApp::~CTarnwickApp()
{
    // The palette's callback captures this and reaches the panes, so it is cleared before the
    // frame goes.
    m_pModel->Palette().onChanged = nullptr;
    // The frame goes while the model and its world still exist.
    m_pFrame.reset();
    m_pModel.reset();
}

CTarnwickApp* CTarnwickApp::GetTarnwickApp()
{
    return dynamic_cast<CTarnwickApp*>(GetApp());
}

CMainFrame* CTarnwickApp::CreateMainFrame()
{
    // A second call returns the existing frame without repeating the setup below.
    if (m_pFrame)
        return m_pFrame.get();
    m_pFrame = std::make_unique<CMainFrame>(*this);
    m_pMainWnd = m_pFrame.get();
    // A palette change refreshes the sprites pane when there is one, otherwise the tile display;
    // with neither, nothing happens.
    Palette().onChanged = [this] {
        if (m_pSpritesPane)
            m_pSpritesPane->Sync();
        else if (m_pTileDisplay)
            m_pTileDisplay->ShowTile();
    };
    // The map view's first update: the display presents into it, then a new scenario.
    World().SetWindowedDefaults();
    World().CreateDisplay(m_pSimView);
    View().FirstUpdate();
    if (m_pSpritesPane)
        m_pSpritesPane->Sync();
    // The selection is cleared after the pane has synced.
    View().SetSelectedSprite(nullptr);
    return m_pFrame.get();
}

bool CTarnwickApp::InitInstance()
{
    CMainFrame* frame = CreateMainFrame();
    frame->showMaximized();
    if (m_pSimView)
        m_pSimView->setFocus();
    // With no folder given this works on the data folder; it runs only after the frame is shown
    // and focused.
    m_pModel->FinishInterruptedSaves();
    return true;
}

int CTarnwickApp::GetSelectedTile() const
{
    return m_pModel->Palette().GetSelectedTile();
}

int CTarnwickApp::GetSelectedSquadTemplate() const
{
    return m_pModel->Palette().GetSelectedSquadTemplate();
}

int CTarnwickApp::GetSelectedVehicleTemplate() const
{
    return m_pModel->Palette().GetSelectedVehicleTemplate();
}

int CTarnwickApp::GetSelectedFeatureTemplate() const
{
    return m_pModel->Palette().GetSelectedFeatureTemplate();
}

void CTarnwickApp::SetStatusTexts(const std::string& sprites, const std::string& position)
{
    if (!m_pFrame)
        return;
    // Pane 1 takes the sprite text and pane 2 the position, and pane 0 is left alone; before the
    // frame exists the texts are dropped.
    m_pFrame->StatusPanes().SetPaneText(1, sprites);
    m_pFrame->StatusPanes().SetPaneText(2, position);
}

void CTarnwickApp::Redraw(const RECT& area)
{
    // normalized() swaps corners given in reverse order, so the repaint area never has a negative
    // size.
    if (m_pSimView)
        m_pSimView->update(QRect(QPoint(area.left, area.top), QPoint(area.right, area.bottom)).normalized());
}

void CTarnwickApp::UpdateCursor()
{
    if (m_pSimView)
        m_pSimView->RefreshCursor();
}

void CTarnwickApp::Beep()
{
    MessageBeep();
}

void CTarnwickApp::SetZoomRadios(bool zoomedOut)
{
    if (m_pControlsPane)
        m_pControlsPane->SetZoomRadios(zoomedOut);
}

bool CTarnwickApp::IsShowChecked() const
{
    // Without the controls pane the answer defaults to shown.
    return m_pControlsPane ? m_pControlsPane->IsShowChecked() : true;
}

bool CTarnwickApp::ChooseSpritesToDelete(const std::vector<CSprite*>& sprites, std::vector<CSprite*>* chosen)
{
    CDialogDeleteSprites dialog(m_pSimView);
    dialog.m_vSprites = sprites;
    // Cancel returns false and leaves *chosen unchanged.
    if (dialog.DoModal() != IDOK)
        return false;
    *chosen = dialog.m_vChosen;
    return true;
}

void CTarnwickApp::TakeFocus()
{
    if (m_pSimView)
        m_pSimView->setFocus();
}
