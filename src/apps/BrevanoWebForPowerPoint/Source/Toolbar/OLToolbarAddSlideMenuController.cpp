/*
 * Builds the add-slide menu and carries a click through to a new slide in PowerPoint. Most kinds
 * go from newQuestion() straight to the session and then to the push queue. A hot spot first needs
 * an image, so it runs a modal file panel on the way and has the image validated on the push queue
 * before any question exists. Both routes add the question to the session before inserting its
 * slide, and both finish with a delayed request for the current slide. The queued work captures no
 * controller, so it goes on even if the toolbar is destroyed.
 */
#include "Toolbar/OLToolbarAddSlideMenuController.h"

#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "TaskPane/OLQuestionPushQueue.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Views/OLMenu.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTreeView>

namespace {

QString defaultQuestionText() { return OLLocalizedString("Enter question text here...", "default question text"); }

void logLine(const QString &message, OLLogLevel level)
{
    OLLogger::sharedLogger()->logMessage(message, QString::fromLatin1(OLToolbarAddSlideMenuController::kComponent), level);
}

// "Images (*.png *.PNG ...)": the platform's file names are case-sensitive.
QString imageNameFilter()
{
    QStringList patterns;
    for (const QString &type : OLHotSpotQuestion::allowedFileTypes())
        patterns << QStringLiteral("*.") + type << QStringLiteral("*.") + type.toUpper();
    return OLLocalizedString("Images", "open panel file type") + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
           + QLatin1Char(')');
}

// The user's pictures folder when there is one, else the home folder (never the
// program's working folder).
QString startFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // writableLocation() can name a folder that does not exist, hence the isDir() test on top of
    // the test for an empty path.
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

} // namespace

OLToolbarAddSlideMenuController::OLToolbarAddSlideMenuController(QObject *parent)
    : QObject(parent), m_menu(std::make_unique<OLMenu>())
{
    m_menu->setObjectName(QStringLiteral("addSlideMenu"));
    const std::pair<int, QString> items[] = {
        {multipleChoice, OLLocalizedString("Multiple Choice", "add slide menu item")},
        {shortAnswer, OLLocalizedString("Short Answer", "add slide menu item")},
        {numericResponse, OLLocalizedString("Numeric Response", "add slide menu item")},
        {wordCloud, OLLocalizedString("Word Cloud", "add slide menu item")},
        {hotSpot, OLLocalizedString("Hot Spot...", "add slide menu item")},
    };
    for (const auto &[tag, title] : items) {
        QAction *item = m_menu->addAction(title);
        // The tag stored here is what menuItem() searches by, so lookups do not depend on the
        // translated title.
        item->setData(tag);
        // The init-capture copies the tag, because C++17 does not let a lambda capture a
        // structured binding by name.
        connect(item, &QAction::triggered, this, [this, tag = tag] { addSlideMenuClicked(tag); });
    }
}

OLToolbarAddSlideMenuController::~OLToolbarAddSlideMenuController()
{
    // A panel still open ends its session; the caller's stack unwinds on its own.
    if (m_openPanel)
        m_openPanel->reject();
}

QAction *OLToolbarAddSlideMenuController::menuItem(int tag) const
{
    for (QAction *item : m_menu->actions())
        if (item->data().toInt() == tag)
            return item;
    return nullptr;
}

