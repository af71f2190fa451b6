/*
 * Routes the program's desktop services through one installed Desktop: a file-local system
 * implementation built on Qt, or a RecordingDesktop that installs itself for its lifetime and puts
 * the previous one back when destroyed. Each free function forwards to desktop(), which uses the
 * installed one or falls back to the static system desktop. MsgBox first has the default workspace
 * let go of its walks and records the files still held, then shows the box over the working window
 * and hands activation back afterwards. Help opening is split into a viewer finder and a starter,
 * so openHelpFile can be run without a real viewer.
 */
#include "desktop.h"

#include "activation.h"
#include "form.h"
#include "registry.h"

#include "platform/dao/dao.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <algorithm>

namespace forms {

namespace {

class SystemDesktop : public Desktop {
public:
    // Pairs each answer of the button set with the Qt button made for it, in left-to-right order,
    // so the clicked button can be mapped back to its answer.
    int messageBox(const MessageBoxCall& call) override
    {
        QMessageBox box(workingWindow());
        box.setWindowTitle(call.title);
        box.setText(call.text);
        switch (call.icon) {
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::None:
            break;
        }
        const auto answers = answersOf(call.buttons);
        std::vector<std::pair<QPushButton*, Answer>> buttons;
        for (Answer a : answers) {
            QMessageBox::StandardButton sb = QMessageBox::Ok;
            switch (a) {
            case vbOK:
                sb = QMessageBox::Ok;
                break;
            case vbCancel:
                sb = QMessageBox::Cancel;
                break;
            case vbAbort:
                sb = QMessageBox::Abort;
                break;
            case vbRetry:
                sb = QMessageBox::Retry;
                break;
            case vbIgnore:
                sb = QMessageBox::Ignore;
                break;
            case vbYes:
                sb = QMessageBox::Yes;
                break;
            case vbNo:
                sb = QMessageBox::No;
                break;
            }
            buttons.emplace_back(box.addButton(sb), a);
        }
        // defaultButton is 1-based and clamped into the set: with YesNo, a 3 becomes index 1 (No)
        // and a 0 becomes index 0 (Yes).
        const int d = std::clamp(call.defaultButton, 1, int(buttons.size())) - 1;
        box.setDefaultButton(buttons[d].first);
        // Escape goes to Cancel when the set has one; a one-button box lets Escape press that
        // button; other sets get no escape button here.
        const bool hasCancel = std::find(answers.begin(), answers.end(), vbCancel) != answers.end();
        if (hasCancel)
            box.setEscapeButton(box.button(QMessageBox::Cancel));
        else if (buttons.size() == 1)
            box.setEscapeButton(buttons[0].first);
        box.exec();
        for (auto& [button, answer] : buttons)
            if (box.clickedButton() == button) return answer;
        // Reached when no listed button was clicked: Cancel where the set has it, else the default
        // button's answer.
        return hasCancel ? vbCancel : defaultAnswer(call);
    }

    void beep() override { QApplication::beep(); }

    // Every stacked override cursor is popped first, so repeated calls never pile up; vbDefault or
    // any other value leaves none. pointer_ keeps the value as given for mousePointer.
    void setMousePointer(int pointer) override
    {
        pointer_ = pointer;
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        // An override cursor shows over every window and control, text boxes included.
        if (pointer == vbHourglass)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (pointer == vbArrow)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }

    void showHelp(int contextId) override { openHelpFile(contextId, programFolder(), systemHelpLauncher()); }

    void endProgram() override { QCoreApplication::exit(0); }

    QString programFolder() override { return QCoreApplication::applicationDirPath(); }

    QDateTime now() override { return QDateTime::currentDateTime(); }
};

// A function-local static built on first use, so desktop() works before any RecordingDesktop
// exists and after the last one is gone.
SystemDesktop& systemDesktop()
{
    static SystemDesktop d;
    return d;
}

// The desktop a RecordingDesktop installed; null means the system one.
Desktop* installed = nullptr;

} // namespace

std::vector<Answer> answersOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK:
        return { vbOK };
    case Buttons::OKCancel:
        return { vbOK, vbCancel };
    case Buttons::AbortRetryIgnore:
        return { vbAbort, vbRetry, vbIgnore };
    case Buttons::YesNoCancel:
        return { vbYes, vbNo, vbCancel };
    case Buttons::YesNo:
        return { vbYes, vbNo };
    case Buttons::RetryCancel:
        return { vbRetry, vbCancel };
    }
    // Reached only for a value outside the enumerators, which then offers OK alone.
    return { vbOK };
}

