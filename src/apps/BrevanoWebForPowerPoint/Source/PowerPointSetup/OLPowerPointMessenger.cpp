/*
 * Turns the numbered text messages of the PowerPoint add-in into typed objects and posts them on
 * the default notification centre. Two channels feed it: the message port hands bytes to
 * messagePortCallback(), the socket server hands strings to didReceiveMessage(), and both end in
 * handleMessageFromPort(), which picks a parser by message ID. The parsers that read fields by
 * position check the field count first, so a short message is dropped before anything is indexed.
 * A few IDs post nothing and go to the proxy, the analytics reporter or an alert instead. Parsing
 * keeps no state between messages; the mutex guards only the pointer to the open port.
 */
#include "PowerPointSetup/OLPowerPointMessenger.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "DataObjects/BrevanoConversion/OLWebAddInBetaSlideData.h"
#include "DataObjects/Polling/OLHotSpotQuestionData.h"
#include "DataObjects/Polling/OLPowerPointResultSlideMessage.h"
#include "DataObjects/Polling/OLPowerPointThemeColors.h"
#include "DataObjects/Polling/OLPresentationInfoWrapper.h"
#include "DataObjects/Polling/OLSlideData.h"
#include "DataObjects/Polling/OLSlideHorizontalChartData.h"
#include "DataObjects/Polling/OLSlideInfo.h"
#include "PowerPointSetup/OLAddInMessageFields.h"
#include "PowerPointSetup/OLAddInMessageID.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLMessagePortServer.h"
#include "platform/OLMessagePortWire.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"

namespace Fields = OLAddInMessageFields;

