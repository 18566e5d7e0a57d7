/*
 * Creates the widgets that settings pages have in common and adds them to the layout given to the
 * builder. The instance methods append to that layout in call order, so the order of calls is the
 * order on the page. The static helpers need no builder: they colour widgets, wrap a page in a
 * scroll area, parse integers and tie notification handlers to a page's lifetime.
 */
#include "BVSettings/Settings/UI/OLSettingsPageBuilder.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Each pair holds the address of a caller's pointer and a button text. The pointer is filled as
// its button is created, so the caller can use it once this returns. No button is checked here;
// the caller has to choose the initial one.
QWidget *OLSettingsPageBuilder::addRadioGroup(const QString &title,
                                              std::initializer_list<std::pair<QRadioButton **, QString>> buttons,
                                              const QString &objectName)
{
    auto *section = new QWidget;
    section->setObjectName(objectName);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(new QLabel(title, section));
    // The group is a child of the section, so the buttons stay exclusive for its life.
    auto *group = new QButtonGroup(section);
    group->setExclusive(true);
    for (const auto &[slot, text] : buttons) {
        auto *button = new QRadioButton(text, section);
        group->addButton(button);
        layout->addWidget(button);
        *slot = button;
    }
    m_layout->addWidget(section);
    return section;
}

QLineEdit *OLSettingsPageBuilder::addTextField(const QString &title, const QString &objectName)
{
    // Label and field are created without a parent; the widget that carries the layout becomes
    // their parent when they are added.
    auto *label = new QLabel(title);
    m_layout->addWidget(label);
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    m_layout->addWidget(field);
    return field;
}

void OLSettingsPageBuilder::applyViewBackground(QWidget *view)
{
    // A plain child widget does not paint its background by itself, so without this the palette
    // colour would not show.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    view->setPalette(palette);
}

void OLSettingsPageBuilder::applyTitleColor(QRadioButton *button)
{
    QPalette palette = button->palette();
    // Styles differ in which role they use for a radio button's text, so both are set.
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    palette.setColor(QPalette::ButtonText, OLColor::customTextColor());
    button->setPalette(palette);
}

std::optional<qint64> OLSettingsPageBuilder::integerValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Decimal digits with an optional sign only: "0x1f" or "1e3" are no integers here.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // isDigit() also accepts digits of other scripts, hence the limit to ASCII. A sign counts
        // only at the start: "-5" passes, "5-3" stops at index 1.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+')))
            return std::nullopt;
    }
    bool ok = false;
    // A lone "-" gets through the loop and fails here, as does a number beyond 64 bits such as
    // 9223372036854775808.
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// The page must not have a layout yet, since one is installed here. The caller adds its widgets to
// the returned content's layout, not to the page.
QWidget *OLSettingsPageBuilder::scrollingContent(QWidget *page, QScrollArea *&scroll)
{
    applyViewBackground(page);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("scrollView"));
    // Lets the content grow with the visible area instead of staying at its own size hint.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    applyViewBackground(content);
    new QVBoxLayout(content); // before setWidget(), or the content stays invisible
    scroll->setWidget(content);
    return content;
}

OLObserverGuard OLSettingsPageBuilder::observeOnMainThread(QWidget *page, const QString &name,
                                                           std::function<void(const OLNotification &)> handler)
{
    // Becomes null when the page is deleted, so a delivery still waiting in the event loop is
    // dropped instead of calling into a dead page.
    QPointer<QWidget> guard(page);
    return OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
        name, [guard, handler = std::move(handler)](const OLNotification &notification) {
            // The notification is captured by value because a queued delivery runs after the
            // posting call may have returned.
            auto deliver = [guard, handler, notification] {
                if (guard)
                    handler(notification);
            };
            // On the main thread the handler runs at once, before the observer call returns. From
            // another thread it is queued to the thread of qApp, which works even if the posting
            // thread has no event loop.
            if (QThread::currentThread() == qApp->thread())
                deliver();
            else
                QTimer::singleShot(0, qApp, deliver);
        }));
}
