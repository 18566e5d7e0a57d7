/*
 * Shows two lists of warnings in a read-only text view, each under its own grey header, with a
 * button that closes the window. The constructor does all the building: loadWindow() makes the
 * widgets, then either appendText() fills the document or, without messages, the window shrinks to
 * little more than its button. The text goes in through one cursor that append() moves along,
 * paragraph by paragraph. show() stores a completion, which buttonClicked() calls after closing
 * the window.
 */
#include "OtherWindowControllers/OLPresentationAnalysisWindowController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "platform/OLLocalizedString.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {
constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 360;
constexpr int kEmptyWindowHeight = 100;

// The paragraph of a header is centred with 5 points above and below; a text
// paragraph has 1.5 points between its lines.
QTextBlockFormat headerParagraph()
{
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    format.setTopMargin(5);
    format.setBottomMargin(5);
    return format;
}

QTextBlockFormat textParagraph()
{
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignLeft);
    format.setLineHeight(1.5, QTextBlockFormat::LineDistanceHeight);
    return format;
}

// Appends text with the attributes; a line feed starts a new paragraph, whose style is
// that of the first text put into it.
void append(QTextCursor &cursor, const QString &text, const QTextCharFormat &attributes, bool header)
{
    // A lone line feed splits into two empty strings: the first is skipped and the second only
    // opens a new paragraph. "a\n\nb" gives "a", "" and "b", which leaves an empty paragraph
    // between the two texts.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The new paragraph starts in text style even when a header is to follow; the header's
        // first text restyles it below.
        if (i > 0)
            cursor.insertBlock(textParagraph(), attributes);
        if (lines.at(i).isEmpty())
            continue;
        // A block's length counts its paragraph separator, so an empty block has length 1. Text
        // added to a block that already holds some keeps that block's style.
        if (cursor.block().length() <= 1)
            cursor.setBlockFormat(header ? headerParagraph() : textParagraph());
        cursor.insertText(lines.at(i), attributes);
    }
}
} // namespace

OLPresentationAnalysisWindowController::OLPresentationAnalysisWindowController(
    const QStringList &lowImportanceWarningMessages, const QStringList &highImportanceWarningMessages)
{
    loadWindow();
    // One message in either list is enough for the full window.
    if (!lowImportanceWarningMessages.isEmpty() || !highImportanceWarningMessages.isEmpty()) {
        appendText(lowImportanceWarningMessages, highImportanceWarningMessages);
        return;
    }
    // Hidden widgets take no room in the layout. The margins and the button's minimum then ask for
    // 20 + 28 + 20 = 68, which fits into the height of 100 set below.
    m_unsupportedItemLabel->hide();
    m_warningTextView->hide();
    const QRect frame = m_window->geometry();
    m_window->setGeometry(frame.x(), frame.y(), frame.width(), kEmptyWindowHeight);
    m_window->update();
}

OLPresentationAnalysisWindowController::~OLPresentationAnalysisWindowController() = default;

QAbstractScrollArea *OLPresentationAnalysisWindowController::unsupportedItemScrollView() const
{
    return m_warningTextView.data();
}

void OLPresentationAnalysisWindowController::loadWindow()
{
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(kWindowName);
    m_window->setWindowTitle(OLLocalizedString("Presentation Analysis", "presentation analysis window title"));
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    m_unsupportedItemLabel = new QLabel(
        OLLocalizedString("This presentation uses features that cannot be polled:", "presentation analysis label"),
        m_window.get());
    m_unsupportedItemLabel->setObjectName(QStringLiteral("unsupportedItemLabel"));
    m_unsupportedItemLabel->setWordWrap(true);
    // Keeps a translated text from being read as markup.
    m_unsupportedItemLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_unsupportedItemLabel);

    m_warningTextView = new QTextEdit(m_window.get());
    m_warningTextView->setObjectName(QStringLiteral("warningTextView"));
    m_warningTextView->setReadOnly(true);
    // This bears only on what a user could paste or drop; the formats that append() inserts
    // through the cursor still apply.
    m_warningTextView->setAcceptRichText(false);
    // Nothing else ties the label to the view, so a screen reader gets the label's text as the
    // view's name.
    m_warningTextView->setAccessibleName(m_unsupportedItemLabel->text());
    QPalette textPalette = m_warningTextView->palette();
    textPalette.setColor(QPalette::Base, Qt::white);
    textPalette.setColor(QPalette::Text, OLColor::customTextColor());
    m_warningTextView->setPalette(textPalette);
    // The stretch gives the text view the height that is left over when the window grows, while
    // the label and the button row keep theirs.
    layout->addWidget(m_warningTextView, 1);

    auto *row = new QHBoxLayout();
    row->addStretch(1);
    auto cell = std::make_shared<OLThemeButtonCell>();
    m_cancelButton = new OLButton(cell, m_window.get());
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFont(cell->titleFont()); // the size hint follows the font the cell draws in
    m_cancelButton->setText(OLLocalizedString("OK", "presentation analysis close button"));
    m_cancelButton->setMinimumSize(80, 28);
    m_cancelButton->setDefault(true);
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { buttonClicked(m_cancelButton); });
    row->addWidget(m_cancelButton);
    layout->addLayout(row);

    m_window->resize(kWindowWidth, kWindowHeight);
}

