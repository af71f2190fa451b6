#include "activation.h"

#include "form.h"
#include "registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace forms {

int activationSettleMs = -1;
int activationSettleCapMs = -1;
int activationHandOverMs = -1;

namespace {

// QT_LOGGING_RULES="tellora.activation.debug=true" traces the moves.
Q_LOGGING_CATEGORY(trace, "tellora.activation", QtWarningMsg)

using Windows = std::vector<QPointer<Form>>;

void forget(Windows& list, const Form* form)
{
    std::erase_if(list, [form](const QPointer<Form>& f) { return !f || f == form; });
}

bool contains(const Windows& list, const Form* form)
{
    return std::any_of(list.begin(), list.end(), [form](const QPointer<Form>& f) { return f == form; });
}

bool canTakeActivation(const Form* form)
{
    return form && form->IsLoaded() && form->isVisible() && form->isEnabled();
}

struct Listener {
    QPointer<QObject> context;
    std::function<void()> then;
};

struct Owner {
    // The program's windows in the order they were last active, the latest last.
    Windows activated;
    // The program's windows that were disabled while another opened, the latest last.
    Windows disabled;
    // Shown before the main window: shown right after it.
    Windows waitingForMain;
    // Shown again while another window went away: the person stays where they were.
    Windows shownBehind;
    // Unloaded while active: on screen, disabled, until the window they
    // handed the activation to holds it.
    Windows handingOver;
    // The main window once it has been shown.
    QPointer<Form> shownMain;
    // Set when a window of the program came or went (or a message box closed)
    // and no key or click has reached the program since. The desktop then
    // chooses a window to activate, often the main window and at any moment,
    // after the activation the program handed on itself: an activation of the
    // main window now is that choice, not the user's on its menu bar.
    bool desktopChooses = false;
    // The window the program last handed the activation to, until the person
    // presses a key or a button.
    QPointer<Form> handedTo;
    // The window the program showed last.
    QPointer<Form> lastShown;
    // The desktop's moves have not been still for long enough yet.
    bool moving = false;
    // They went on up to the cap: results go out while they go on.
    bool capped = false;
    // The timer runs to the cap, not to a still moment.
    bool timingCap = false;
    QElapsedTimer firstMove, lastMove;
    QTimer* still = nullptr;
    unsigned long long inputs = 0;
    std::vector<Listener> listeners;
};

Owner& owner()
{
    static Owner o;
    return o;
}

// A window manager stacks and activates the windows (no one does on the
// offscreen and minimal platforms).
bool windowManaged()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int settleMs()
{
    if (activationSettleMs >= 0) return activationSettleMs;
    return windowManaged() ? 800 : 0;
}

int settleCapMs()
{
    return activationSettleCapMs >= 0 ? activationSettleCapMs : 3000;
}

// How long after the activation arrives the window handing it over stays.
constexpr int handOverNoteMs = 100;

int handOverMs()
{
    if (activationHandOverMs >= 0) return activationHandOverMs;
    return windowManaged() ? 400 : 0;
}

// The listeners hear that a result may be said now.
void tellListeners()
{
    Owner& o = owner();
    std::erase_if(o.listeners, [](const Listener& l) { return !l.context; });
    const auto listeners = o.listeners; // a listener may add another
    for (const Listener& l : listeners)
        if (l.context) l.then();
}

void settled()
{
    qCDebug(trace) << "settled";
    owner().moving = false;
    owner().capped = false;
    tellListeners();
}

// The timer ran out: the moves have been still for long enough, or they
// have gone on up to the cap, when the results waiting go out and the
// moves are watched on until they are still.
void stillOrCapped()
{
    Owner& o = owner();
    if (!o.timingCap) {
        settled();
        return;
    }
    qCDebug(trace) << "capped";
    o.timingCap = false;
    o.capped = true;
    o.still->start(int(std::max<qint64>(0, settleMs() - o.lastMove.elapsed())));
    tellListeners();
}

// The desktop may move the activation now: a spoken result waits until it
// has been still for a moment, or until the cap from its first move.
void moved()
{
    Owner& o = owner();
    const int ms = settleMs();
    if (ms <= 0 || !qApp) return;
    if (!o.still) {
        o.still = new QTimer(qApp);
        o.still->setSingleShot(true);
        QObject::connect(o.still, &QTimer::timeout, o.still, [] { stillOrCapped(); });
    }
    if (!o.moving) o.firstMove.start();
    o.moving = true;
    o.lastMove.start();
    const qint64 toCap = o.capped ? ms : settleCapMs() - o.firstMove.elapsed();
    o.timingCap = toCap < ms;
    o.still->start(int(std::clamp<qint64>(toCap, 0, ms)));
    qCDebug(trace) << "moving";
}

// Raises the window and asks the desktop to activate it.
void handTo(Form* form)
{
    if (!canTakeActivation(form)) return;
    qCDebug(trace) << "hand to" << form->objectName();
    owner().handedTo = form;
    if (windowManaged()) form->raise();
    form->activateWindow();
}

// The window the user works in once `leaving` is gone: the last active one
// that can take the activation, else any that can; never the main window,
// and a window shown behind only when no other can.
Form* windowToWorkIn(const Form* leaving)
{
    Owner& o = owner();
    Form* main = Forms::MainForm();
    Form* behind = nullptr;
    auto consider = [&](Form* form) {
        if (form == leaving || form == main || !canTakeActivation(form)) return false;
        if (contains(o.shownBehind, form)) {
            if (!behind) behind = form;
            return false;
        }
        return true;
    };
    for (auto it = o.activated.rbegin(); it != o.activated.rend(); ++it)
        if (consider(it->data())) return it->data();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<Form*>(top);
        if (consider(form)) return form;
    }
    return behind;
}

