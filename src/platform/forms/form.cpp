#include "form.h"

#include "accessible.h"
#include "activation.h"
#include "captions.h"
#include "events.h"
#include "focusmark.h"
#include "registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace forms {

void Form::followFocus(QWidget* now)
{
    auto* form = now ? qobject_cast<Form*>(now->window()) : nullptr;
    if (!form) return;
    // A window hidden meanwhile can still receive the activation the desktop
    // meant for it before (after a menu opened from it closed); the focus
    // then moves on past its control, which shows as hidden. That move is
    // not the user's: the control is given back when the window is active
    // again on screen.
    if (!form->isVisible()) {
        form->focusMovedHidden_ = true;
        return;
    }
    form->lastFocus_ = now;
}

QString installedFamily(const QString& family)
{
    static const QStringList windowsFaces { "MS Sans Serif", "Microsoft Sans Serif", "Arial", "Tahoma", "MS Shell Dlg",
        "MS Shell Dlg 2", "Verdana" };
    if (!windowsFaces.contains(family, Qt::CaseInsensitive)) return family;
    // Looked up once: the list of installed families is long, and every
    // text a window measures asks for its face.
    static const QString substitute = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : { "Liberation Sans", "Arimo", "DejaVu Sans", "FreeSans" })
            if (installed.contains(candidate)) return QString::fromLatin1(candidate);
        return QStringLiteral("Sans Serif");
    }();
    return substitute;
}

QFont makeFont(const FontSpec& spec)
{
    QFont f(installedFamily(spec.family));
    f.setPointSizeF(spec.points);
    f.setBold(spec.bold);
    f.setUnderline(spec.underline);
    return f;
}

Form::Form(const QString& name, BorderStyle border)
    : name_(name)
    , border_(border)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
    Qt::WindowFlags flags = Qt::Window;
    switch (border) {
    case BorderStyle::None:
        flags |= Qt::FramelessWindowHint;
        break;
    case BorderStyle::FixedDialog:
        flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::CustomizeWindowHint;
        break;
    case BorderStyle::Sizable:
        break;
    }
    setWindowFlags(flags);
    setFont(makeFont(FontSpec {}));
    setWindowTitle(name);
    static bool following = false;
    if (!following) {
        following = true;
        connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) { followFocus(now); });
        activation::Install();
        InstallFocusMark();
    }
    InstallAccessibility();
}

Form::~Form() = default;

QMargins Form::FrameMargins() const
{
    if (border_ == BorderStyle::None) return {};
    // Once the desktop has framed a window, its frame is known; before that,
    // the frame of a window already shown stands in for it.
    if (const QWindow* w = windowHandle(); w && isVisible()) return w->frameMargins();
    // Windows already framed tell; one of the same border first.
    QMargins known;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<Form*>(top);
        if (!form || form == this || !form->isVisible() || form->border_ == BorderStyle::None || !form->windowHandle())
            continue;
        const QMargins m = form->windowHandle()->frameMargins();
        if (m.isNull()) continue;
        if (form->border_ == border_) return m;
        known = m;
    }
    if (!known.isNull()) return known;
    const int edge = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    return { edge, style()->pixelMetric(QStyle::PM_TitleBarHeight) + edge, edge, edge };
}

void Form::CentreOnScreen()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect g = s->geometry();
    // The window's outer size, frame and title bar included; move() places
    // the frame's corner.
    const QMargins m = FrameMargins();
    const int outerWidth = width() + m.left() + m.right();
    const int outerHeight = height() + m.top() + m.bottom();
    move(g.x() + g.width() / 2 - outerWidth / 2, g.y() + g.height() / 2 - outerHeight / 2);
}

void Form::Unload()
{
    Forms::Unload(this);
}

void Form::SetClientSize(int widthTwips, int heightTwips)
{
    const QSize size(pixels(widthTwips), pixels(heightTwips));
    if (border_ == BorderStyle::Sizable)
        resize(size);
    else
        setFixedSize(size);
}

void Form::SetBackColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

void Form::SetFormFont(const FontSpec& font)
{
    setFont(makeFont(font));
}

