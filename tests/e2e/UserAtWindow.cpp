/*
 * Plays the user at the app's windows: finds a widget by the text it shows, clicks, drags and
 * types through the window system, and waits while the manual clock moves one animation frame at a
 * time. Before each frame it waits in real time for the app's requests on their way, within a
 * per-step budget. If they stay out, the step's waits and clicks fail until beginStep. A widget
 * counts as shown when it is on screen and nothing else takes clicks at its centre.
 */
#include "tests/e2e/UserAtWindow.h"

#include "platform/ManualScheduler.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "tests/support/WindowClick.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace lantu {

namespace {

// The app's Button and Label are tried before QAbstractButton, so their own title and text win; an
// empty line edit shows its placeholder, and other widgets show nothing.
QString shownText(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const Button*>(widget))
        return button->currentTitle();
    if (const auto* label = qobject_cast<const Label*>(widget))
        return label->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return QString();
}

// A button's title is drawn by a label of its own, and a text that lets clicks through shows what lies
// under it (a row, a cell): the user clicks the button or the row.
QWidget* clickable(QWidget* widget)
{
    // Only a parent button showing the same text stands for the label; a parent with another title
    // is not taken.
    auto* button = qobject_cast<QAbstractButton*>(widget->parentWidget());
    if (button && shownText(button) == shownText(widget))
        return button;
    while (widget->testAttribute(Qt::WA_TransparentForMouseEvents) && widget->parentWidget())
        widget = widget->parentWidget();
    return widget;
}

// Top-level windows on screen, the one made last first: it is drawn over the others.
QList<QWidget*> visibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowHandle())
            windows.prepend(top);
    }
    return windows;
}

// The classes of a widget's parents, to name what covers a control.
QStringList ancestry(QWidget* widget)
{
    QStringList names;
    for (QWidget* parent = widget->parentWidget(); parent && names.size() < 4; parent = parent->parentWidget())
        names.append(QString::fromLatin1(parent->metaObject()->className()));
    return names;
}

// What the application's event loop does between frames, deleting the views that asked to go included.
void runEventLoop()
{
    // Deferred deletes are sent explicitly, since processEvents at this level leaves them posted.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool onScreen(QWidget* widget)
{
    QWidget* top = widget->window();
    // Only the centre of the widget's rectangle, in window coordinates, must lie in the window, so
    // a widget half outside still counts.
    const QRect area(widget->mapTo(top, QPoint(0, 0)), widget->size());
    return widget->isVisible() && top->rect().contains(area.center());
}

// The uppermost visible widget drawn at a point of the parent, taking clicks or not.
QWidget* drawnAt(QWidget* parent, QPoint point)
{
    const QObjectList children = parent->children();
    // Children are walked from last to first, the last drawn being on top; unlike childAt, this
    // ignores whether a widget lets clicks through.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (child && !child->isWindow() && child->isVisible() && child->geometry().contains(point))
            return drawnAt(child, point - child->pos());
    }
    return parent;
}

} // namespace

UserAtWindow::UserAtWindow(ManualScheduler& clock, std::function<QStringList()> answersOnTheirWay, int answersBudgetMs)
    : m_clock(clock)
    , m_answersOnTheirWay(std::move(answersOnTheirWay))
    , m_answersBudgetMs(answersBudgetMs)
{
}

void UserAtWindow::beginStep()
{
    // m_givenUp is kept, so a request given up on stays out of every later step's wait.
    m_answersWaitedMs = 0;
    m_lateAnswers.clear();
}

QString UserAtWindow::lateAnswers() const
{
    if (m_lateAnswers.isEmpty())
        return QString();
    return QStringLiteral("answers still on their way after %1 ms of the step: %2")
        .arg(QString::number(m_answersWaitedMs), m_lateAnswers.join(QStringLiteral("; ")));
}

QStringList UserAtWindow::awaitedAnswers() const
{
    QStringList awaited = m_answersOnTheirWay ? m_answersOnTheirWay() : QStringList();
    awaited.removeIf([this](const QString& request) { return m_givenUp.contains(request); });
    return awaited;
}

