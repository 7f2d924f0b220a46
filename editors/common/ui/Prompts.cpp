// The prompt service: filter and file-name rules, the save rules, the Qt dialogs and the core's boxes.
#include "editors/common/ui/Prompts.h"

#include "editors/common/ui/Text.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <utility>

namespace {

CPromptService* g_pService = nullptr;

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

// Windows wildcards: '*' any run, '?' one character.
bool WildcardMatch(const char* p, const char* s)
{
    while (*p) {
        if (*p == '*') {
            while (*p == '*')
                ++p;
            if (!*p)
                return true;
            for (; *s; ++s)
                if (WildcardMatch(p, s))
                    return true;
            return false;
        }
        if (!*s || (*p != '?' && *p != *s))
            return false;
        ++p;
        ++s;
    }
    return !*s;
}

std::string FileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name without the blanks of the game's text around it: spaces and no-break spaces (UTF-8 in a path).
std::string TrimBlanks(std::string s)
{
    const std::string noBreak = "\xC2\xA0";
    for (;;) {
        if (!s.empty() && s.front() == ' ')
            s.erase(0, 1);
        else if (s.compare(0, noBreak.size(), noBreak) == 0)
            s.erase(0, noBreak.size());
        else
            break;
    }
    for (;;) {
        if (!s.empty() && s.back() == ' ')
            s.pop_back();
        else if (s.size() >= noBreak.size() && s.compare(s.size() - noBreak.size(), noBreak.size(), noBreak) == 0)
            s.resize(s.size() - noBreak.size());
        else
            break;
    }
    return s;
}

QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Qt's form of a filter: the description without its pattern list, then the patterns Qt should use ("*.*" means
// every file on Windows, "*" here).
QStringList QtNameFilters(const std::vector<FileFilter>& filters)
{
    QStringList out;
    for (const FileFilter& f : filters) {
        std::string text = f.description;
        size_t open = text.rfind('(');
        if (open != std::string::npos && text.back() == ')')
            text = Trim(text.substr(0, open));
        QStringList patterns;
        for (const std::string& p : f.patterns)
            patterns << (p == "*.*" ? QStringLiteral("*") : FromPath(p));
        out << ToQString(text) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

// Qt's own file dialog (the same everywhere, with filters that ignore letter case).
void PrepareFileDialog(QFileDialog& dialog, const FileChoice& choice)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    const std::vector<FileFilter> filters = ParseFileFilter(choice.filter);
    if (!filters.empty())
        dialog.setNameFilters(QtNameFilters(filters));
    std::string folder, name;
    SplitInitialName(choice.initialName, &folder, &name);
    dialog.setDirectory(FromPath(folder.empty() ? std::string(".") : folder));
    if (!name.empty() && name.find_first_of("*?") == std::string::npos)
        dialog.selectFile(FromPath(name));
    if (!choice.title.empty())
        dialog.setWindowTitle(ToQString(choice.title));
}

// The file or folder at `path` under its own name, found in any letter case as the game finds files; empty when
// there is none.
std::string ExistingInAnyCase(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return path;
    const std::string there = platform::ResolvePathCase(path);
    return there != path && std::filesystem::exists(there, ec) ? there : std::string();
}

// What a name typed into the open dialog stands for, found in any letter case as the game finds files and under its
// own name ("millbrook" beside "Millbrook.zri" is that file): a folder by that name; else the file with the default
// extension added, as Qt's own default suffix goes only to a name without a dot ("a.b" stayed "a.b"); else the name
// as typed (a file of another kind, chosen under "All Files"). A name found neither way is tried without the blanks
// around it. Nothing found gives the name as typed, for the dialog's own message.
std::string OpenTarget(const std::string& typed, const std::string& defaultExt)
{
    for (const std::string& name : {typed, WithoutBlanksAround(typed, defaultExt)}) {
        const std::string asTyped = ExistingInAnyCase(name);
        std::error_code ec;
        if (std::filesystem::is_directory(asTyped, ec))
            return asTyped;
        if (const std::string extended = WithDefaultExtension(name, defaultExt); extended != name)
            if (std::string there = ExistingInAnyCase(extended); !there.empty())
                return there;
        if (!asTyped.empty())
            return asTyped;
    }
    return typed;
}

// An open dialog that takes a typed name as OpenTarget finds it, by Enter or by its Open button.
class COpenFileDialog : public QFileDialog {
public:
    COpenFileDialog(QWidget* parent, std::string defaultExt) : QFileDialog(parent), m_strExt(std::move(defaultExt)) {}

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() == 1) {
            const std::string typed = ToPath(files.first());
            if (const std::string target = OpenTarget(typed, m_strExt); target != typed)
                Choose(FromPath(target));
        }
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QFileDialog::showEvent(event);
        if (QLineEdit* box = NameBox(); box && !m_bWatching) {
            m_bWatching = true;
            connect(box, &QLineEdit::textChanged, this, [this] { EnableOpen(); });
        }
    }

private:
    QLineEdit* NameBox() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    // selectFile() also drops the list's selection, which Qt would read first, and goes to the file's folder; but it
    // leaves the name box, where Qt reads a typed name, alone while the box has the focus, as it has while a user
    // types there: the box gets the name itself.
    void Choose(const QString& path)
    {
        selectFile(path);
        if (QLineEdit* box = NameBox())
            box->setText(path);
    }