namespace {
const QString kComponent = QStringLiteral("OLPowerPointMessenger");
// A payload can hold a whole question list; the log gets its beginning.
constexpr qsizetype kLoggedTextLength = 200;

// Without a shared logger the line is dropped, so a message can be handled even when there is no
// log to write to.
void log(const QString &message, OLLogLevel level)
{
    if (const auto &logger = OLLogger::sharedLogger())
        logger->logMessage(message, kComponent, level);
}

// A message with too few fields: its line, then the payload.
void reject(const QString &text, const QString &payload) { log(text + payload.left(kLoggedTextLength), OLLogLevel::error); }

// An observer has to any_cast to exactly the type passed here: a QString posted as such cannot be
// read as another string type. Calls without an object leave the std::any empty.
void post(const QString &name, std::any object = {}) { OLNotificationCenter::defaultCenter().post(name, std::move(object)); }

// The 32-digit form hyphenated and in lower case; any other text stays as sent. Nothing
// is blanked: every macro parameter is escaped, and a table look-up simply misses.
QString guid(const QString &field) { return OLString::hyphenatedUUIDRepresentation(field); }

// The localized text with its one "%@" replaced; the argument is never read as a format.
QString formatted(const QString &localized, const QString &argument)
{
    QString text = localized;
    // For "Slide %@ is demoted" and "3", at is 6 and the two characters there become "3", giving
    // "Slide 3 is demoted". A text without the placeholder comes back unchanged.
    const qsizetype at = text.indexOf(QStringLiteral("%@"));
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}

void slideInfo(const QString &payload)
{
    const QStringList f = Fields::split(payload, Fields::kFieldSeparator);
    // The highest index read below is 4. Extra fields are ignored, so a longer message still
    // passes.
    if (f.size() < 5)
        return reject(QStringLiteral("Received invalid slide info message: "), payload);
    OLSlideInfo info;
    info.action = f[0];
    info.slideIndex = f[1];
    info.guid = guid(f[2]);
    // An unreadable type or results index does not reject the message: the type becomes unknown,
    // the index 0, and the notification is still posted.
    info.slideType = fromRawValue<OLSlideType>(f[3]).value_or(OLSlideType::unknown);
    info.resultsIndex = Fields::integer(f[4]).value_or(0);
    post(kNotificationSlideInfo, info);
}

// Fills the slide data strictly by field position, so the order here must match the order in which
// the add-in writes the fields. Free text and JSON go through the decoders, while plain codes are
// taken as they stand.
void slideData(const QString &payload)
{
    const QStringList f = Fields::split(payload, Fields::kFieldSeparator);
    // f[21] is the last field read, so 22 is the smallest size that keeps the indexing below in
    // range.
    if (f.size() < 22)
        return reject(QStringLiteral("Received invalid slide data message: "), payload);
    // Needed only as a fallback: the user's settings decide a chart format when the slide's own
    // field holds no usable value.
    const auto settings = OLSettingsController::sharedInstance()->softwareSettings();

    OLSlideData data;
    data.slideType = f[0];
    data.guid = guid(f[1]);
    data.questionText = Fields::decoded(f[2]);
    data.answerText = Fields::decodedLines(f[3]);
    data.questionXML = Fields::decoded(f[4]);
    data.optionsJson = Fields::decoded(f[5]);
    data.chartType = Fields::chartCode(f[6]);
    const auto numberFormat = Fields::integer(f[7]);
    // The range is checked before the cast because static_cast would accept other numbers too. A
    // field of "2" is cast to the tag with value 2, while "7" or a field with no integer takes the
    // format from the settings.
    if (numberFormat && *numberFormat >= 0 && *numberFormat <= 3)
        data.chartNumberFormat = static_cast<OLNumberFormatTag>(*numberFormat);
    else
        data.chartNumberFormat = settings->chartValueFormat() == OLChartValueFormatType::count ? OLNumberFormatTag::count
                                                                                                : OLNumberFormatTag::zeroDecimal;
    const auto labelFormat = Fields::integer(f[8]);
    // Same pattern with two valid values: 0 and 1 are cast, anything else falls back to the
    // bullets setting.
    if (labelFormat && (*labelFormat == 0 || *labelFormat == 1))
        data.chartLabelFormat = static_cast<OLLabelFormatTag>(*labelFormat);
    else
        data.chartLabelFormat = settings->useBulletsOnChart() ? OLLabelFormatTag::bullets : OLLabelFormatTag::answerText;
    data.liveCharting = Fields::flag(f[9]);
    data.countdownTime = Fields::integer(f[10]).value_or(0);
    data.caiCount = Fields::integer(f[11]).value_or(0);
    data.pictureSlide = Fields::flag(f[12]);
    data.readOnly = Fields::flag(f[13]);
    data.hasResponseCounter = Fields::flag(f[14]);
    data.hasPrompt = Fields::flag(f[15]);
    data.hasStats = Fields::flag(f[16]);
    data.hasCountdownSound = Fields::flag(f[17]);
    data.chartColorType = f[18];
    data.rgbColors = f[19];
    // An empty field means the slide sent no such data; the member then keeps its default, and the
    // string parser is not run on empty text. The same holds for the answer position below.
    if (!f[20].isEmpty())
        data.horizontalChartData = OLHorizontalChartData::withPowerPointString(f[20]);
    if (!f[21].isEmpty())
        data.answerShapePosition = OLShapePosition::withPowerPointString(f[21]);
    post(kNotificationSlideData, data);
}

void themeColors(const QString &payload)
{
    const QStringList f = Fields::split(payload, Fields::kFieldSeparator);
    if (f.size() < 12)
        return reject(QStringLiteral("Received invalid theme color message: "), payload);
    OLPowerPointThemeColors colors;
    colors.action = f[0];
    // The first field is the action and the last the label colour; whatever lies between is a
    // chart colour. With the minimum of 12 fields, f[1] to f[10] give up to ten chart colours and
    // f[11] the label; with 14 fields the label is f[13]. An unreadable colour is skipped, so the
    // list can be shorter than the number of fields.
    for (qsizetype i = 1; i < f.size() - 1; ++i)
        if (const auto color = Fields::color(f[i]))
            colors.chartColors.append(*color);
    if (const auto label = Fields::color(f.last()))
        colors.labelColor = *label;
    post(kNotificationThemeColors, colors);
}

void selectedSlides(const QString &payload)
{
    QStringList guids;
    // No minimum count is needed, since the fields are walked rather than indexed: one field is
    // one selected slide.
    for (const QString &field : Fields::split(payload, Fields::kFieldSeparator))
        guids.append(guid(field));
    post(kNotificationSelectedSlides, guids);
}

void processPresentationMessage(const QString &message)
{
    const QStringList f = Fields::split(message, Fields::kFieldSeparator);
    if (f.size() < 6)
        return reject(QStringLiteral("Received invalid BV Presentation message: "), message);
    OLPresentationInfoWrapper wrapper;
    wrapper.action = f[0];
    // The JSON travels encoded, so it has to be decoded before it is parsed. The four fields after
    // it are stored as received.
    wrapper.presentationInfo = OLJsonCoding::objectFromJsonString<OLPresentationInfo>(Fields::decoded(f[1]));
    wrapper.brevanoPresentationInfo = OLBrevanoPresentationInfo{f[2], f[3], f[4], f[5]};
    post(kNotificationPresentationInfo, wrapper);
}

// Checks for seven fields because f[6] is the last one read. The JSON texts stay strings here;
// turning them into objects is left to the observer.
void processBetaAddInSlideDataMessage(const QString &slideData)
{
    const QStringList f = Fields::split(slideData, Fields::kFieldSeparator);
    if (f.size() < 7)
        return reject(QStringLiteral("Received invalid Beta Add-In slide data message: "), slideData);
    OLWebAddInBetaSlideData data;
    data.guid = f[0];
    data.questionJson = Fields::decoded(f[1]);
    data.optionsJson = Fields::decoded(f[2]);
    data.questionText = Fields::decoded(f[3]);
    data.answerText = Fields::decodedLines(f[4]);
    data.pollingType = f[5];
    data.chartType = f[6];
    post(kNotificationBetaAddInSlideData, data);
}

void handleDemotedSlides(const QString &demotedSlideList)
{
    QString title;
    QString message;
    // The list is recognised by its comma: "3" takes the singular texts, "3,5" the plural ones.
    // Both sentences are kept whole instead of being assembled, so a translation can change the
    // word order.
    if (demotedSlideList.contains(QLatin1Char(','))) {
        title = OLLocalizedString("Slides %@ are demoted", "demoted slide title, parameter is the list of slides that are demoted");
        message = OLLocalizedString("%@ requires Question Text, Answer Text, and a Chart to remain an interactive slide. Some "
                                    "slides require a table. These slides are no longer interactive.",
                                    "demoted slide message, parameter is the application name");
    } else {
        title = OLLocalizedString("Slide %@ is demoted", "demoted slide title, parameter is the slide number");
        message = OLLocalizedString("%@ requires Question Text, Answer Text, and a Chart to remain an interactive slide. Some "
                                    "slides require a table. This slide is no longer interactive.",
                                    "demoted slide message, parameter is the application name");
    }
    title = formatted(title, demotedSlideList);
    message = formatted(message, kAppName);
    // Messages arrive on the channel's delivering thread, so the alert is handed to the main
    // queue. Both strings are captured by value because this function returns without waiting for
    // the alert.
    OLQueue::main()->async([title, message] { OLAlertHandler::showAlert(title, message); });
}

// Reads two lists from one message: the result slides with their chart types, then the GUIDs of
// all slides. A message with fewer than two fields is dropped without a log line.
void resultSlideGUIDs(const QString &payload)
{
    const QStringList f = Fields::split(payload, Fields::kFieldSeparator);
    if (f.size() < 2)
        return;
    OLPowerPointResultSlideMessage message;
    // An empty first field means there are no result slides; the second list is still read and the
    // notification still posted.
    if (!f[0].isEmpty()) {
        for (const QString &entry : Fields::split(f[0], Fields::kEntrySeparator)) {
            const QStringList parts = Fields::split(entry, Fields::kPairSeparator);
            // An entry without its second half is skipped on its own, and the entries after it are
            // still used.
            if (parts.size() < 2)
                continue;
            OLResultSlideData data;
            data.guid = guid(parts[0]);
            data.chartTypeTag = Fields::chartCode(parts[1]);
            // This member is vertical for all entries; the chart type that the add-in sent travels
            // in chartTypeTag.
            data.chartType = OLResultsChartType::vertical;
            message.resultSlideData.append(data);
        }
    }
    for (const QString &slideGuid : Fields::split(f[1], Fields::kGuidListSeparator))
        message.allSlideGuids.append(slideGuid);
    post(kNotificationResultSlideGUIDs, message);
}

void horizontalChartData(const QString &payload)
{
    const QStringList f = Fields::split(payload, Fields::kFieldSeparator);
    // An update without chart data posts nothing, so observers keep the chart data they already
    // have.
    if (f.size() < 2 || f[1].isEmpty())
        return;
    OLSlideHorizontalChartData data;
    data.guid = guid(f[0]);
    data.horizontalChartData = OLHorizontalChartData::withPowerPointString(f[1]);
    post(kNotificationSlideHorizontalChartDataUpdated, data);
}

// Reads the slide's GUID, the image size and the list of hot spot areas. The areas are split
// twice: first into single areas, then each into x, y, width and height.
void processHotSpotQuestionData(const QString &message)
{
    const QStringList f = Fields::split(message, Fields::kFieldSeparator);
    if (f.size() < 3)
        return;
    OLHotSpotQuestionData data;
    data.guid = guid(f[0]);
    const QStringList size = Fields::split(f[1], Fields::kAreaSeparator);
    if (size.size() >= 2) {
        const auto width = Fields::real(size[0]);
        const auto height = Fields::real(size[1]);
        // Both numbers must be readable, otherwise imageRect keeps its default while the areas are
        // still read. A size of 400 and 300 gives a rectangle at the origin, 400 wide and 300
        // high.
        if (width && height)
            data.imageRect = QRectF(0, 0, *width, *height);
    }
    for (const QString &area : Fields::split(f[2], Fields::kAreaSeparator)) {
        const QStringList pieces = Fields::split(area, Fields::kEntrySeparator);
        if (pieces.size() < 4)
            continue;
        const auto x = Fields::real(pieces[0]);
        const auto y = Fields::real(pieces[1]);
        const auto width = Fields::real(pieces[2]);
        const auto height = Fields::real(pieces[3]);
        // These tests ask whether a number was read, not whether it is non-zero, so an area that
        // starts at x = 0 is kept. One unreadable number drops that area only.
        if (x && y && width && height)
            data.hotSpotAreas.append(QRectF(*x, *y, *width, *height));
    }
    post(kNotificationHotSpotQuestionData, data);
}
} // namespace