bool UserAtWindow::advanceFrame(qint64 ms)
{
    if (!waitForAnswers())
        return false;
    m_clock.advance(ms);
    return true;
}

bool UserAtWindow::waitForAnswers()
{
    // Once a step has late answers, every later wait and click in that step fails at once.
    if (!m_lateAnswers.isEmpty())
        return false;
    QStringList awaited = awaitedAnswers();
    if (!awaited.isEmpty()) {
        QElapsedTimer waiting;
        waiting.start();
        // The real-time wait gets what is left of the step's budget: with a budget of 5000 ms and
        // 3000 ms already waited, it waits at most 2000 ms.
        const bool in = QTest::qWaitFor([&] { return (awaited = awaitedAnswers()).isEmpty(); },
            int(qMax<qint64>(0, m_answersBudgetMs - m_answersWaitedMs)));
        m_answersWaitedMs += waiting.elapsed();
        if (!in) {
            // A request nobody answers would cost every later step its whole budget too.
            m_lateAnswers = awaited;
            m_givenUp += awaited;
            qWarning().noquote() << lateAnswers();
            return false;
        }
    }
    return true;
}

QWidget* UserAtWindow::find(const QString& text) const
{
    return find([&text](const QString& shown) { return shown == text.trimmed(); });
}

QWidget* UserAtWindow::find(const QRegularExpression& text) const
{
    return find([&text](const QString& shown) { return text.match(shown).hasMatch(); });
}

QWidget* UserAtWindow::find(const std::function<bool(const QString&)>& matches) const
{
    // A covered match is kept only as a fallback, so that click can name what covers it; an
    // uncovered match is returned at once.
    QWidget* covered = nullptr;
    for (QWidget* top : visibleWindows()) {
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        // Later children are drawn over earlier ones.
        std::reverse(widgets.begin(), widgets.end());
        for (QWidget* widget : widgets) {
            if (!matches(shownText(widget).trimmed()) || !onScreen(widget))
                continue;
            QWidget* target = clickable(widget);
            if (!coverOf(target))
                return target;
            if (!covered)
                covered = target;
        }
    }
    return covered;
}

QWidget* UserAtWindow::waitFor(const QString& text, int timeoutMs)
{
    QWidget* found = nullptr;
    waitUntil([&] { return (found = find(text)) != nullptr; }, timeoutMs);
    return found;
}

bool UserAtWindow::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // timeoutMs counts manual-clock time in whole frames; after the loop, one last check runs
    // without taking in events, and a false from advanceFrame means answers are late.
    for (int waited = 0; waited <= timeoutMs; waited += Animation::kFrameMs) {
        // What came over the loopback network, and what the last frame set off, is taken in.
        runEventLoop();
        if (condition())
            return true;
        if (!advanceFrame(Animation::kFrameMs))
            return false;
    }
    return condition();
}

bool UserAtWindow::waitWithoutTime(const std::function<bool()>& condition, int timeoutMs)
{
    // Real time only: the manual clock stays where it is, for what does not depend on that clock.
    return QTest::qWaitFor(condition, timeoutMs);
}

void UserAtWindow::wait(int ms)
{
    for (int waited = 0; waited < ms; waited += Animation::kFrameMs) {
        runEventLoop();
        // The last frame is cut to what remains, so wait(500) moves the clock by exactly 500 ms
        // when no answers are late.
        if (!advanceFrame(qMin<qint64>(Animation::kFrameMs, ms - waited)))
            return;
    }
    QCoreApplication::processEvents();
}

bool UserAtWindow::isShown(QWidget* widget)
{
    return widget && onScreen(widget) && !coverOf(widget);
}

bool UserAtWindow::isDrawnOnTop(QWidget* widget)
{
    if (!widget || !onScreen(widget))
        return false;
    QWidget* top = widget->window();
    QWidget* drawn = drawnAt(top, widget->mapTo(top, widget->rect().center()));
    // Unlike isShown, this is false when a widget drawn over the centre lets clicks through.
    return drawn == widget || widget->isAncestorOf(drawn);
}

QWidget* UserAtWindow::coverOf(QWidget* widget)
{
    QWidget* hit = widgetAt(widget, widget->rect().center());
    return hit == widget || widget->isAncestorOf(hit) ? nullptr : hit;
}