Answer defaultAnswer(const MessageBoxCall& call)
{
    const auto answers = answersOf(call.buttons);
    // The same clamping as the system box, so an unscripted recorded answer matches the real box's
    // default: OKCancel with defaultButton 2 gives vbCancel.
    const int d = std::clamp(call.defaultButton, 1, int(answers.size())) - 1;
    return answers[d];
}

Desktop& desktop()
{
    return installed ? *installed : systemDesktop();
}

int MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton)
{
    MessageBoxCall call { text, buttons, icon, defaultButton, title.isEmpty() ? QString(ProgramTitle) : title, {} };
    // Another program's commit goes through while the person reads the box.
    dao::Workspace& engine = dao::DefaultWorkspace();
    engine.LetGoOfWalks();
    // Whatever is still held after the walks are let go of is recorded in the call, where a
    // RecordingDesktop can check it.
    for (const std::string& file : engine.FilesHeld())
        call.heldFiles << QString::fromStdString(file);
    // The box stands over the window the user works in, and hands the
    // activation back to it.
    const QPointer<QWidget> owner = workingWindow();
    const int answer = desktop().messageBox(call);
    activation::MessageBoxClosed(owner);
    return answer;
}

void Beep()
{
    desktop().beep();
}
void SetMousePointer(int pointer)
{
    desktop().setMousePointer(pointer);
}
int MousePointer()
{
    return desktop().mousePointer();
}
void Help(int contextId)
{
    desktop().showHelp(contextId);
}
void EndProgram()
{
    desktop().endProgram();
}
QString ProgramFolder()
{
    return desktop().programFolder();
}
QDateTime Now()
{
    return desktop().now();
}
QDate Today()
{
    return Now().date();
}

HelpLauncher systemHelpLauncher()
{
    HelpLauncher l;
    // Returns the first viewer found on the search path, or an empty text when none is; the list
    // order decides which one wins when several are installed.
    l.findViewer = [] {
        // Compiled-help viewers a Debian desktop may have, most specific first.
        for (const char* name : { "xchm", "kchmviewer", "chmsee", "okular" }) {
            const QString path = QStandardPaths::findExecutable(name);
            if (!path.isEmpty()) return path;
        }
        return QString();
    };
    // startDetached leaves the viewer running on its own and returns whether it started.
    l.start = [](const QString& viewer, const QStringList& arguments) {
        return QProcess::startDetached(viewer, arguments);
    };
    return l;
}

bool openHelpFile([[maybe_unused]] int contextId, const QString& folder, const HelpLauncher& launcher)
{
    const QString file = QDir(folder).filePath(HelpFileName);
    if (!QFileInfo(file).isFile()) {
        MsgBox(QStringLiteral("The help file %1 was not found in the program folder.").arg(HelpFileName));
        return false;
    }
    // A launcher with no finder counts as no viewer installed; one with no starter counts as a
    // viewer that will not start. Each refusal goes through MsgBox, so a test sees it in messages.
    const QString viewer = launcher.findViewer ? launcher.findViewer() : QString();
    if (viewer.isEmpty()) {
        MsgBox(QStringLiteral("No program to show the help file %1 is installed.").arg(HelpFileName));
        return false;
    }
    // The viewers take the file alone; the topic of a context ID is left to
    // the file's own contents page.
    if (!launcher.start || !launcher.start(viewer, { file })) {
        MsgBox(QStringLiteral("The help file %1 could not be opened.").arg(HelpFileName));
        return false;
    }
    return true;
}

// Keeps the desktop it replaces, so nested recording desktops restore in reverse order of
// creation.
RecordingDesktop::RecordingDesktop()
    : folder(QDir::currentPath())
    , previous_(installed)
{
    installed = this;
}

RecordingDesktop::~RecordingDesktop()
{
    installed = previous_;
}

// onMessage runs before the answer is taken, so it can queue the answer for this very box. Answers
// are used first in, first out: after answerNext(vbNo), a YesNo box returns vbNo and the next box
// falls back to its default.
int RecordingDesktop::messageBox(const MessageBoxCall& call)
{
    messages.push_back(call);
    if (onMessage) onMessage(call);
    if (answers.empty()) return defaultAnswer(call);
    const int a = answers.front();
    answers.pop_front();
    return a;
}

// pointer_ feeds mousePointer; pointers keeps every call in order.
void RecordingDesktop::setMousePointer(int pointer)
{
    pointer_ = pointer;
    pointers.push_back(pointer);
}

} // namespace forms