// The window a window shown now is held by: the one it blocks (the latest
// disabled window still on screen), else the main window.
Form* holderFor(const Form* shown, Form* main)
{
    const Windows& order = owner().disabled;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Form* blocked = it->data();
        if (blocked && blocked != shown && blocked != main && blocked->IsLoaded() && blocked->isVisible()
            && !blocked->isEnabled())
            return blocked;
    }
    return main;
}

// Asks the desktop, as the window maps, not to activate it (the window
// shows with a user time of 0), or lifts that again.
void showWithoutActivating(Form& form, bool without)
{
    static const char* const property = "_q_showWithoutActivating";
    QWindow* w = form.windowHandle();
    if (!w) {
        if (!without) return;
        form.winId();
        w = form.windowHandle();
    }
    if (without)
        w->setProperty(property, true);
    else if (w->property(property).isValid())
        w->setProperty(property, QVariant());
}

// The window going away (unloading) while `form` is shown, if any.
Form* goingAway(const Form* form)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<Form*>(top);
        if (other && other != form && other->state() == Form::State::Unloading) return other;
    }
    return nullptr;
}

// The window the desktop activated on its own passes the activation to the
// window the user works in, once the events already come in have shown
// whether the user clicked it.
void passOn(const QPointer<Form>& chosen)
{
    Owner& o = owner();
    if (!o.desktopChooses || !chosen || !chosen->isActiveWindow() || QApplication::activePopupWidget()) return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != chosen && modal->isVisible()) {
        if (windowManaged()) modal->raise();
        modal->activateWindow();
        return;
    }
    Form* next = o.handedTo;
    if (next == chosen || next == Forms::MainForm() || !canTakeActivation(next) || contains(o.shownBehind, next))
        next = windowToWorkIn(chosen);
    if (next && next != chosen) handTo(next);
}

// The window that takes the activation when `form`, which holds it, goes:
// the window just shown, else the window the user came from.
Form* nextAfter(const Form& form)
{
    Owner& o = owner();
    Form* main = Forms::MainForm();
    if (&form == main) return nullptr;
    Form* next = o.handedTo;
    if (next == &form || next == main || !canTakeActivation(next) || contains(o.shownBehind, next))
        next = windowToWorkIn(&form);
    return next;
}

// A window that went away while handing the activation on leaves the screen.
void handedOver(Form& form)
{
    Windows& list = owner().handingOver;
    if (!contains(list, &form)) return;
    forget(list, &form);
    qCDebug(trace) << "handed over" << form.objectName();
    form.hide();
    form.deleteLater();
}

class InputWatch : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // Counted at each object it reaches: only a change is looked for.
            Owner& o = owner();
            ++o.inputs;
            o.desktopChooses = false;
            o.shownBehind.clear();
            o.handedTo = nullptr;
            if (o.moving) {
                o.still->stop();
                settled();
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
};

