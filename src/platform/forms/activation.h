#pragma once
// Who holds the activation (the keyboard) among the program's windows, and
// when a spoken result may be said. The one owner of these rules:
//
// - A window the program shows takes the activation, above the window that
//   holds it; a window shown before the main window is shown right after it,
//   so the desktop stacks it above. Nothing is restacked by hiding a window
//   and showing it again: raise() and activateWindow() do it.
// - A window that goes away hands the activation to the window the person
//   came from, and leaves the screen once that window holds it; a window
//   shown again while another goes away stays behind it and asks the desktop
//   not to activate it as it maps. A message box hands it back to the window
//   it stood over.
// - Until the person presses a key or a mouse button, an activation of the
//   main window (which holds only the menus), or of a window shown behind,
//   is the desktop's own choice, and goes on to the window the person works in.
// - A spoken result waits until its window holds the activation for good:
//   the desktop's moves have been still for a moment, or have gone on for a
//   few seconds since the first of them (a desktop that never stops moving
//   it would otherwise hold every result back until a key is pressed).
// Seen under openbox 3.6, GNOME's mutter 43 and KDE's kwin_x11 5.27 on X:
// kwin activates the main window between two of the program's windows, and
// a window hidden and shown again at once may stay withdrawn; openbox and kwin
// activate a window they map, and kwin, when the active window unmaps, the
// window it is transient for.
#include <QPointer>

#include <functional>

class QObject;
class QWidget;

namespace forms {

class Form;

// A window of the program went away (a message box closed): until the user
// next presses a key or a mouse button, an activation of the main window is
// the desktop's choice and goes on to the window the user works in.
void WindowWentAway();

// The window the user works in: the active window, or, while the main window
// (which holds only the menus) or none is active, the program's window that
// was active last.
QWidget* workingWindow();

// True once `window` is active and the desktop has stopped moving the
// activation between the program's windows, or has moved it for longer
// than the cap.
bool HoldsActivationForGood(const QWidget& window);

// Runs `then` (while `context` lives) each time the activation settles.
void WhenActivationSettles(QObject& context, std::function<void()> then);

// Runs `then` once, with the window the person works in, as soon as that
// window holds the activation for good: a loaded, enabled window of the
// program holding the focus, never the main window (which holds only the
// menus). What is said or shown there then stays above the windows the
// desktop is still stacking. Deleting the returned object cancels it.
QObject* OnceWorkingWindowSettles(std::function<void(Form&)> then);

// How many keys and mouse buttons the person has pressed in the program.
unsigned long long InputCount();

// How long the desktop's moves must have been still, in milliseconds; a
// negative value: 800 on a desktop (under kwin Orca dropped two texts in
// fourteen said 400 ms after the last move, none of eight at 800), 0 where
// no window manager moves windows (the offscreen and minimal platforms).
// Tests set it.
extern int activationSettleMs;

// How long, in milliseconds from the first of the desktop's moves, a spoken
// result waits for them to be still at most; a negative value: 3000. Moves
// that go on past it hold nothing back until they have been still again.
// Tests set it.
extern int activationSettleCapMs;

// How long, in milliseconds, a window unloaded while active stays on screen
// at most, disabled, until the window it hands the activation to holds it; a
// negative value: 400 on a desktop, 0 (hidden at once) where no window
// manager moves windows. Tests set it.
extern int activationHandOverMs;

namespace activation {
// What the window runtime tells the owner (form.cpp, desktop.cpp).
void Install();
// A window asks to be shown: false when it waits for the main window.
bool MayShowNow(Form& form);
void Shown(Form& form, bool spontaneous);
void AfterShown(Form& form);
void NotShown(Form& form);
// The window is about to be hidden.
void Leaving(Form& form);
// The window, unloaded and disabled, goes away: true when it hands the
// activation on first and hides and deletes itself once handed.
bool GoesAway(Form& form);
void Hidden(Form& form, bool spontaneous);
void Activated(Form& form);
void EnabledChanged(Form& form);
// The message box shown over `owner` has closed.
void MessageBoxClosed(const QPointer<QWidget>& owner);
} // namespace activation

} // namespace forms