// Makes a question with placeholder text for the tag. The hot-spot tag falls to the default and
// gives null like an unknown one, since that kind is built in insertHotSpotSlide() once there is
// an image.
std::shared_ptr<OLQuestion> OLToolbarAddSlideMenuController::newQuestion(int tag)
{
    std::shared_ptr<OLQuestion> question;
    switch (tag) {
    case multipleChoice: {
        auto choice = std::make_shared<OLMultipleChoiceQuestion>();
        for (int i = 0; i < kDefaultAnswerCount; ++i)
            choice->addAnswer(std::make_shared<OLAnswer>(OLLocalizedString("Enter answer text here...", "default answer text")));
        question = choice;
        break;
    }
    case shortAnswer:
        question = std::make_shared<OLShortAnswerQuestion>();
        break;
    case numericResponse: {
        auto numeric = std::make_shared<OLNumericResponseQuestion>();
        numeric->setNumericScoringMethod(OLNumericScoringMethod::value);
        question = numeric;
        break;
    }
    case wordCloud: {
        auto cloud = std::make_shared<OLShortAnswerQuestion>();
        cloud->setWordCloud(true);
        question = cloud;
        break;
    }
    default:
        return nullptr;
    }
    question->setText(defaultQuestionText());
    // The chart type from the user's settings applies to the four kinds made here; hot spots set
    // their own.
    question->setChartType(OLSettingsController::sharedInstance()->softwareSettings()->chartType());
    return question;
}

void OLToolbarAddSlideMenuController::addSlideMenuClicked(int tag)
{
    if (tag == hotSpot) {
        addHotSpotQuestion();
        return;
    }
    const auto question = newQuestion(tag);
    if (!question)
        return;
    // Added before the insert is queued, so the session already knows the question when its slide
    // appears and is reported as selected.
    OLPowerPointPollingSession::sharedSession()->addQuestion(question);
    OLQuestionPushQueue::sharedQueue()->enqueue([question] {
        // The add-in's answer is not examined: the task pane is asked in any case.
        OLPowerPointProxy::sharedProxy()->insertSlide(question, true);
        scheduleTaskPaneRefresh();
    });
}

void OLToolbarAddSlideMenuController::addHotSpotQuestion()
{
    const std::optional<QString> chosen = chooseImageFile();
    if (!chosen)
        return;
    // Validation and any conversion happen on the push queue, which spares the main thread the
    // file work and keeps the insert in order with other pushes. The path is copied into the
    // block.
    OLQuestionPushQueue::sharedQueue()->enqueue([file = *chosen] { insertHotSpotSlide(file); });
}