QWidget* UserAtWindow::widgetAt(QWidget* widget, QPoint point)
{
    QWidget* top = widget->window();
    // childAt skips widgets transparent to mouse events; when nothing is hit, the window itself is
    // returned.
    QWidget* hit = top->childAt(widget->mapTo(top, point));
    return hit ? hit : top;
}

bool UserAtWindow::click(QWidget* widget)
{
    // A user waits for a screen to settle (a slide, a fade) before clicking.
    QPointer<QWidget> target = widget;
    // The QPointer tells whether the widget was deleted while the screen settled.
    waitUntil([&] { return !target || isShown(target); }, kSettleMs);
    // waitUntil's false may come from late answers as much as from the timeout; only late answers
    // end the click here, and the checks below handle the rest.
    if (!m_lateAnswers.isEmpty())
        return false;
    if (!target) {
        qWarning() << "what was to be clicked went away";
        return false;
    }
    if (!onScreen(widget)) {
        qWarning() << "nothing to click:" << widget;
        return false;
    }
    if (QWidget* cover = coverOf(widget)) {
        qWarning() << "a click on" << widget << shownText(widget) << "would reach" << cover << shownText(cover) << "in"
                   << ancestry(cover);
        return false;
    }
    clickInWindow(widget);
    wait(Animation::kFrameMs);
    return true;
}

bool UserAtWindow::click(const QString& text)
{
    QWidget* widget = find(text);
    if (!widget)
        qWarning() << "nothing shows" << text << "; shown:" << shownTexts();
    // A covered match from find still reaches click, which then reports the cover.
    return widget && click(widget);
}

void UserAtWindow::clickAt(QWidget* window, QPoint point)
{
    // A raw click at window coordinates, with no settle wait and no cover check.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
    wait(Animation::kFrameMs);
}

void UserAtWindow::drag(QWidget* window, QPoint from, QPoint to)
{
    QWindow* handle = window->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    constexpr int kSteps = 8;
    // Eight moves, a frame apart, along the straight line: step 4 reaches the midpoint.
    for (int step = 1; step <= kSteps; ++step) {
        wait(Animation::kFrameMs);
        QTest::mouseMove(handle, from + (to - from) * step / kSteps);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    wait(Animation::kFrameMs);
}

void UserAtWindow::closeWindow(QWidget* window)
{
    QCloseEvent close;
    // Sent to the QWindow, as a close from the window system arrives.
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    runEventLoop();
}

void UserAtWindow::type(const QString& text)
{
    for (const QChar character : text) {
        // The focus window is read for each character, since a keystroke may move the focus.
        QWindow* window = QGuiApplication::focusWindow();
        if (!window) {
            qWarning() << "no window has the focus to type" << text;
            return;
        }
        // Digits get their key code; other characters go as text with Key_unknown, and QLineEdit
        // inserts them from the event's text.
        const Qt::Key key = character.isDigit() ? Qt::Key(Qt::Key_0 + character.digitValue()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(character), Qt::NoModifier);
    }
    wait(Animation::kFrameMs);
}

void UserAtWindow::pressReturn()
{
    pressKey(Qt::Key_Return);
}

void UserAtWindow::pressKey(Qt::Key key, int times)
{
    for (int press = 0; press < times; ++press) {
        // Without a focus window the presses are dropped silently, unlike in type.
        if (QWindow* window = QGuiApplication::focusWindow())
            QTest::keyClick(window, key);
    }
    wait(Animation::kFrameMs);
}

QStringList UserAtWindow::shownTexts()
{
    QStringList texts;
    for (QWidget* top : visibleWindows()) {
        for (QWidget* widget : top->findChildren<QWidget*>()) {
            const QString text = shownText(widget).trimmed();
            if (!text.isEmpty() && onScreen(widget) && !texts.contains(text))
                texts.append(text);
        }
    }
    return texts;
}

void UserAtWindow::snapshot(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    int index = 0;
    // One file per visible window, name-1.png upward, in visibleWindows' order.
    for (QWidget* top : visibleWindows())
        top->grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name).arg(++index)));
}

} // namespace lantu
