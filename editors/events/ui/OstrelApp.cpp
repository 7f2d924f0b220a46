// Ostrel's application object.
#include "editors/events/ui/OstrelApp.h"

#include "editors/events/model/EventsDocument.h"
#include "editors/events/ui/OstrelDlg.h"
#include "platform/system/Paths.h"

#include <filesystem>

// Builds the full path of each unit table file and each of the five lists that does not exist in
// `folder`. The tables come first, then the lists in the order given. The result is empty when
// every file is there.
std::vector<std::string> MissingStartFiles(const std::string& folder)
{
    std::vector<std::string> names(kUnitTableFiles.begin(), kUnitTableFiles.end());
    for (const char* list : {kUnitTaskList, kFeatureList, kStationList, kVehicleTaskList, kDefaultAgencyList})
        names.push_back(list);
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        const std::string path = platform::JoinPath(folder, name);
        if (!platform::FileExists(path))
            missing.push_back(path);
    }
    return missing;
}

COstrelApp::COstrelApp() : CEditorApp("Ostrel") {}

COstrelApp::~COstrelApp() = default;

// The document is created and loads its unit tables before the check, so missing files only
// produce a warning and start-up goes on. The dialog is built last because it takes a reference to
// the finished document.
void COstrelApp::Start()
{
    m_pDocument = std::make_unique<COstrelDocument>(GetStartFolder());
    m_pDocument->LoadUnitTables();
    // One box for all that is missing, not one per file.
    const std::vector<std::string> missing = MissingStartFiles(GetStartFolder());
    if (!missing.empty()) {
        std::string text = "The data folder " + platform::ShownFileName(GetStartFolder()) + " lacks these files:";
        for (const std::string& path : missing)
            text += "\n" + platform::ShownFileName(path);
        Prompts().MessageBox(text, "ICS Unit Data Failed to open file", EPromptButtons::Ok, EPromptIcon::Error);
    }
    m_pDocument->InstallConditionHooks();
    m_pDialog = std::make_unique<COstrelDlg>(*m_pDocument);
    m_pMainWnd = m_pDialog.get();
}

bool COstrelApp::InitInstance()
{
    Start();
    // The dialog runs until it closes inside InitInstance, and the function returns false only
    // after that.
    m_pDialog->DoModal();
    return false;
}

int COstrelApp::ExitInstance()
{
    // Teardown runs in reverse of Start: first the main-window pointer that aims at the dialog,
    // then the dialog, then the document the dialog refers to.
    m_pMainWnd = nullptr;
    m_pDialog.reset();
    m_pDocument.reset();
    return 0;
}
