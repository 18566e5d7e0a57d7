// A Qt generic plugin that lets a test drive a running program's windows. Qt loads it
// only when the environment names it (QT_QPA_GENERIC_PLUGINS=bvtestdriver, with
// QT_PLUGIN_PATH pointing here); it connects to the test's local socket named by
// BV_TEST_DRIVER_SOCKET and answers one JSON request per line. Nothing of it is in
// the programs themselves.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QGenericPlugin>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QSpinBox>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace {

// Strips mnemonic markers in three steps: a doubled ampersand is parked as \x01, the single ones
// are removed, then the parked ones come back as one ampersand. "Save && &Quit" becomes "Save \x01
// &Quit", then "Save \x01 Quit", and ends as "Save & Quit". Removing the single markers first
// would lose the literal ampersand too.
QString plainText(QString text)
{
    // Mnemonic markers are not part of what a user reads.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// What a user reads on a widget.
QString widgetText(QWidget *widget)
{
    // The first type that fits decides, even when its text is empty: a button with only an icon
    // reads as "" and does not fall through to its accessible name below.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return plainText(button->text());
    // A label's text is returned raw, so rich text keeps its markup and a selector's "text" has to
    // include it.
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *edit = qobject_cast<QTextEdit *>(widget))
        return edit->toPlainText();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
        return edit->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    if (auto *menu = qobject_cast<QMenu *>(widget))
        return plainText(menu->title());
    // A spin box's text includes its prefix and suffix, so a test compares against "5 s" and not
    // "5" when a suffix is set.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        return spin->text();
    // Custom widgets may expose a "text" property of their own; an empty or unconvertible one
    // falls through to the accessible name.
    const QVariant property = widget->property("text");
    if (property.canConvert<QString>() && !property.toString().isEmpty())
        return property.toString();
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget))
        return accessible->text(QAccessible::Name);
    return QString();
}

// Builds the JSON picture of one widget that "windows", "find", "tree" and the shown/hidden events
// share. Keys such as "focus", "checked", "toolTip" and "items" are present only where they apply,
// so a reader must take a missing key as "not so" or "not applicable".
QJsonObject describe(QWidget *widget)
{
    // The origin is mapped to global coordinates and the size is the widget's own, so for a window
    // the rectangle leaves out the frame drawn around it.
    const QRect frame(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    QJsonObject d{{"class", QString::fromLatin1(widget->metaObject()->className())},
                  {"name", widget->objectName()},
                  {"text", widgetText(widget)},
                  {"visible", widget->isVisible()},
                  {"enabled", widget->isEnabled()},
                  {"geometry", QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()}}};
    // Window keys are added for top-level widgets only. The ID comes from internalWinId(), which,
    // unlike winId(), does not force a native window into being just because a test looked.
    if (widget->isWindow()) {
        d.insert("title", widget->windowTitle());
        d.insert("modal", widget->isModal() || widget->windowModality() != Qt::NonModal);
        d.insert("window", true);
        d.insert("stayOnTop", widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        d.insert("active", widget->isActiveWindow());
        // The window system's ID, so that a test on a real display can find the window there.
        d.insert("winId", qint64(widget->internalWinId()));
    }
    if (widget->hasFocus())
        d.insert("focus", true);
    if (!widget->toolTip().isEmpty())
        d.insert("toolTip", widget->toolTip());
    // A button that cannot be checked gets no "checked" key, which tells it apart from one that is
    // checkable but off.
    if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->isCheckable())
        d.insert("checked", button->isChecked());
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        QJsonArray items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        d.insert("items", items);
    }
    return d;
}

// Walks up the meta-object chain comparing class names, so a base class matches as well: for a
// QPushButton, "QAbstractButton" is found on the second step. A class without Q_OBJECT has no name
// of its own here and appears as its nearest base that has one.
bool inheritsClass(QObject *object, const QString &name)
{
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass())
        if (QLatin1String(meta->className()) == name)
            return true;
    return false;
}