std::shared_ptr<OLPowerPointMessenger> OLPowerPointMessenger::sharedMessenger()
{
    // The heap-allocated pointer is never deleted, so the shared messenger is not torn down among
    // other static objects at exit. The language guarantees that concurrent first calls still run
    // create() once.
    static auto *messenger = new std::shared_ptr<OLPowerPointMessenger>(create());
    return *messenger;
}

std::shared_ptr<OLPowerPointMessenger> OLPowerPointMessenger::create()
{
    // The constructor is private, which rules out std::make_shared. The delegate is set here and
    // not in the constructor because a shared_ptr to the object must exist first.
    std::shared_ptr<OLPowerPointMessenger> messenger(new OLPowerPointMessenger);
    messenger->m_socketServer->setDelegate(messenger);
    messenger->createMessagePort();
    return messenger;
}

OLPowerPointMessenger::OLPowerPointMessenger() : m_socketServer(OLPowerPointSocketServer::create()) {}

OLPowerPointMessenger::~OLPowerPointMessenger()
{
    // The pointer is null when the port was never opened.
    if (m_messagePort)
        m_messagePort->stop();
}

std::shared_ptr<OLMessagePortServer> OLPowerPointMessenger::messagePort() const
{
    // Returns a copy made under the lock, so the caller holds its own reference and can use the
    // port after the lock is released.
    std::lock_guard lock(m_mutex);
    return m_messagePort;
}

