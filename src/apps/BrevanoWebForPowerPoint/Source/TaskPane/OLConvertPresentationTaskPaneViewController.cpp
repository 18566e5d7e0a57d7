/*
 * Lays out a page with a heading, an explanation and one button, centred vertically by stretches
 * above and below. A click passes through buttonClicked to the shared progress display, which is
 * handed a function that starts the beta converter with the progress run. The page keeps no
 * conversion state and gets no result back.
 */
#include "TaskPane/OLConvertPresentationTaskPaneViewController.h"

#include "Alerts/OLProgressDisplayController.h"
#include "BrevanoConversion/OLWebAddinBetaConverter.h"
#include "PowerPointSetup/OLPowerPointProxy.h"

#include "BVDataObjects/Extensions/OLView.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "platform/OLLocalizedString.h"

#include <QLabel>
#include <QVBoxLayout>

OLConvertPresentationTaskPaneViewController::OLConvertPresentationTaskPaneViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("convertPresentationTaskPane"));
    OLView::applyThemeBackground(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto *title = new QLabel(OLLocalizedString("Convert Presentation", "convert presentation header label"), this);
    title->setObjectName(QStringLiteral("convertHeaderLabel"));
    QFont font = title->font();
    // The heading is sized relative to the label's own font, two points larger, so it follows the
    // platform's or the application's font size: 9 points become 11.
    font.setPointSizeF(font.pointSizeF() + 2);
    font.setBold(true);
    title->setFont(font);
    auto *message = new QLabel(OLLocalizedString("This presentation has polling slides made with the beta version of the "
                                                 "add-in. Convert them to poll them with this version.",
                                                 "convert presentation message"),
                               this);
    message->setObjectName(QStringLiteral("convertMessageLabel"));
    message->setWordWrap(true);
    m_convertButton = OLButton::themed(OLLocalizedString("Convert Slides", "convert presentation button"), this);
    m_convertButton->setObjectName(QStringLiteral("convertButton"));
    m_convertButton->setDefault(true);
    // The page is the connection's context object, so the connection ends with it and the lambda
    // can't run on a deleted page.
    connect(m_convertButton, &QPushButton::clicked, this, [this] { buttonClicked(m_convertButton); });
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(m_convertButton, 0, Qt::AlignLeft);
    layout->addStretch();
}

// Hands the run object to the converter, which reports through it. The converter is fetched from
// the proxy when the run starts, so nothing of this page is captured and the conversion doesn't
// depend on its lifetime.
void OLConvertPresentationTaskPaneViewController::buttonClicked(QAbstractButton *sender)
{
    if (sender != m_convertButton)
        return;
    // The same conversion a refresh of such a presentation runs; its end closes the window.
    OLProgressDisplayController::sharedController()->showModalProgress(
        OLLocalizedString("Converting Slides", "convert presentation progress text"),
        [](OLModalProgressRun run) { OLPowerPointProxy::sharedProxy()->bwaBetaConverter()->startConversion(run); });
}