// A window matches by object name, class or title.
bool windowMatches(QWidget *window, const QString &key)
{
    return window->objectName() == key || inheritsClass(window, key) || window->windowTitle() == key;
}

// Top-level widgets include pop-up menus as well as ordinary windows, which is what lets "menu"
// and trigger() look for open menus here.
QList<QWidget *> visibleWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            windows.append(widget);
    return windows;
}

// Widgets matching a selector: "window" (name, class or title of the top-level window),
// "name", "class", "text" (exact), "contains" (part of the text); visible ones only
// unless "hidden" is true.
QList<QWidget *> select(const QJsonObject &selector)
{
    // "hidden" lifts the visibility test in both places, for the top-level windows and for the
    // widgets inside them.
    const bool hidden = selector.value("hidden").toBool();
    const QString windowKey = selector.value("window").toString();
    QList<QWidget *> roots;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if ((hidden || widget->isVisible()) && (windowKey.isEmpty() || windowMatches(widget, windowKey)))
            roots.append(widget);

    // The keys given are combined with "and"; a key that is absent puts no condition on the
    // widget. The cheap name and class tests come before the ones that have to build the widget's
    // text.
    const auto matches = [&](QWidget *widget) {
        if (!hidden && !widget->isVisible())
            return false;
        if (selector.contains("name") && widget->objectName() != selector.value("name").toString())
            return false;
        if (selector.contains("class") && !inheritsClass(widget, selector.value("class").toString()))
            return false;
        if (selector.contains("text") && widgetText(widget) != selector.value("text").toString())
            return false;
        if (selector.contains("contains") && !widgetText(widget).contains(selector.value("contains").toString()))
            return false;
        return true;
    };
    // A selector with none of the four widget keys means the windows themselves: {"window":
    // "QDialog"} gives the dialogs and not their contents, and an empty selector gives each
    // visible window.
    const bool windowsOnly =
        !selector.contains("name") && !selector.contains("class") && !selector.contains("text") && !selector.contains("contains");
    QList<QWidget *> found;
    for (QWidget *root : roots) {
        if (windowsOnly) {
            found.append(root);
            continue;
        }
        if (matches(root))
            found.append(root);
        for (QWidget *child : root->findChildren<QWidget *>())
            if (!child->isWindow() && matches(child))
                found.append(child);
    }
    return found;
}

QString describeSelector(const QJsonObject &selector)
{
    return QString::fromUtf8(QJsonDocument(selector).toJson(QJsonDocument::Compact));
}

// Delivers a press and a release straight to the widget, at a point in its own coordinates. There
// is no hit test, so a window lying above does not matter, and a child under the point does not
// get the events. Handlers run before this returns and may open a modal loop, so callers reach it
// through later().
void sendClick(QWidget *widget, QPoint at, Qt::MouseButton button)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QPointer<QWidget> guard(widget);
    if (!guard)
        return;
    // The released button is named as the cause but is no longer among the buttons held, the state
    // Qt's widgets expect on a release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Lists separators and invisible actions too, with flags, so positions in the array match the
// menu's own action list.
QJsonArray menuActions(QMenu *menu)
{
    QJsonArray actions;
    for (QAction *action : menu->actions()) {
        QJsonObject a{{"text", plainText(action->text())},
                      {"enabled", action->isEnabled()},
                      {"visible", action->isVisible()},
                      {"separator", action->isSeparator()}};
        if (action->isCheckable())
            a.insert("checked", action->isChecked());
        if (action->menu())
            a.insert("submenu", true);
        // Without a tool tip of its own an action derives one from its text, just as it derives
        // its icon text. Equal strings therefore add nothing to the label and are left out.
        if (action->toolTip() != action->iconText())
            a.insert("toolTip", action->toolTip());
        actions.append(a);
    }
    return actions;
}