void OLPowerPointMessenger::createMessagePort()
{
    auto port = OLMessagePortServer::create(QString::fromStdString(OLMessagePortWire::addInPortName()), &messagePortCallback,
                                            &messagePortRequestWithoutData);
    // A port that cannot be opened leaves the TCP channel; the add-in is told to use it.
    if (!port->start())
        return;
    // The lock is taken only to store the port, not while it starts. Requests that arrive before
    // this assignment are no problem, because the callbacks are static and do not use
    // m_messagePort.
    std::lock_guard lock(m_mutex);
    m_messagePort = std::move(port);
}

void OLPowerPointMessenger::messagePortCallback(qint64 messageID, const QByteArray &data)
{
    auto text = OLMessagePortServer::textFromData(data);
    // Without readable text there is no payload to parse, so the message is logged by its ID and
    // dropped.
    if (!text) {
        log(QStringLiteral("Error converting message port data to string (") + QString::number(messageID) + QLatin1Char(')'),
            OLLogLevel::error);
        return;
    }
    // The relay cannot pass double quotes through the add-in's shell; this channel only.
    text->replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    handleMessageFromPort(messageID, *text);
}

void OLPowerPointMessenger::messagePortRequestWithoutData(qint64 messageID)
{
    log(QStringLiteral("Error parsing message port data (") + QString::number(messageID) + QLatin1Char(')'), OLLogLevel::error);
}