void Form::Layout(std::initializer_list<ControlSpec> controls)
{
    std::vector<const ControlSpec*> tabbed;
    for (const ControlSpec& c : controls) {
        QWidget* w = c.control;
        w->setParent(this);
        w->setObjectName(QString::fromUtf8(c.name));
        w->setGeometry(pixels(c.rect.left), pixels(c.rect.top), pixels(c.rect.width), pixels(c.rect.height));
        if (c.font) w->setFont(makeFont(*c.font));
        if (!c.caption.isEmpty()) {
            if (auto* label = qobject_cast<QLabel*>(w))
                label->setText(c.caption);
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->setText(c.caption);
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setText(c.caption);
        }
        if (!c.toolTip.isEmpty()) w->setToolTip(c.toolTip);
        if (auto* events = dynamic_cast<ControlEvents*>(w)) events->HelpContextID = c.help;
        // Screen readers name a control by its caption; a box by its label,
        // below, once every label has its caption.
        QString accessible = c.caption;
        accessible.remove(QLatin1Char('&'));
        if (!accessible.isEmpty())
            w->setAccessibleName(accessible);
        else if (w->accessibleName().isEmpty() && !qobject_cast<QLabel*>(c.label))
            w->setAccessibleName(QString::fromUtf8(c.name));
        if (c.tab >= 0)
            tabbed.push_back(&c);
        else if (w->focusPolicy() != Qt::NoFocus)
            w->setFocusPolicy(Qt::ClickFocus);
        w->setVisible(c.visible);
    }
    for (const ControlSpec& c : controls)
        if (auto* label = qobject_cast<QLabel*>(c.label)) LabelBox(*c.control, { label });
    std::stable_sort(tabbed.begin(), tabbed.end(), [](auto* a, auto* b) { return a->tab < b->tab; });
    for (std::size_t i = 1; i < tabbed.size(); ++i)
        QWidget::setTabOrder(tabbed[i - 1]->control, tabbed[i]->control);
    FitCaptions(this);
}

void Form::LabelBox(QWidget& box, std::initializer_list<QLabel*> labels)
{
    // Screen readers read a box by the text of the one label it is labelled
    // by (Orca takes the first), so the box's own label, the last, is its
    // buddy and, when headings stand before it, speaks for them too.
    QStringList texts;
    for (QLabel* label : labels) {
        texts << label->text().remove(QLatin1Char('&')).simplified();
        if (label != *std::prev(labels.end()) && label->buddy() == &box) label->setBuddy(nullptr);
    }
    texts.removeAll(QString());
    const QString name = texts.isEmpty() ? box.objectName() : texts.join(QLatin1Char(' '));
    if (labels.size() > 0) {
        QLabel* own = *std::prev(labels.end());
        own->setBuddy(&box);
        if (labels.size() > 1) own->setAccessibleName(name);
    }
    box.setAccessibleName(name);
}

void Form::setVisible(bool visible)
{
    if (!visible) {
        activation::NotShown(*this);
        if (isVisible()) activation::Leaving(*this);
    }
    if (visible && !isVisible() && !activation::MayShowNow(*this)) return;
    QWidget::setVisible(visible);
    if (visible) activation::AfterShown(*this);
}

void Form::showEvent(QShowEvent* event)
{
    activation::Shown(*this, event->spontaneous());
    // Captions set since the layout are fitted too.
    FitCaptions(this);
    QWidget::showEvent(event);
}

void Form::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    activation::Hidden(*this, event->spontaneous());
}

void Form::closeEvent(QCloseEvent* event)
{
    // The close box, Alt+F4 and the window menu unload the window; the
    // registry deletes it later. A disabled window takes no input, and
    // closing is input: the window that disabled it relies on it.
    event->ignore();
    if (!isEnabled()) return;
    Forms::Unload(this);
}

void Form::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) activation::EnabledChanged(*this);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            wasActive_ = true;
            activation::Activated(*this);
            // Disabling the window while another was open took its focus
            // away: the control the user left gets it back.
            QWidget* last = lastFocus_;
            if ((!focusWidget() || (focusMovedHidden_ && isVisible())) && last && last->window() == this
                && last->isVisible() && last->isEnabled() && last->focusPolicy() != Qt::NoFocus)
                last->setFocus(Qt::ActiveWindowFocusReason);
            if (isVisible()) focusMovedHidden_ = false;
        } else if (wasActive_ && IsLoaded()) {
            wasActive_ = false;
            Form_LostFocus();
        }
    }
    QWidget::changeEvent(event);
}

} // namespace forms