    // Qt greys Open out for a typed name with no file of just that name; after Qt's own update, a name OpenTarget
    // finds enables it again.
    void EnableOpen()
    {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        const QStringList files = selectedFiles();
        if (!open || open->isEnabled() || files.size() != 1)
            return;
        const std::string typed = ToPath(files.first());
        if (OpenTarget(typed, m_strExt) != typed)
            open->setEnabled(true);
    }

    std::string m_strExt;
    bool m_bWatching = false;
};

bool RunFileDialog(QFileDialog& dialog, std::string* path)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *path = ToPath(QDir::cleanPath(dialog.selectedFiles().first()));
    return !path->empty();
}

class CoreBoxBackend : public platform::IMessageBoxBackend {
public:
    void Show(const platform::MessageRecord& message) override
    {
        EPromptIcon icon = EPromptIcon::None;
        switch (message.icon) {
        case platform::MessageIcon::Information:
            icon = EPromptIcon::Information;
            break;
        case platform::MessageIcon::Warning:
            icon = EPromptIcon::Exclamation;
            break;
        case platform::MessageIcon::Error:
            icon = EPromptIcon::Error;
            break;
        default:
            break;
        }
        Prompts().MessageBox(message.text, message.title, EPromptButtons::Ok, icon);
    }
};

} // namespace

std::vector<FileFilter> ParseFileFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < filter.size()) {
        size_t bar = filter.find('|', start);
        if (bar == std::string::npos)
            bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileFilter> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break; // the closing "||"
        FileFilter f;
        f.description = parts[i];
        size_t from = 0;
        const std::string& list = parts[i + 1];
        while (from <= list.size()) {
            size_t semi = list.find(';', from);
            if (semi == std::string::npos)
                semi = list.size();
            std::string p = Trim(list.substr(from, semi - from));
            if (!p.empty())
                f.patterns.push_back(p);
            from = semi + 1;
        }
        out.push_back(f);
    }
    return out;
}

bool MatchesFilter(const std::string& fileName, const FileFilter& filter)
{
    const std::string name = Lower(FileNameOf(fileName));
    for (const std::string& p : filter.patterns) {
        if (p == "*.*" || p == "*")
            return true;
        if (WildcardMatch(Lower(p).c_str(), name.c_str()))
            return true;
    }
    return false;
}

std::string WithoutBlanksAround(const std::string& path, const std::string& defaultExt)
{
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = TrimBlanks(FileNameOf(path));
    std::string ending;
    const std::string extension = "." + Lower(defaultExt);
    if (!defaultExt.empty() && name.size() >= extension.size() &&
        Lower(name.substr(name.size() - extension.size())) == extension) {
        ending = name.substr(name.size() - extension.size());
        name = TrimBlanks(name.substr(0, name.size() - extension.size()));
    }
    // A name of blanks alone stays as typed, for the caller to judge.
    return name.empty() ? path : folder + name + ending;
}

std::string WithDefaultExtension(const std::string& path, const std::string& defaultExt)
{
    // A dot elsewhere is part of the name ("Brand Hauptstr.", "a.b"): only the extension itself, in any letter case,
    // keeps the name as it is.
    const std::string name = FileNameOf(path);
    const std::string ending = "." + Lower(defaultExt);
    if (defaultExt.empty() || name.empty() ||
        (name.size() >= ending.size() && Lower(name.substr(name.size() - ending.size())) == ending))
        return path;
    return path + "." + defaultExt;
}