std::optional<QString> OLToolbarAddSlideMenuController::chooseImageFile()
{
    // The modal session still processes events, so this can be entered again while a panel is up;
    // the second call gives nothing and leaves the first panel alone.
    if (m_openPanel)
        return std::nullopt;
    // The panel has no parent and belongs to this stack frame alone. If the controller owned it,
    // destroying the toolbar during the modal session would delete it twice.
    auto panel = std::make_unique<QFileDialog>();
    panel->setObjectName(QStringLiteral("hotSpotImageOpenPanel"));
    panel->setWindowTitle(OLLocalizedString("Choose an Image", "open panel title"));
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setNameFilter(imageNameFilter());
    panel->setOption(QFileDialog::HideNameFilterDetails);
    panel->setDirectory(startFolder());
    panel->setWindowModality(Qt::ApplicationModal);
    // Qt's own panel cuts the size, type and date columns short; they fit their text,
    // in a panel wide enough for all four.
    panel->resize(860, 480);
    // The lookup uses the object name inside Qt's own dialog and finds nothing when a native one
    // is used. Counting starts at 1 because column 0, the file name, keeps its resize mode.
    if (auto *view = panel->findChild<QTreeView *>(QStringLiteral("treeView")))
        for (int column = 1; column < view->header()->count(); ++column)
            view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    QFileDialog *raw = panel.get();
    // finished is emitted on accepting and on rejecting alike, so the session is stopped however
    // the presenter answers, and run() can return.
    connect(raw, &QDialog::finished, raw, [raw] { OLModalSession::stop(raw); });
    m_openPanel = raw;
    const QPointer<OLToolbarAddSlideMenuController> self(this);
    OLModalSession::run(raw);
    // The toolbar may have gone while the panel was up: nothing is added then.
    if (!self)
        return std::nullopt;
    m_openPanel.clear();

    if (panel->result() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = panel->selectedFiles();
    if (files.size() != 1 || files.first().isEmpty())
        return std::nullopt;
    // A typed name can slip past the panel's filter.
    if (!hasAllowedImageType(files.first())) {
        logLine(QStringLiteral("Not a hot-spot image type: ") + files.first(), OLLogLevel::warning);
        return std::nullopt;
    }
    return files.first();
}

bool OLToolbarAddSlideMenuController::hasAllowedImageType(const QString &path)
{
    // suffix() is the part after the last dot, so "map.v2.PNG" is tested as "PNG" and matches
    // "png". Only the name is looked at; the file itself goes to the validator in
    // insertHotSpotSlide().
    return OLHotSpotQuestion::allowedFileTypes().contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

std::optional<QString> OLToolbarAddSlideMenuController::slideImageFile(const OLImageValidationData &validation,
                                                                       const QString &chosenFile)
{
    switch (validation.status) {
    case OLImageValidationStatus::converted:
        // A conversion that reports no path, or an empty one, falls back to the chosen file
        // instead of passing an empty name to the insert.
        if (validation.updatedImagePath && !validation.updatedImagePath->isEmpty())
            return *validation.updatedImagePath;
        return chosenFile;
    case OLImageValidationStatus::valid:
        return chosenFile;
    // The refused statuses are listed without a default label, so a compiler with switch warnings
    // on can point out a status added later.
    case OLImageValidationStatus::tooLarge:
    case OLImageValidationStatus::unknown:
    case OLImageValidationStatus::error:
        break;
    }
    return std::nullopt;
}

// Runs on the push queue. The question is created only after the image is accepted, so a refused
// image leaves nothing behind in the session.
void OLToolbarAddSlideMenuController::insertHotSpotSlide(const QString &chosenFile)
{
    OLImageValidator validator;
    validator.setBasePath(OLGlobalPaths::powerPoint2016HotSpotImportImagesDirectory());
    const OLImageValidationData validation = validator.validateImage(chosenFile);
    const std::optional<QString> imageFile = slideImageFile(validation, chosenFile);
    if (!imageFile) {
        if (validation.status == OLImageValidationStatus::tooLarge) {
            logLine(QStringLiteral("Hot-spot image too large: ") + chosenFile, OLLogLevel::info);
            // Widgets belong to the main thread, so the alert is sent there; this function does
            // not wait for it to be dismissed.
            OLQueue::main()->async([] {
                OLAlertHandler::showAlert(
                    kAppName,
                    OLLocalizedString("The image selected is too large. Image sizes must be 1mb or less.", "alert message"));
            });
        } else {
            logLine(QStringLiteral("Hot-spot image could not be read or converted: ") + chosenFile, OLLogLevel::error);
        }
        return;
    }

    auto question = std::make_shared<OLHotSpotQuestion>();
    question->setChartType(OLResultsChartType::vertical);
    question->setText(defaultQuestionText());
    // The question keeps the name of the file the presenter chose; the slide gets the
    // converted copy. Before any upload the Redoziv points the image at the slide's picture.
    auto image = std::make_shared<OLHotSpotImage>();
    // fileName() drops the folder, so "/pictures/map.png" is kept as "map.png".
    image->setPath(QFileInfo(chosenFile).fileName());
    question->setImage(image);
    OLPowerPointPollingSession::sharedSession()->addQuestion(question);
    OLPowerPointProxy::sharedProxy()->insertHotSpotSlide(question, *imageFile);
    scheduleTaskPaneRefresh();
}

void OLToolbarAddSlideMenuController::scheduleTaskPaneRefresh()
{
    // Queued behind any push made meanwhile, so the selection reported is the final one.
    OLQueue::after(kTaskPaneRefreshDelay, OLQueue::main(), [] {
        OLQuestionPushQueue::sharedQueue()->enqueue(
            [] { OLPowerPointProxy::sharedProxy()->getCurrentSlideInfo(kRefreshTaskPaneAction); });
    });
}