// Waits for the window the person works in to hold the activation for good.
class SettledWait : public QObject {
public:
    explicit SettledWait(std::function<void(Form&)> then)
        : QObject(qApp)
        , then_(std::move(then))
    {
        connect(qApp, &QApplication::focusChanged, this, &SettledWait::Pass);
        WhenActivationSettles(*this, [this] { Pass(); });
        // Once the handler that asked has ended: the windows it closes are gone by then.
        QTimer::singleShot(0, this, &SettledWait::Pass);
    }

private:
    void Pass()
    {
        if (!then_) return;
        QWidget* focus = QApplication::focusWidget();
        auto* window = focus ? qobject_cast<Form*>(focus->window()) : nullptr;
        if (!window || window == Forms::MainForm() || !window->IsLoaded() || !window->isEnabled()
            || !HoldsActivationForGood(*window))
            return;
        const auto then = std::exchange(then_, nullptr);
        deleteLater();
        then(*window);
    }

    std::function<void(Form&)> then_;
};

} // namespace

QObject* OnceWorkingWindowSettles(std::function<void(Form&)> then)
{
    return new SettledWait(std::move(then));
}

void WindowWentAway()
{
    owner().desktopChooses = true;
    moved();
}

QWidget* workingWindow()
{
    Form* main = Forms::MainForm();
    QWidget* active = QApplication::activeWindow();
    // A window going away may hold the activation until the next takes it.
    const bool leaving = contains(owner().handingOver, qobject_cast<Form*>(active));
    if (leaving) active = main;
    if (active && active != main) return active;
    // The main window holds nothing to work in but its menus: the user works
    // in the window last active before it.
    const Windows& order = owner().activated;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (it->data() != main && canTakeActivation(it->data())) return it->data();
    return active;
}

bool HoldsActivationForGood(const QWidget& window)
{
    const QWindow* shown = window.windowHandle();
    return (!owner().moving || owner().capped) && window.isActiveWindow() && shown && shown->isActive();
}

void WhenActivationSettles(QObject& context, std::function<void()> then)
{
    owner().listeners.push_back({ &context, std::move(then) });
}

unsigned long long InputCount()
{
    return owner().inputs;
}

namespace activation {

void Install()
{
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new InputWatch);
}

bool MayShowNow(Form& form)
{
    Owner& o = owner();
    Form* main = Forms::MainForm();
    if (!main || &form == main || o.shownMain == main || !main->IsLoaded()) return true;
    // Shown after the main window, the desktop stacks it above: a window
    // mapped before its holder may be stacked under it, and showing it again
    // later races the desktop's own mapping.
    forget(o.waitingForMain, &form);
    o.waitingForMain.emplace_back(&form);
    return false;
}

void NotShown(Form& form)
{
    forget(owner().waitingForMain, &form);
}

void Shown(Form& form, bool spontaneous)
{
    Owner& o = owner();
    // Every window is held by the main window: it stays above it and goes
    // with it when it is minimised. A window that blocks another is held by
    // that one, so that a click on the blocked window cannot bury it.
    Form* main = Forms::MainForm();
    if (main && main != &form && form.isWindow()) {
        Form* holder = holderFor(&form, main);
        holder->winId();
        if (QWindow* w = form.windowHandle(); w && w->transientParent() != holder->windowHandle())
            w->setTransientParent(holder->windowHandle());
    }
    if (spontaneous || !form.isWindow()) return;
    moved();
    if (&form == main) return;
    // Shown again while another window goes away (the start panel after a
    // maintenance window): the window the person came from keeps the keys.
    forget(o.shownBehind, &form);
    if (Form* leaving = goingAway(&form)) {
        o.shownBehind.emplace_back(&form);
        // Mapped, it would take the activation from the window the person
        // goes back to for a moment, and a screen reader would name that
        // window again; it takes it only when no other window is there.
        showWithoutActivating(form, windowToWorkIn(leaving) != &form);
        return;
    }
    showWithoutActivating(form, false);
    // A window the program shows is the one the user works in next: on top
    // and active, even when the desktop would leave it under the window
    // that took the last keystrokes.
    o.handedTo = &form;
    o.lastShown = &form;
    QTimer::singleShot(0, &form, [f = QPointer<Form>(&form)] {
        if (f && f->IsLoaded() && f->isVisible() && owner().lastShown == f) handTo(f);
    });
}