void SplitInitialName(const std::string& initialName, std::string* folder, std::string* name)
{
    std::string path = initialName;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    size_t slash = path.rfind('/');
    if (folder)
        *folder = slash == std::string::npos ? std::string() : (slash == 0 ? std::string("/") : path.substr(0, slash));
    if (name)
        *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool CPromptService::SaveFile(const FileChoice& choice, std::string* path)
{
    for (;;) {
        std::string chosen;
        if (!ChooseSaveName(choice, &chosen) || chosen.empty())
            return false;
        // Blanks around a typed name are no part of it: " Millbrook" would be a second scenario beside "Millbrook",
        // shown alike in the game's lists.
        chosen = WithDefaultExtension(WithoutBlanksAround(chosen, choice.defaultExt), choice.defaultExt);
        // Asked of the file the write would really replace: its name may differ in letter case.
        const std::string existing = platform::ExistingWriteTarget(chosen);
        std::error_code ec;
        if (existing.empty() || std::filesystem::is_directory(existing, ec)) {
            *path = chosen;
            return true;
        }
        const std::string question =
            platform::ShownFileName(FileNameOf(existing)) + " already exists.\nDo you want to replace it?";
        if (MessageBox(question, choice.title.empty() ? "Save As" : choice.title, EPromptButtons::YesNo,
                       EPromptIcon::Exclamation, choice.parent) == IDYES) {
            *path = existing; // the file replaced keeps its name
            return true;
        }
    }
}

CPromptService& Prompts()
{
    static CQtPromptService qt;
    return g_pService ? *g_pService : qt;
}

CPromptService* SetPromptService(CPromptService* service)
{
    CPromptService* old = g_pService;
    g_pService = service;
    return old;
}

int CQtPromptService::MessageBox(const std::string& text, const std::string& caption, EPromptButtons buttons,
                                 EPromptIcon icon, QWidget* parent)
{
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
    box.setWindowTitle(ToQString(caption));
    switch (icon) {
    case EPromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case EPromptIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case EPromptIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case EPromptIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case EPromptIcon::None:
        break;
    }
    QMessageBox::StandardButton first = QMessageBox::Ok, escape = QMessageBox::Ok;
    switch (buttons) {
    case EPromptButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case EPromptButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        escape = QMessageBox::Cancel;
        break;
    case EPromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        first = QMessageBox::Yes;
        escape = QMessageBox::No;
        break;
    case EPromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        first = QMessageBox::Yes;
        escape = QMessageBox::Cancel;
        break;
    }
    box.setDefaultButton(first);
    box.setEscapeButton(escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    switch (clicked ? box.standardButton(clicked) : escape) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

bool CQtPromptService::OpenFile(const FileChoice& choice, std::string* path)
{
    COpenFileDialog dialog(choice.parent, choice.defaultExt);
    PrepareFileDialog(dialog, choice);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RunFileDialog(dialog, path);
}

bool CQtPromptService::ChooseSaveName(const FileChoice& choice, std::string* path)
{
    QFileDialog dialog(choice.parent);
    PrepareFileDialog(dialog, choice);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The service asks about replacing, after adding the default extension.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    return RunFileDialog(dialog, path);
}

bool CQtPromptService::ChooseFolder(const std::string& title, const std::string& startFolder, QWidget* parent,
                                    std::string* folder)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!title.empty())
        dialog.setWindowTitle(ToQString(title));
    std::string start = startFolder;
    for (char& c : start)
        if (c == '\\')
            c = '/';
    dialog.setDirectory(FromPath(start.empty() ? std::string(".") : start));
    return RunFileDialog(dialog, folder);
}

struct CCoreMessageBoxes::Backend {
    CoreBoxBackend backend;
    platform::IMessageBoxBackend* previous = nullptr;
};

CCoreMessageBoxes::CCoreMessageBoxes() : m_pBackend(std::make_unique<Backend>())
{
    m_pBackend->previous = platform::SetMessageBoxBackend(&m_pBackend->backend);
}

CCoreMessageBoxes::~CCoreMessageBoxes()
{
    platform::SetMessageBoxBackend(m_pBackend->previous);
}