// The driver lives in the program's GUI thread and shares its event loop. start() connects the
// socket, readRequests() passes each line to answer(), and send() writes both the replies and the
// unasked-for events. Replies carry "ok", events carry "event", which is how the two are told
// apart on the one stream. Queries are answered from the current state; most actions are only
// queued through later(), so their "ok" means accepted, and a test has to watch for the effect.
class Driver : public QObject {
    Q_OBJECT
public:
    Driver()
    {
        // Read before the variable may be overwritten below, or this program would connect to the
        // socket meant for its child.
        m_socketName = qEnvironmentVariable("BV_TEST_DRIVER_SOCKET");
        // A program this one starts is driven through a socket of its own when the test
        // made one; otherwise it inherits this socket and the test ignores it.
        const QByteArray childSocket = qgetenv("BV_TEST_DRIVER_CHILD_SOCKET");
        // Removed so that it applies one generation down only: a child finds its own name in
        // BV_TEST_DRIVER_SOCKET and no further name to hand on.
        qunsetenv("BV_TEST_DRIVER_CHILD_SOCKET");
        if (!childSocket.isEmpty())
            qputenv("BV_TEST_DRIVER_SOCKET", childSocket);
        // Qt creates generic plugins while the application object is still being constructed.
        // Waiting for the event loop lets start() see the finished QApplication; windows shown
        // before then send no event and are found with "windows".
        QTimer::singleShot(0, this, [this] { start(); });
    }

protected:
    // Installed on the application, so it sees the events of the program's objects in this thread
    // and picks out top-level widgets being shown or hidden.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // isWidgetType() is what makes the static_cast below valid, since events for plain objects
        // pass through here as well.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow()) {
                QJsonObject d = describe(widget);
                d.insert("event", event->type() == QEvent::Show ? "shown" : "hidden");
                send(d);
            }
        }
        // Returning false lets the event go on to its receiver; true would swallow the program's
        // own show and hide handling.
        return false;
    }

    // Addresses the program asks the desktop to open, for the schemes a test caught
    // ("catchUrls"): reported as events, never opened.
    Q_INVOKABLE void openUrl(const QUrl &url) { send(QJsonObject{{"event", "url"}, {"url", url.toString(QUrl::FullyEncoded)}}); }