void OLPresentationAnalysisWindowController::appendText(const QStringList &low, const QStringList &high)
{
    // The cursor stays behind the text it inserted, so each append() goes on where the one before
    // ended.
    QTextCursor cursor(m_warningTextView->document());
    const QTextCharFormat header = generateHeaderAttributes();
    const QTextCharFormat text = generateTextAttributes();
    const QString lineFeed = QStringLiteral("\n");
    // With "A" in the high list and "B" in the low one the document gets four paragraphs: the high
    // header, "A", the low header and "B".
    if (!high.isEmpty()) {
        append(cursor, OLLocalizedString("High Importance", "high importance warning label"), header, true);
        append(cursor, lineFeed, text, false);
        append(cursor, high.join(lineFeed), text, false);
    }
    if (!low.isEmpty()) {
        // Without high-importance messages the document is still empty here, and a line feed would
        // leave a blank paragraph above the header.
        if (!m_warningTextView->document()->isEmpty())
            append(cursor, lineFeed, text, false);
        append(cursor, OLLocalizedString("Low Importance", "low importance warning label"), header, true);
        append(cursor, lineFeed, text, false);
        append(cursor, low.join(lineFeed), text, false);
    }
    // The view's own cursor stood at position 0 and was pushed along by the insertions; moving it
    // back makes a long list open at its first header.
    m_warningTextView->moveCursor(QTextCursor::Start);
}

QTextCharFormat OLPresentationAnalysisWindowController::generateHeaderAttributes()
{
    QTextCharFormat format;
    QFont font = QApplication::font();
    // Only the family and style come from the application font; the size is fixed in pixels, 16
    // here against 14 for the messages.
    font.setPixelSize(16);
    format.setFont(font);
    // A character background lies behind the header's letters only, not across the whole width of
    // the paragraph.
    format.setBackground(QColor::fromRgbF(0.85f, 0.85f, 0.85f, 1.0f));
    format.setForeground(OLColor::customTextColor());
    return format;
}

QTextCharFormat OLPresentationAnalysisWindowController::generateTextAttributes()
{
    QTextCharFormat format;
    QFont font = QApplication::font();
    font.setPixelSize(14);
    format.setFont(font);
    format.setForeground(OLColor::customTextColor());
    return format;
}

void OLPresentationAnalysisWindowController::show(std::function<void()> completion)
{
    // Replaces the completion of an earlier show().
    m_completionHandler = std::move(completion);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // move() places the frame's corner, so it is the frame that is centred: 480 by 360 on a
        // free area of 1920 by 1080 starting at 0, 0 goes to 720, 360.
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
}

void OLPresentationAnalysisWindowController::activateApplication()
{
    m_window->activateWindow();
    QApplication::setActiveWindow(m_window.get());
}

void OLPresentationAnalysisWindowController::buttonClicked(QAbstractButton *)
{
    close();
    // Only the button leads here; closing the window through close() or its title bar does not
    // call the completion.
    if (m_completionHandler)
        m_completionHandler();
}

// The window is not set to delete itself on closing, so it is merely hidden and lives until the
// controller goes.
void OLPresentationAnalysisWindowController::close() { m_window->close(); }
