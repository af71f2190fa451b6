/*
 * Keeps one registry of window factories, loaded windows, named commands and the main window. Load
 * builds a window once from its factory, parents it to the main window, records it by name and
 * runs its load step. Unload runs the unload step, drops the entry and deletes or hands over the
 * window. Unregistered names go to a replaceable handler that warns by default. F1 is caught
 * program-wide from the first load on and opens help for the context currentHelpContext finds.
 */
#include "registry.h"

#include "activation.h"
#include "desktop.h"
#include "events.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMenuBar>

#include <utility>

namespace forms {

namespace {

void warnUnregistered(const QString& name, const char* kind)
{
    qWarning("No %s is registered under the name '%s'.", kind, qUtf8Printable(name));
}

struct Registry {
    QMap<QString, Forms::Factory> factories;
    QMap<QString, QPointer<Form>> loaded;
    QMap<QString, std::function<void()>> commands;
    QPointer<Form> main;
    Forms::UnregisteredHandler unregistered = warnUnregistered;
};

// A function-local static, built on first use whatever order other files' statics are initialised
// in.
Registry& registry()
{
    static Registry r;
    return r;
}

// A window held by the main window is the desktop's transient of it, so the
// desktop keeps it above the main window whatever is clicked; borderless and
// sizable windows too, which a plain top-level window would not be.
Qt::WindowFlags heldFlags(Qt::WindowFlags flags)
{
    // Only plain top-level windows change. A FixedDialog form is already Qt::Dialog and returns as
    // it is; a Sizable form's Qt::Window becomes Qt::Dialog with title, menu, min/max and close
    // hints.
    if ((flags & Qt::WindowType_Mask) != Qt::Window) return flags;
    flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    if (!(flags & Qt::FramelessWindowHint))
        flags
            |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    return flags;
}

void reportUnregistered(const QString& name, const char* kind)
{
    if (registry().unregistered) registry().unregistered(name, kind);
}

class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Auto-repeats reach the widget; a first F1 press is consumed.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1
            && watched->isWidgetType() && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            Help(currentHelpContext());
            return true;
        }
        return false;
    }
};

int menuHelp(QAction* action)
{
    // An action without the property converts to 0, meaning no ID.
    return action ? action->property("helpContextID").toInt() : 0;
}

} // namespace

void Forms::Register(const QString& name, Factory factory)
{
    registry().factories[name] = std::move(factory);
}
void Forms::Unregister(const QString& name)
{
    registry().factories.remove(name);
}
bool Forms::IsRegistered(const QString& name)
{
    return registry().factories.contains(name);
}
QStringList Forms::Registered()
{
    return registry().factories.keys();
}

void Forms::SetMainForm(Form* main)
{
    registry().main = main;
}
Form* Forms::MainForm()
{
    return registry().main;
}

Form* Forms::Load(const QString& name)
{
    Registry& r = registry();
    // A loaded name returns the same window without a second load step.
    if (Form* f = Find(name)) return f;
    auto it = r.factories.find(name);
    if (it == r.factories.end() || !*it) {
        reportUnregistered(name, "window");
        return nullptr;
    }
    installHelpKey();
    Form* f = (*it)();
    if (!f) return nullptr;
    // With no main window set yet, or a parent given by the factory, the window stays unparented.
    if (r.main && f != r.main && !f->parentWidget()) f->setParent(r.main, heldFlags(f->windowFlags()));
    // Recorded before the load step, so Find from Form_Load already sees it.
    r.loaded[name] = f;
    f->state_ = Form::State::Loading;
    f->Form_Load();
    if (f->state_ != Form::State::Loading) return nullptr; // it unloaded itself in its load step
    f->state_ = Form::State::Loaded;
    return f;
}

Form* Forms::Find(const QString& name)
{
    Registry& r = registry();
    auto it = r.loaded.find(name);
    if (it == r.loaded.end()) return nullptr;
    Form* f = it->data();
    // Entries of deleted or unloaded windows are pruned here.
    if (!f || !f->IsLoaded()) {
        r.loaded.erase(it);
        return nullptr;
    }
    return f;
}

QStringList Forms::Loaded()
{
    QStringList names;
    // keys() is a copy, so Find may erase from the map meanwhile.
    for (const QString& name : registry().loaded.keys())
        if (Find(name)) names << name;
    return names;
}

void Forms::Unload(Form* form)
{
    // Repeat calls, including from within Form_Unload, return here, so the unload step runs once.
    if (!form || !form->IsLoaded()) return;
    form->state_ = Form::State::Unloading;
    form->Form_Unload();
    form->state_ = Form::State::Unloaded;
    // Disabled at once, so that a click already on its way to one of its
    // controls does not run; hidden at once, or, when it holds the
    // activation on a desktop, once the window it hands it to holds it.
    form->setEnabled(false);
    const bool handingOver = activation::GoesAway(*form);
    if (!handingOver) form->hide();
    Registry& r = registry();
    // A newer window loaded under the name during Form_Unload keeps its entry.
    if (r.loaded.value(form->Name()) == form) r.loaded.remove(form->Name());
    if (r.main == form) r.main = nullptr;
    if (!handingOver) form->deleteLater();
}

void Forms::Reset()
{
    Registry& r = registry();
    // Iterates a copy after clearing; unload steps do not run, and the main window goes last,
    // after windows parented to it.
    const auto loaded = r.loaded;
    r.loaded.clear();
    QPointer<Form> main = r.main;
    r.main = nullptr;
    for (const QPointer<Form>& f : loaded) {
        if (f && f != main) {
            f->state_ = Form::State::Unloaded;
            delete f.data();
        }
    }
    if (main) {
        main->state_ = Form::State::Unloaded;
        delete main.data();
    }
}

void Forms::RegisterCommand(const QString& name, std::function<void()> command)
{
    registry().commands[name] = std::move(command);
}

bool Forms::HasCommand(const QString& name)
{
    return registry().commands.contains(name);
}

bool Forms::RunCommand(const QString& name)
{
    auto it = registry().commands.find(name);
    if (it == registry().commands.end() || !*it) {
        reportUnregistered(name, "procedure");
        return false;
    }
    auto command = *it; // the command may re-register itself
    command();
    return true;
}

Forms::UnregisteredHandler Forms::SetUnregisteredHandler(UnregisteredHandler handler)
{
    // The old handler is returned for restoring; an empty handler silences reports.
    return std::exchange(registry().unregistered, std::move(handler));
}

int currentHelpContext()
{
    // An open menu's highlighted item wins; an item with no ID falls through.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (int id = menuHelp(menu->activeAction())) return id;
    }
    QWidget* focus = QApplication::focusWidget();
    // The first menu-bar item ID, nonzero control ID or enclosing window's ID, even 0, ends the
    // walk.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            if (int id = menuHelp(bar->activeAction())) return id;
        }
        if (auto* events = dynamic_cast<ControlEvents*>(w)) {
            if (events->HelpContextID) return events->HelpContextID;
        }
        if (auto* form = qobject_cast<Form*>(w)) return form->HelpContextID;
    }
    if (auto* form = qobject_cast<Form*>(QApplication::activeWindow())) return form->HelpContextID;
    return 0;
}

void installHelpKey()
{
    static HelpKeyFilter* filter = nullptr;
    // With no QApplication yet nothing is installed, and a later Load tries again.
    if (filter || !qApp) return;
    filter = new HelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace forms