void AfterShown(Form& form)
{
    Owner& o = owner();
    if (&form != Forms::MainForm() || o.shownMain == &form) return;
    o.shownMain = &form;
    const Windows waiting = std::exchange(o.waitingForMain, {});
    // Nothing has been pressed yet: an activation of the main window is the
    // desktop's, and the window shown with it (the start panel) takes it.
    o.desktopChooses = !waiting.empty();
    for (const QPointer<Form>& f : waiting)
        if (f && f->IsLoaded()) f->setVisible(true);
}

void Leaving(Form& form)
{
    if (!form.isWindow() || !form.isVisible() || !form.isActiveWindow()) return;
    // Handed on before the window unmaps: the desktop, which would choose a
    // window of its own for the activation of a window that goes, finds it
    // already gone to the window the person came from.
    if (Form* next = nextAfter(form)) handTo(next);
}

bool GoesAway(Form& form)
{
    Owner& o = owner();
    const int ms = handOverMs();
    if (ms <= 0 || !form.isWindow() || !form.isVisible() || !form.isActiveWindow()) return false;
    Form* next = nextAfter(form);
    if (!next) return false;
    // Unmapped while it holds the activation, a window leaves the choice of
    // the next to the desktop (kwin takes the main window or the window
    // mapped last, for a moment): it stays, disabled, until the window it
    // hands the activation to holds it.
    qCDebug(trace) << "goes away" << form.objectName() << "to" << next->objectName();
    o.desktopChooses = true;
    moved();
    forget(o.handingOver, &form);
    o.handingOver.emplace_back(&form);
    handTo(next);
    QTimer::singleShot(ms, &form, [&form] { handedOver(form); });
    return true;
}

void Hidden(Form& form, bool spontaneous)
{
    Owner& o = owner();
    forget(o.shownBehind, &form);
    if (spontaneous || !form.isWindow()) return;
    Form* main = Forms::MainForm();
    if (&form == main) return;
    o.desktopChooses = true;
    moved();
    const QWidget* active = QApplication::activeWindow();
    if (active && active != &form && active != main) return;
    // The desktop would hand the activation to the main window, which holds
    // nothing to work in: the window just shown, else the window the user
    // came from, takes it.
    Form* next = o.handedTo;
    if (next == &form || next == main || !canTakeActivation(next) || contains(o.shownBehind, next))
        next = windowToWorkIn(&form);
    if (next) handTo(next);
}

void Activated(Form& form)
{
    Owner& o = owner();
    qCDebug(trace) << "activated" << form.objectName() << "desktop chooses" << o.desktopChooses;
    forget(o.activated, &form);
    o.activated.emplace_back(&form);
    // The program learns of the activation as soon as the desktop does, but
    // the desktop takes note a moment later: the window that went leaves
    // the screen then.
    if (!contains(o.handingOver, &form))
        for (const QPointer<Form>& f : Windows(o.handingOver))
            if (f)
                QTimer::singleShot(handOverNoteMs, f, [f] {
                    if (f) handedOver(*f);
                });
    if (!o.desktopChooses) return;
    moved();
    // The main window holds nothing to work in, and a window shown behind
    // is not where the person was: activated by the desktop, they pass the
    // activation on.
    if (&form == Forms::MainForm() || contains(o.shownBehind, &form))
        QTimer::singleShot(0, &form, [f = QPointer<Form>(&form)] { passOn(f); });
}

void EnabledChanged(Form& form)
{
    Windows& order = owner().disabled;
    forget(order, &form);
    if (!form.isEnabled() && form.IsLoaded()) order.emplace_back(&form);
}

void MessageBoxClosed(const QPointer<QWidget>& boxOwner)
{
    // A message of a main-window command belongs to the window the user was
    // in; when the box closes, the desktop hands the activation to the main
    // window, which holds nothing to work in, so that window takes it back.
    WindowWentAway();
    Form* main = Forms::MainForm();
    auto* form = qobject_cast<Form*>(boxOwner.data());
    QWidget* now = QApplication::activeWindow();
    if (form && form != main && canTakeActivation(form) && (!now || now == main || !qobject_cast<Form*>(now)))
        handTo(form);
    else if (form && form != main && canTakeActivation(form))
        owner().handedTo = form;
}

} // namespace activation

} // namespace forms