private:
    // Connects to the test and says hello. When it returns early for want of a socket name or a
    // QApplication, no filter is installed and m_socket stays null, so the program runs as if the
    // plugin were idle.
    void start()
    {
        // Only widget programs are driven; a peer stand-in they start inherits the
        // environment, and is left alone.
        if (m_socketName.isEmpty() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        qApp->installEventFilter(this);
        m_socket = new QLocalSocket(this);
        // Connected before the socket is, so that no request can arrive unnoticed.
        connect(m_socket, &QLocalSocket::readyRead, this, [this] { readRequests(); });
        m_socket->connectToServer(m_socketName);
        // Blocks the program's GUI thread for at most five seconds. On failure the program carries
        // on undriven, and send() drops what the event filter still reports.
        if (!m_socket->waitForConnected(5000)) {
            qWarning("bvtestdriver: cannot reach %s", qPrintable(m_socketName));
            return;
        }
        // The process ID and name tell the test who is speaking, since a child program may have
        // inherited the same socket.
        send(QJsonObject{{"event", "hello"},
                         {"application", QCoreApplication::applicationName()},
                         {"pid", qint64(QCoreApplication::applicationPid())}});
    }

    // Compact JSON holds no raw line break (one inside a string is escaped), so the '\n' ends
    // exactly one message. Without a connection the message is dropped silently, not kept for
    // later.
    void send(const QJsonObject &message)
    {
        if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
            return;
        m_socket->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        // Pushes the message out now: the next thing this thread does may be a queued action that
        // keeps it busy, and the test should already have its reply.
        m_socket->flush();
    }

    // One readyRead may bring several requests, hence the loop; a line still incomplete stays in
    // the socket's buffer until its line break arrives.
    void readRequests()
    {
        while (m_socket->canReadLine()) {
            const QByteArray line = m_socket->readLine();
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line, &error);
            // Refuses broken JSON and also valid JSON that is not an object, such as an array.
            // This reply has no "id", as none could be read.
            if (!document.isObject()) {
                send(QJsonObject{{"ok", false}, {"error", "not a JSON object: " + error.errorString()}});
                continue;
            }
            const QJsonObject request = document.object();
            QJsonObject reply = answer(request);
            // The request's "id" is echoed so that the test can pair replies with requests among
            // the events. Inserting an undefined value adds no key, so a request without an "id"
            // gets a reply without one.
            reply.insert("id", request.value("id"));
            send(reply);
        }
    }

    // The common shape of an error reply; readRequests() adds the "id".
    static QJsonObject failure(const QString &error) { return QJsonObject{{"ok", false}, {"error", error}}; }

    // The one widget a selector names, or an error describing what was found.
    static QWidget *single(const QJsonObject &selector, QString *error)
    {
        const QList<QWidget *> found = select(selector);
        // "index" counts from 0 in the order select() found the widgets: with three matches, 2
        // takes the last. An index outside the list is ignored, and then only a sole match is
        // accepted, so an ambiguous selector fails instead of acting on an arbitrary widget. The
        // error is written only when null is returned.
        const int index = selector.value("index").toInt(-1);
        if (index >= 0 && index < found.size())
            return found[index];
        if (found.size() == 1)
            return found.first();
        *error = found.isEmpty() ? QStringLiteral("nothing matches %1").arg(describeSelector(selector))
                                 : QStringLiteral("%1 widgets match %2").arg(found.size()).arg(describeSelector(selector));
        return nullptr;
    }

    // Actions run after the reply has gone: a click may open a modal session, whose
    // requests this driver answers from within it.
    static void later(QWidget *widget, std::function<void(QWidget *)> action)
    {
        // The widget may be destroyed between the reply and the timer; the action is then skipped
        // without a word, although the test was already told "ok".
        QPointer<QWidget> guard(widget);
        // Qt does not emit readyRead again while its slot is still running. An action that opened
        // a modal loop directly inside answer() would leave the following requests unread until
        // that loop ended.
        QTimer::singleShot(0, qApp, [guard, action = std::move(action)] {
            if (guard)
                action(guard);
        });
    }

    // Dispatches on "op". Checks that can fail, such as finding the widget or the item, are made
    // here while an error can still be reported; what follows in a queued action has no way to
    // report back.
    QJsonObject answer(const QJsonObject &request)
    {
        const QString op = request.value("op").toString();
        const QJsonObject target = request.value("target").toObject();
        QString error;
        if (op == "windows") {
            QJsonArray windows;
            for (QWidget *window : visibleWindows())
                windows.append(describe(window));
            return QJsonObject{{"ok", true}, {"windows", windows}};
        }
        // No match is still "ok", with an empty list, so a test can use this to wait for a widget
        // to appear or go away.
        if (op == "find") {
            QJsonArray widgets;
            for (QWidget *widget : select(target))
                widgets.append(describe(widget));
            return QJsonObject{{"ok", true}, {"widgets", widgets}};
        }
        if (op == "tree") {
            // Every visible widget of the named window(s), in the order of their children.
            QJsonArray widgets;
            // Only the window key is passed on, which makes select() return windows and not their
            // contents. Without one, each visible window is walked.
            for (QWidget *window : select(QJsonObject{{"window", target.value("window")}})) {
                // A std::function because the lambda calls itself, which a plain auto lambda
                // cannot do by name.
                const std::function<void(QWidget *, int)> walk = [&](QWidget *widget, int depth) {
                    if (!widget->isVisible())
                        return;
                    QJsonObject d = describe(widget);
                    d.insert("depth", depth);
                    widgets.append(d);
                    // Child windows are left out of their parent's tree, as they are top-level
                    // widgets in select()'s eyes and are walked from depth 0 when they match.
                    for (QObject *child : widget->children())
                        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
                            walk(static_cast<QWidget *>(child), depth + 1);
                };
                walk(window, 0);
            }
            return QJsonObject{{"ok", true}, {"widgets", widgets}};
        }
        if (op == "menu") {
            // The actions of the visible pop-up menu (or of the menu a widget carries).
            QMenu *menu = nullptr;
            if (target.isEmpty()) {
                for (QWidget *window : visibleWindows())
                    if (auto *popup = qobject_cast<QMenu *>(window))
                        menu = popup;
            } else if (QWidget *widget = single(target, &error)) {
                // The target may be the menu itself or a push button that carries one; the
                // latter's menu can be read without opening it.
                menu = qobject_cast<QMenu *>(widget);
                if (!menu)
                    if (auto *button = qobject_cast<QPushButton *>(widget))
                        menu = button->menu();
            }
            // The error is empty when the widget was found but has no menu, hence the two
            // messages.
            if (!menu)
                return failure(error.isEmpty() ? QStringLiteral("no menu is shown") : error);
            return QJsonObject{{"ok", true}, {"title", plainText(menu->title())}, {"actions", menuActions(menu)}};
        }
        if (op == "trigger")
            return trigger(request);
        if (op == "click") {
            QWidget *widget = single(target, &error);
            if (!widget)
                return failure(error);
            // Qt quietly ignores clicks on a disabled widget, so the test is told here instead of
            // waiting for an effect that cannot come.
            if (!widget->isEnabled())
                return failure(QStringLiteral("%1 is disabled").arg(describeSelector(target)));
            const Qt::MouseButton button = request.value("button").toString() == "right" ? Qt::RightButton : Qt::LeftButton;
            const QJsonArray at = request.value("at").toArray();
            // A plain left click on a button uses click(), which does not depend on the spot: a
            // wide check box may not react at its centre, where neither its box nor its label is.
            // Giving "at" or the right button asks for real mouse events.
            const bool pressButton = button == Qt::LeftButton && at.isEmpty() && qobject_cast<QAbstractButton *>(widget);
            // "at" is in the widget's own coordinates; without two numbers the centre is used,
            // (49, 14) for a widget of 100 by 30.
            const QPoint point = at.size() == 2 ? QPoint(at[0].toInt(), at[1].toInt()) : widget->rect().center();
            later(widget, [pressButton, point, button](QWidget *w) {
                if (pressButton) {
                    static_cast<QAbstractButton *>(w)->click();
                    return;
                }
                // The click's handler may delete the widget, so it has to be checked again before
                // the context-menu event is sent.
                QPointer<QWidget> guard(w);
                sendClick(w, point, button);
                // The platform follows a right click with a context-menu request.
                if (button == Qt::RightButton && guard) {
                    QContextMenuEvent request(QContextMenuEvent::Mouse, point, w->mapToGlobal(point));
                    QCoreApplication::sendEvent(w, &request);
                }
            });
            return QJsonObject{{"ok", true}};
        }
        if (op == "drag") {
            // A left-button drag on the widget: press at "from", one move by "by", release.
            QWidget *widget = single(target, &error);
            if (!widget)
                return failure(error);
            const QJsonArray from = request.value("from").toArray();
            const QJsonArray by = request.value("by").toArray();
            // Neither part has a default, so a request missing one is refused before anything is
            // pressed.
            if (from.size() != 2 || by.size() != 2)
                return failure(QStringLiteral("a drag needs \"from\" and \"by\""));
            const QPoint start(from[0].toInt(), from[1].toInt());
            // "by" is a distance, not a position: from [10, 5] by [30, 0] ends at (40, 5). For a
            // widget whose origin is at (100, 200) on the screen, the global points are (110, 205)
            // and (140, 205).
            const QPoint end = start + QPoint(by[0].toInt(), by[1].toInt());
            later(widget, [start, end](QWidget *w) {
                QPointer<QWidget> guard(w);
                // Taken before the press, while the widget is still where the test saw it; the end
                // point is derived from this one and not mapped anew.
                const QPointF globalStart(w->mapToGlobal(start));
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(start), QPointF(start), globalStart, Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &press);
                if (!guard)
                    return;
                // The global point moves by the drag; the widget may move under it.
                const QPointF globalEnd = globalStart + QPointF(end - start);
                // A move is caused by no button but has the left one held; widgets test the held
                // buttons to tell a drag from mere hovering.
                QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(end), globalEnd, Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(w, &move);
                if (!guard)
                    return;
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(end), QPointF(end), globalEnd, Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &release);
            });
            return QJsonObject{{"ok", true}};
        }
        // Unlike the clicks, this acts before replying, so the program's change handlers have run
        // by the time the test reads the answer.
        if (op == "setText") {
            QWidget *widget = single(target, &error);
            if (!widget)
                return failure(error);
            const QString value = request.value("value").toString();
            if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
                edit->setFocus();
                // Selecting everything makes insert() replace the old text; an empty value thus
                // clears the field.
                edit->selectAll();
                edit->insert(value); // as typed: validators run and textEdited is sent
                // The resulting text is returned because a validator, an input mask or a length
                // limit may have refused all or part of the value.
                return QJsonObject{{"ok", true}, {"text", edit->text()}};
            }
            if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
                edit->setPlainText(value);
                return QJsonObject{{"ok", true}};
            }
            if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
                edit->setPlainText(value);
                return QJsonObject{{"ok", true}};
            }
            if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
                // Text that is no number counts as 0, and the box clamps to its range: "250" in a
                // box from 0 to 100 gives 100, which the returned text shows.
                spin->setValue(value.toInt());
                return QJsonObject{{"ok", true}, {"text", spin->text()}};
            }
            return failure(QStringLiteral("%1 takes no text").arg(describeSelector(target)));
        }
        if (op == "select") {
            // The cast passes null through, so one test covers both a selector that failed (error
            // set) and a widget of another kind (error empty).
            auto *combo = qobject_cast<QComboBox *>(single(target, &error));
            if (!combo)
                return failure(error.isEmpty() ? QStringLiteral("not a pop-up button") : error);
            // The whole item text has to match, including case; of equal items the first is taken.
            const int index = combo->findText(request.value("value").toString());
            if (index < 0)
                return failure(QStringLiteral("no item \"%1\"").arg(request.value("value").toString()));
            later(combo, [index](QWidget *w) {
                auto *box = static_cast<QComboBox *>(w);
                // This alone emits currentIndexChanged, and only if the index really changes.
                // "activated" is for a user's choice, even of the current item, so it has to be
                // sent separately.
                box->setCurrentIndex(index);
                // As a user's choice: the item's "activated" signals follow.
                QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
                QMetaObject::invokeMethod(box, "textActivated", Q_ARG(QString, box->itemText(index)));
            });
            return QJsonObject{{"ok", true}};
        }
        if (op == "key") {
            // Without a target the key goes to whatever has the focus, as on a real keyboard.
            QWidget *widget = target.isEmpty() ? QApplication::focusWidget() : single(target, &error);
            if (!widget)
                return failure(error.isEmpty() ? QStringLiteral("nothing has the focus") : error);
            const QKeySequence sequence(request.value("key").toString());
            if (sequence.isEmpty())
                return failure(QStringLiteral("unknown key"));
            // Only the first combination of a sequence is sent: "Ctrl+K, Ctrl+S" presses Ctrl+K.
            const QKeyCombination combination = sequence[0];
            later(widget, [combination](QWidget *w) {
                // The event carries no text, so a text field inserts nothing for a plain letter;
                // "type" is the request for that.
                QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
                QCoreApplication::sendEvent(w, &press);
                QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
                QCoreApplication::sendEvent(w, &release);
            });
            return QJsonObject{{"ok", true}};
        }
        if (op == "close") {
            // As the window's close button does.
            QWidget *widget = single(target, &error);
            if (!widget)
                return failure(error);
            // Any widget of the window will do as the target. close() sends a close event, so the
            // program may refuse or ask first, and such a question can open a modal loop.
            later(widget, [](QWidget *w) { w->window()->close(); });
            return QJsonObject{{"ok", true}};
        }
        if (op == "type") {
            // Characters as typed: a press and a release that carry the text, sent where
            // the widget takes its keys (a web view's page, for one); "\r" is Return.
            QWidget *widget = single(target, &error);
            if (!widget)
                return failure(error);
            const QString text = request.value("text").toString();
            later(widget, [text](QWidget *w) {
                // A widget with a focus proxy does not handle keys itself; sending them to the
                // proxy puts them where real typing would end up.
                QPointer<QWidget> receiver(w->focusProxy() ? w->focusProxy() : w);
                w->activateWindow();
                receiver->setFocus(Qt::OtherFocusReason);
                for (const QChar ch : text) {
                    // A character may close the window, as Return does in many dialogs; the rest
                    // of the text then has no receiver and is dropped.
                    if (!receiver)
                        return;
                    const bool enter = ch == QLatin1Char('\r');
                    // For letters Qt's key code is the upper-case character: 'a' becomes 'A', 65,
                    // which is Qt::Key_A. The case typed is kept in the event's text, not in a
                    // Shift modifier.
                    const int key = enter ? int(Qt::Key_Return) : int(ch.toUpper().unicode());
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
                    QCoreApplication::sendEvent(receiver, &press);
                    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
                    QCoreApplication::sendEvent(receiver, &release);
                }
            });
            return QJsonObject{{"ok", true}};
        }
        if (op == "property") {
            QWidget *widget = single(target, &error);
            if (!widget)
                return failure(error);
            // Finds declared and dynamic properties alike; an invalid value means that neither
            // exists under that name.
            const QVariant value = widget->property(request.value("name").toString().toUtf8().constData());
            if (!value.isValid())
                return failure(QStringLiteral("no property %1").arg(request.value("name").toString()));
            return QJsonObject{{"ok", true}, {"value", QJsonValue::fromVariant(value)}};
        }
        if (op == "render") {
            QWidget *widget = single(target, &error);
            if (!widget)
                return failure(error);
            const QString file = request.value("file").toString();
            // The widget paints itself into the picture, so windows covering it on the screen do
            // not show. Sizes in the reply are in device pixels: a widget 100 wide gives 200 at a
            // scale factor of 2.
            const QPixmap picture = widget->grab();
            if (picture.isNull() || !picture.save(file, "PNG"))
                return failure(QStringLiteral("cannot write %1").arg(file));
            // Whether anything is drawn yet: a picture of one colour shows nothing.
            const QImage image = picture.toImage();
            // Compares with the top-left pixel and leaves both loops at the first difference, so
            // only a picture of one colour is read to the end.
            bool uniform = true;
            for (int y = 0; uniform && y < image.height(); ++y)
                for (int x = 0; uniform && x < image.width(); ++x)
                    uniform = image.pixel(x, y) == image.pixel(0, 0);
            // A digest of the pixels, so a test can wait for the picture to change.
            const QByteArray pixels(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
            // Hashes the pixels in memory, not the PNG file, so digests are comparable only
            // between pictures of the same pixel format.
            const QString digest = QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Sha1).toHex());
            return QJsonObject{
                {"ok", true}, {"width", picture.width()}, {"height", picture.height()}, {"uniform", uniform}, {"digest", digest}};
        }
        if (op == "link")
            return clickLink(request);
        if (op == "catchUrls") {
            // The handler is looked up by its method name, so openUrl has to stay invokable under
            // exactly that name. Schemes not listed still go to the desktop.
            for (const QJsonValue scheme : request.value("schemes").toArray())
                QDesktopServices::setUrlHandler(scheme.toString(), this, "openUrl");
            return QJsonObject{{"ok", true}};
        }
        return failure(QStringLiteral("unknown request \"%1\"").arg(op));
    }

    // Clicks a link of a text view where its text ("text") is drawn, as a user would.
    QJsonObject clickLink(const QJsonObject &request)
    {
        QString error;
        const QJsonObject target = request.value("target").toObject();
        QWidget *widget = single(target, &error);
        if (!widget)
            return failure(error);
        auto *edit = qobject_cast<QTextEdit *>(widget);
        if (!edit)
            return failure(QStringLiteral("%1 shows no links").arg(describeSelector(target)));
        const QString text = request.value("text").toString();
        // Searches from the start of the document, ignoring case, and takes the first occurrence.
        // Empty text gives a null cursor and so ends in the error below.
        const QTextCursor found = text.isEmpty() ? QTextCursor() : edit->document()->find(text);
        if (found.isNull())
            return failure(QStringLiteral("no text \"%1\"").arg(text));
        QTextCursor inside(edit->document());
        // A cursor reports the format of the character before it, so at the start of the link it
        // would see the text in front. The middle lies inside: a match from 10 to 16 gives
        // position 13.
        inside.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        const QString href = inside.charFormat().anchorHref();
        if (href.isEmpty())
            return failure(QStringLiteral("\"%1\" is no link").arg(text));
        const QRect caret = edit->cursorRect(inside);
        // The caret rectangle is in the viewport's coordinates, which is why the click goes to the
        // viewport and not to the edit. Two pixels to the right moves the point off the caret line
        // and onto the next character.
        const QPoint point(caret.x() + 2, caret.center().y());
        later(edit->viewport(), [point](QWidget *w) { sendClick(w, point, Qt::LeftButton); });
        return QJsonObject{{"ok", true}, {"href", href}};
    }

    // An action of a menu by its text: of the pop-up menu shown (clicked where it is
    // drawn), or of a named widget's actions (triggered).
    QJsonObject trigger(const QJsonObject &request)
    {
        const QString text = request.value("text").toString();
        const QJsonObject target = request.value("target").toObject();
        QList<QWidget *> holders;
        QString error;
        if (target.isEmpty()) {
            for (QWidget *window : visibleWindows())
                if (qobject_cast<QMenu *>(window))
                    holders.append(window);
        } else if (QWidget *widget = single(target, &error)) {
            holders.append(widget);
        } else {
            return failure(error);
        }
        // Goes backwards so that the menu which "menu" reports, the last one listed, is searched
        // first.
        for (auto it = holders.crbegin(); it != holders.crend(); ++it) {
            QWidget *holder = *it;
            // For a menu these are its items, for another widget the actions added to it; a push
            // button's menu is added below, so its items can be triggered without opening it.
            QList<QAction *> actions = holder->actions();
            if (auto *button = qobject_cast<QPushButton *>(holder); button && button->menu())
                actions += button->menu()->actions();
            for (QAction *action : actions) {
                if (plainText(action->text()) != text)
                    continue;
                // Triggering a disabled action does nothing, so it is reported. The search ends
                // here, even if another holder has an enabled action of the same text.
                if (!action->isEnabled())
                    return failure(QStringLiteral("\"%1\" is disabled").arg(text));
                auto *menu = qobject_cast<QMenu *>(holder);
                // An open menu gets a real click on the item, so that it closes or opens a submenu
                // as it would for a user. A menu that is not shown cannot be clicked, so its
                // action is triggered directly.
                if (menu && menu->isVisible()) {
                    const QPoint point = menu->actionGeometry(action).center();
                    later(menu, [point](QWidget *w) { sendClick(w, point, Qt::LeftButton); });
                } else {
                    // The same guarded delay as later(), which takes widgets only, and an action
                    // is not one.
                    QPointer<QAction> guard(action);
                    QTimer::singleShot(0, qApp, [guard] {
                        if (guard)
                            guard->trigger();
                    });
                }
                return QJsonObject{{"ok", true}};
            }
        }
        return failure(holders.isEmpty() ? QStringLiteral("no menu is shown") : QStringLiteral("no action \"%1\"").arg(text));
    }

    QString m_socketName;
    // Null until start() gets as far as creating it, which send() relies on; afterwards it is
    // owned by this object as its child.
    QLocalSocket *m_socket = nullptr;
};

} // namespace

// The entry point Qt loads: it hands out a Driver for the one key it knows, and the driver then
// starts itself from its constructor.
class BVTestDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")
public:
    // Null for another key tells Qt that this plugin does not serve it. The new driver has no
    // parent, so it belongs to the caller.
    QObject *create(const QString &key, const QString &) override
    {
        return key.compare(QLatin1String("bvtestdriver"), Qt::CaseInsensitive) == 0 ? new Driver : nullptr;
    }
};

#include "DriverPlugin.moc"