// The socket channel's text goes on unchanged; the quote replacement belongs to the message port
// alone.
void OLPowerPointMessenger::didReceiveMessage(qint64 messageID, const QString &messageString)
{
    handleMessageFromPort(messageID, messageString);
}

void OLPowerPointMessenger::handleMessageFromPort(qint64 messageID, const QString &messageString)
{
    const auto id = fromRawValue<OLAddInMessageID>(messageID);
    if (!id) {
        // Messages 9 and 10 have no enumerator but are expected, so they are ignored quietly. Any
        // other unknown ID is logged.
        if (messageID != 9 && messageID != 10)
            log(QStringLiteral("Received message with unknown id: ") + QString::number(messageID), OLLogLevel::error);
        return;
    }
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when an ID is added.
    switch (*id) {
    case OLAddInMessageID::slideInfo:
        return slideInfo(messageString);
    case OLAddInMessageID::slideData:
        return slideData(messageString);
    case OLAddInMessageID::refreshFinished:
        return post(kNotificationRefreshFinished, messageString);
    case OLAddInMessageID::themeColors:
        return themeColors(messageString);
    case OLAddInMessageID::slideShowEnded:
        return post(kNotificationSlideShowEnded);
    case OLAddInMessageID::selectedSlides:
        return selectedSlides(messageString);
    case OLAddInMessageID::presentationInfo:
        return processPresentationMessage(messageString);
    case OLAddInMessageID::betaAddInSlideData:
        return processBetaAddInSlideDataMessage(messageString);
    case OLAddInMessageID::betaAddInSlideDataFinished:
        return post(kNotificationBetaAddInSlideDataFinished);
    case OLAddInMessageID::demotedSlides:
        return handleDemotedSlides(messageString);
    case OLAddInMessageID::resultSlideGUIDs:
        return resultSlideGUIDs(messageString);
    case OLAddInMessageID::eventsSupported:
        // This report and slideShowStarting go straight to the proxy, as they change how it
        // behaves and are not data for observers.
        return OLPowerPointProxy::sharedProxy()->setEventsSupported();
    case OLAddInMessageID::slideShowStarting:
        return OLPowerPointProxy::sharedProxy()->slideShowStartingReported();
    case OLAddInMessageID::slideSelectionChanged:
        return post(kNotificationSlideSelectionChanged);
    case OLAddInMessageID::colorSchemeChanged:
        return post(kNotificationColorSchemeChanged);
    case OLAddInMessageID::slideShowSlideChanged:
        return post(kNotificationSlideShowSlideChanged);
    case OLAddInMessageID::presentationOpened:
        // The payload is a single flag here, not a field list. Without a reporter the message is
        // simply consumed.
        if (const auto reporter = OLAnalyticsReporter::sharedReporter())
            reporter->logPresentationOpened(Fields::flag(messageString));
        return;
    case OLAddInMessageID::endPolling:
        return post(kNotificationPowerPointEndPolling);
    case OLAddInMessageID::slideHorizontalChartDataUpdated:
        return horizontalChartData(messageString);
    case OLAddInMessageID::hotSpotQuestionData:
        return processHotSpotQuestionData(messageString);
    }
}
