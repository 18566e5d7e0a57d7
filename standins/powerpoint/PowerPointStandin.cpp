/*
 * Acts out PowerPoint and its add-in for a client under test. Scripts arrive on a local socket and
 * pass through handleScript(), macros going on to handleMacro(); tests arrange the deck and read
 * the results over HTTP through control(). Both sides work on the same deck, show and channel
 * members. Reports to the client go through sendMessage(), which needs SetUseSocket to have been
 * called first. handleScript() logs its requests in m_log, and attempted messages are recorded in
 * m_sent.
 */
#include "PowerPointStandin.h"

#include "ScriptLink.h"
#include "osascript/ScriptParser.h"
#include "SlideShowWindow.h"

#include "platform/OLConfiguration.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImageReader>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <dlfcn.h>

namespace {

// Text that went through encodeText() consists of '&', '#', ';' and digits, so it cannot contain
// this separator and split a payload in the wrong place.
const QString kFieldSeparator = QStringLiteral("|*#*|");

// The add-in's text encoding: every UTF-16 code unit as "&#" + decimal + ";".
QString encodeText(const QString &text)
{
    // "A" becomes "&#65;". A character outside the 16-bit range gives two entities, one for each
    // surrogate.
    QString encoded;
    // Five characters fit a two-digit code such as "&#65;". Longer codes make the string grow
    // beyond this, which costs time but changes nothing else.
    encoded.reserve(text.size() * 5);
    for (const QChar c : text)
        encoded += QStringLiteral("&#%1;").arg(c.unicode());
    return encoded;
}

// Undoes encodeText() and copies whatever is not an entity, so plain text survives: "a&#66;c"
// gives "aBc".
QString decodeText(const QString &text)
{
    static const QRegularExpression entity(QStringLiteral("&#(\\d{1,5});"));
    QString decoded;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const uint unit = match.captured(1).toUInt();
        // Five digits can reach 99999, which is more than a UTF-16 unit holds. last is not moved
        // here, so "&#70000;" is copied literally along with the text after it.
        if (unit > 0xFFFF)
            continue;
        decoded += QStringView(text).mid(last, match.capturedStart() - last);
        decoded += QChar(char16_t(unit));
        last = match.capturedEnd();
    }
    // Copies the rest behind the last entity, or the whole text if there was none.
    decoded += QStringView(text).mid(last);
    return decoded;
}

// Spelled as VBA turns a Boolean into text; slideDataPayload() uses it for its flags.
QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Parameter count of every macro the add-in has; a call with another count fails as a
// VBA call with the wrong arguments would.
const QHash<QString, int> &macroArity()
{
    // This is also the list of known macros. handleMacro() indexes its parameters without further
    // checks because of these counts, so a branch that reads one more parameter needs a higher
    // count here.
    static const QHash<QString, int> arity{
        {QStringLiteral("AddSlide"), 6},
        {QStringLiteral("AddHotSpotSlide"), 6},
        {QStringLiteral("AddTables"), 1},
        {QStringLiteral("AddChart"), 9},
        {QStringLiteral("AddResponsesOnly"), 7},
        {QStringLiteral("ReAlignHorizontalChartForSlide"), 1},
        {QStringLiteral("AddWordCloudImageToSlidesWithGUID"), 4},
        {QStringLiteral("AddHotSpotPlotImage"), 2},
        {QStringLiteral("UpdateSlideTable"), 9},
        {QStringLiteral("ClearCurrentSlideTable"), 0},
        {QStringLiteral("UpdateResultSlideChart"), 7},
        {QStringLiteral("InsertResultSlide"), 2},
        {QStringLiteral("DeleteResultSlides"), 1},
        {QStringLiteral("UpdateQuestionXML"), 8},
        {QStringLiteral("UpdateChartType"), 2},
        {QStringLiteral("UpdateShapeVisibility"), 5},
        {QStringLiteral("AddCorrectAnswerIndicatorToSlide"), 3},
        {QStringLiteral("RemoveCorrectAnswerIndicatorFromSlide"), 1},
        {QStringLiteral("AddCountdownTimer"), 3},
        {QStringLiteral("RemoveCountdownTimer"), 1},
        {QStringLiteral("SetCountdownTime"), 1},
        {QStringLiteral("UpdateResultsIndex"), 2},
        {QStringLiteral("AdvanceSlide"), 2},
        {QStringLiteral("GoToSlide"), 1},
        {QStringLiteral("SendCurrentSlideInfo"), 1},
        {QStringLiteral("SendSelectedSlides"), 0},
        {QStringLiteral("GetPresentationInfo"), 1},
        {QStringLiteral("RefreshSlides"), 1},
        {QStringLiteral("SendThemeColors"), 1},
        {QStringLiteral("ConvertPCSlides"), 0},
        {QStringLiteral("SendBetaAddInSlideData"), 0},
        {QStringLiteral("SlideShowStarted"), 0},
        {QStringLiteral("ShowHidePresentation"), 0},
        {QStringLiteral("ResetAnimationTimelineForCurrentSlide"), 0},
        {QStringLiteral("AddHotSpotAreaToSlide"), 1},
        {QStringLiteral("ClearHotSpotAreasFromSlide"), 1},
        {QStringLiteral("SetUseSocket"), 2},
        {QStringLiteral("SetPaths"), 2},
        {QStringLiteral("SetShapeDescriptionText"), 9},
        {QStringLiteral("SetPresentationInfo"), 3},
    };
    return arity;
}

// Which parameter of a picture macro names the PNG file it inserts.
int pictureParameter(const QString &macro)
{
    // Positions count from 0. A result of -1 means the macro brings no picture, and handleMacro()
    // then skips the file check.
    if (macro == QLatin1String("AddChart") || macro == QLatin1String("UpdateResultSlideChart"))
        return 2;
    if (macro == QLatin1String("AddWordCloudImageToSlidesWithGUID") || macro == QLatin1String("AddHotSpotPlotImage"))
        return 1;
    if (macro == QLatin1String("AddHotSpotSlide"))
        return 5;
    return -1;
}

// 0xC47244 is blue C4, green 72 and red 44; sendThemeColors() sends it in decimal as 12874308.
QJsonArray defaultThemeColors()
{
    // Office's default theme accents and a few more, red in the lowest byte.
    return {0xC47244, 0x317DED, 0xA5A5A5, 0x00C0FF, 0xC67249, 0x47AD70, 0x7F3F00, 0x305F9E, 0x7C7C7C, 0x008FBF};
}

} // namespace

// Opens no socket or port; startScripts() and startControl() do that, so a caller can deal with
// their failures.
PowerPointStandin::PowerPointStandin(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_themeColors(defaultThemeColors()), m_eventsSupported(options.eventsSupported)
{
    // loadDeck() merges new values into this object key by key, so a key that a test does not set
    // stays an empty string.
    m_presentationInfo = QJsonObject{{QStringLiteral("json"), QString()},
                                     {QStringLiteral("bvVersion"), QString()},
                                     {QStringLiteral("bvFullVersion"), QString()},
                                     {QStringLiteral("bvOS"), QString()},
                                     {QStringLiteral("lastSaveProduct"), QString()}};
}

PowerPointStandin::~PowerPointStandin()
{
    // m_sendMessageSocket points into this library and must not be called after it is closed.
    if (m_sharedLibrary)
        ::dlclose(m_sharedLibrary);
}

void PowerPointStandin::announceRunning(bool running)
{
    if (m_workspaceAnnouncer)
        m_workspaceAnnouncer(running);
}

// The count goes up before the report, so a reporter that reads state() finds the new number.
// Without a reporter the count is still kept.
void PowerPointStandin::comeToFront()
{
    ++m_activations;
    if (m_activationReporter)
        m_activationReporter();
}

// error must point to a string, since the failure paths write the reason through it.
bool PowerPointStandin::startScripts(QString *error)
{
    const QString path = ScriptLink::socketPath(m_options.bundlePath);
    if (path.isEmpty()) {
        *error = QStringLiteral("no usable socket folder");
        return false;
    }
    // A socket file left by a process that crashed would make listen() fail. The file is removed
    // even if another process still listens on it, so run one instance for a bundle path.
    QLocalServer::removeServer(path);
    m_scripts = new QLocalServer(this);
    // Has to be set before listen(), which applies it: connections are then limited to the user
    // who runs this process.
    m_scripts->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_scripts->listen(path)) {
        *error = m_scripts->errorString();
        return false;
    }
    connect(m_scripts, &QLocalServer::newConnection, this, &PowerPointStandin::scriptConnection);
    return true;
}

void PowerPointStandin::scriptConnection()
{
    // One newConnection signal can stand for several waiting clients, so the loop takes them until
    // none is left.
    while (QLocalSocket *socket = m_scripts->nextPendingConnection()) {
        // Each connection has its own buffer, held by the readyRead handler and freed when the
        // socket and its connections go.
        auto buffer = std::make_shared<QByteArray>();
        // deleteLater() is used because the socket is still emitting its signal when this runs.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            // A request is one line but may arrive in pieces, so nothing is decoded before the
            // newline is in.
            buffer->append(socket->readAll());
            if (!buffer->contains('\n')) {
                // No script the application writes comes near this; a stream that never
                // ends its line is dropped rather than buffered without bound.
                if (buffer->size() > 64 * 1024 * 1024)
                    socket->abort();
                return;
            }
            const QJsonObject request = ScriptLink::decode(*buffer);
            buffer->clear();
            // The key "script" marks a request that carries the script's text, and its answer has
            // a line format of its own. Other requests arrive already parsed and are answered in
            // ScriptLink's encoding.
            if (request.contains(QStringLiteral("script"))) {
                socket->write(answerScriptText(request));
                socket->flush();
                // Closing this way lets the pending bytes go out first, while abort() above drops
                // them. A connection thus serves one request.
                socket->disconnectFromServer();
                return;
            }
            const Reply reply = handleScript(request);
            QJsonObject answer{{QStringLiteral("ok"), reply.ok}};
            if (!reply.ok)
                answer.insert(QStringLiteral("error"), reply.error);
            // Sent even when the text is empty, so a request that returned nothing can be told
            // from one that returned an empty string.
            if (reply.hasOutput)
                answer.insert(QStringLiteral("output"), reply.output);
            socket->write(ScriptLink::encode(answer));
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

// The letters are s for a script that does not parse, f for one meant for another application, e
// for a failed request, o for output and n for success without output. Hex keeps line breaks in
// the text from ending the answer early: the output "ok" goes out as "o 6f6b".
QByteArray PowerPointStandin::answerScriptText(const QJsonObject &request)
{
    // The quick runner's request: the script's own text, read here with the full
    // runner's parser. The answer is one line, a status letter and the text in hex.
    const auto line = [](char status, const QString &text) {
        return QByteArray(1, status) + ' ' + text.toUtf8().toHex() + '\n';
    };
    const ScriptParser::Parsed parsed = ScriptParser::parse(request.value(QStringLiteral("script")).toString());
    if (!parsed.ok())
        return line('s', parsed.error);
    // Only a script that tells this PowerPoint is run here; the full runner finds the
    // right one for any other.
    if (ScriptLink::normalizedApplicationPath(parsed.request.value(QStringLiteral("application")).toString())
        != ScriptLink::normalizedApplicationPath(m_options.bundlePath))
        return line('f', QString());
    QJsonObject forwarded = parsed.request;
    // Carries the start time over to where handleScript() looks for it. If the request has none,
    // value() gives Undefined, and inserting that adds no key.
    forwarded.insert(QStringLiteral("runnerStartedUs"), request.value(QStringLiteral("runnerStartedUs")));
    const Reply reply = handleScript(forwarded);
    if (!reply.ok)
        return line('e', reply.error);
    return reply.hasOutput ? line('o', reply.output) : line('n', QString());
}

// Carries out one parsed request and logs it, failed and unknown ones included. The entry is
// appended at the end, so it also holds what the branches and checkPicture() add to it.
PowerPointStandin::Reply PowerPointStandin::handleScript(const QJsonObject &request)
{
    const QString op = request.value(QStringLiteral("op")).toString();
    QJsonObject entry{{QStringLiteral("op"), op}};
    if (request.contains(QStringLiteral("runnerStartedUs")))
        entry.insert(QStringLiteral("runnerStartedUs"), request.value(QStringLiteral("runnerStartedUs")));
    Reply reply;
    if (op == QLatin1String("macro")) {
        const QString name = request.value(QStringLiteral("macro")).toString();
        QStringList parameters;
        QJsonArray decoded;
        // The log gets the parameters as sent and decoded. handleMacro() receives them as sent and
        // decodes just the ones that are text.
        for (const QJsonValue &value : request.value(QStringLiteral("parameters")).toArray()) {
            parameters << value.toString();
            decoded.append(decodeText(value.toString()));
        }
        entry.insert(QStringLiteral("macro"), name);
        entry.insert(QStringLiteral("parameters"), QJsonArray::fromStringList(parameters));
        entry.insert(QStringLiteral("decoded"), decoded);
        reply = handleMacro(name, parameters, entry);
    } else if (op == QLatin1String("registerAddIn")) {
        m_addInPath = request.value(QStringLiteral("addIn")).toString();
        m_registrationForm = request.value(QStringLiteral("form")).toString();
        entry.insert(QStringLiteral("addIn"), m_addInPath);
        entry.insert(QStringLiteral("form"), m_registrationForm);
        // The form "launching" also brings the application forward; with another form the
        // activation count stays as it is.
        if (m_registrationForm == QLatin1String("launching"))
            comeToFront();
        // Before SetUseSocket has been called there is no channel, and sendMessage() then just
        // records this message as unsent.
        if (m_eventsSupported)
            sendMessage(15, QString());
    } else if (op == QLatin1String("runSlideShow")) {
        m_presenterView = request.value(QStringLiteral("presenterView")).toBool();
        entry.insert(QStringLiteral("presenterView"), m_presenterView);
        // A refused show leaves m_slideShowRunning and the current slide alone, though the
        // presenter view setting has been stored by then.
        if (m_slides.isEmpty()) {
            reply.ok = false;
            reply.error = QStringLiteral("The presentation has no slides");
        } else {
            m_slideShowRunning = true;
            // The show starts at the slide that is already current; 0 stands for none and becomes
            // the first.
            if (m_currentSlide < 1)
                m_currentSlide = 1;
            updateShowWindow();
            if (m_eventsSupported)
                sendMessage(16, QString());
        }
    } else if (op == QLatin1String("activate")) {
        comeToFront();
    } else if (op == QLatin1String("selectLastDocumentWindow")) {
        // Counts as an activation, but without the report that comeToFront() makes.
        ++m_activations;
    } else if (op == QLatin1String("setBounds")) {
        m_documentWindowBounds = request.value(QStringLiteral("bounds")).toArray();
        entry.insert(QStringLiteral("bounds"), m_documentWindowBounds);
    } else if (op == QLatin1String("readBounds")) {
        reply.hasOutput = true;
        // The output is x, y, width and height, for example "0, 0, 1024, 768". With no show
        // running it is an empty string that still counts as output.
        if (m_slideShowRunning) {
            const QRect r = slideShowBounds();
            reply.output = QStringLiteral("%1, %2, %3, %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        entry.insert(QStringLiteral("output"), reply.output);
    } else {
        reply.ok = false;
        reply.error = QStringLiteral("unknown request");
    }
    if (!reply.ok)
        entry.insert(QStringLiteral("error"), reply.error);
    m_log.append(entry);
    return reply;
}

// Decodes the file instead of going by its name and notes the result in entry either way. A
// failure also turns reply into an error, which makes handleMacro() stop before it changes the
// deck.
void PowerPointStandin::checkPicture(const QString &path, bool anyImage, QJsonObject &entry, Reply &reply)
{
    QJsonObject picture{{QStringLiteral("path"), path}};
    // With "png" given, the reader is held to that format. With an empty format it detects one
    // from the contents, which is why the test below then compares it with the accepted list.
    QImageReader reader(path, anyImage ? QByteArray() : QByteArray("png"));
    static const QList<QByteArray> imageFormats{"png", "jpeg", "bmp", "gif"};
    const bool readable = QFileInfo(path).isFile() && (!anyImage || imageFormats.contains(reader.format()));
    const QImage image = readable ? reader.read() : QImage();
    picture.insert(QStringLiteral("ok"), !image.isNull());
    if (!image.isNull()) {
        picture.insert(QStringLiteral("width"), image.width());
        picture.insert(QStringLiteral("height"), image.height());
        picture.insert(QStringLiteral("format"), QString::fromLatin1(anyImage ? reader.format() : QByteArray("png")));
    } else {
        reply.ok = false;
        reply.error = anyImage ? QStringLiteral("The image %1 is missing or is not an image file").arg(path)
                               : QStringLiteral("The picture %1 is missing or is not a PNG file").arg(path);
    }
    entry.insert(QStringLiteral("picture"), picture);
}

// An unknown name, a wrong parameter count or an unreadable picture returns an error before the
// deck is touched. After that one branch runs, chosen by name; the texts in p are still encoded,
// and the branch decodes what it stores.
PowerPointStandin::Reply PowerPointStandin::handleMacro(const QString &name, const QStringList &p, QJsonObject &entry)
{
    Reply reply;
    const auto arity = macroArity().constFind(name);
    if (arity == macroArity().cend()) {
        reply.ok = false;
        reply.error = QStringLiteral("The macro \"%1\" cannot be found").arg(name);
        return reply;
    }
    if (p.size() != *arity) {
        reply.ok = false;
        reply.error = QStringLiteral("The macro \"%1\" takes %2 parameters, not %3").arg(name).arg(*arity).arg(p.size());
        return reply;
    }
    // The picture is checked before the slide is looked up, so if both are wrong the error is
    // about the picture.
    if (const int picture = pictureParameter(name); picture >= 0) {
        checkPicture(p[picture], name == QLatin1String("AddHotSpotSlide"), entry, reply);
        if (!reply.ok)
            return reply;
    }

    // Returns the slide, or null after turning reply into an error, so a branch needs no more than
    // an if around its change.
    auto needSlide = [&](const QString &guid) -> QJsonObject * {
        QJsonObject *slide = slideForGuid(guid);
        if (!slide) {
            reply.ok = false;
            reply.error = QStringLiteral("No slide has the GUID %1").arg(guid);
        }
        return slide;
    };
    // Inserts behind the current slide and makes the new one current. m_currentSlide counts from
    // 1, so it equals the list index just after that slide: with slide 2 of 5 current, the new one
    // gets index 2 and becomes slide 3. Without a valid current slide it goes to the end.
    auto insertSlide = [&](QJsonObject slide) {
        const int at = m_currentSlide >= 1 && m_currentSlide <= m_slides.size() ? m_currentSlide : int(m_slides.size());
        m_slides.insert(at, normalizedSlide(slide));
        m_currentSlide = at + 1;
    };

    if (name == QLatin1String("SendCurrentSlideInfo")) {
        sendSlideInfo(p[0]);
    } else if (name == QLatin1String("SendSelectedSlides")) {
        sendSelectedSlides();
    } else if (name == QLatin1String("GetPresentationInfo")) {
        sendPresentationInfo(p[0]);
    } else if (name == QLatin1String("RefreshSlides")) {
        sendRefresh(p[0]);
    } else if (name == QLatin1String("SendThemeColors")) {
        sendThemeColors(p[0]);
    } else if (name == QLatin1String("SendBetaAddInSlideData")) {
        sendBetaSlides();
    } else if (name == QLatin1String("AddSlide")) {
        // normalizedSlide() supplies the fields not named here. The last parameter is compared
        // with "true" in lower case, and another spelling reads as false.
        insertSlide({{QStringLiteral("type"), p[0]},
                     {QStringLiteral("guid"), p[1]},
                     {QStringLiteral("questionText"), decodeText(p[2])},
                     {QStringLiteral("answerText"), decodeText(p[3])},
                     {QStringLiteral("questionXml"), decodeText(p[4])},
                     {QStringLiteral("liveCharting"), p[5] == QLatin1String("true")}});
    } else if (name == QLatin1String("AddHotSpotSlide")) {
        insertSlide({{QStringLiteral("type"), p[0]},
                     {QStringLiteral("guid"), p[1]},
                     {QStringLiteral("questionText"), decodeText(p[2])},
                     {QStringLiteral("questionXml"), decodeText(p[3])},
                     {QStringLiteral("liveCharting"), p[4] == QLatin1String("true")},
                     {QStringLiteral("picture"), p[5]}});
    } else if (name == QLatin1String("UpdateQuestionXML")) {
        if (QJsonObject *slide = needSlide(p[0])) {
            slide->insert(QStringLiteral("questionXml"), decodeText(p[1]));
            // toInt() gives 0 for text that is not a number, so such a value is stored as 0 and
            // not refused.
            slide->insert(QStringLiteral("numberFormat"), p[2].toInt());
            slide->insert(QStringLiteral("labelFormat"), p[3].toInt());
            // This macro's flag is compared with "True", capitalised, unlike the one in AddSlide.
            slide->insert(QStringLiteral("liveCharting"), p[4] == QLatin1String("True"));
            slide->insert(QStringLiteral("type"), p[5]);
            slide->insert(QStringLiteral("chartColorType"), p[6]);
            slide->insert(QStringLiteral("rgbColors"), p[7]);
        }
    } else if (name == QLatin1String("UpdateResultsIndex")) {
        if (QJsonObject *slide = needSlide(p[0]))
            slide->insert(QStringLiteral("resultsIndex"), p[1].toInt());
    } else if (name == QLatin1String("UpdateChartType")) {
        if (QJsonObject *slide = needSlide(p[0]))
            slide->insert(QStringLiteral("chartType"), p[1].toInt());
    } else if (name == QLatin1String("AddChart")) {
        if (QJsonObject *slide = needSlide(p[0])) {
            slide->insert(QStringLiteral("chartType"), p[3].toInt());
            slide->insert(QStringLiteral("numberFormat"), p[4].toInt());
            slide->insert(QStringLiteral("labelFormat"), p[5].toInt());
            slide->insert(QStringLiteral("chartColorType"), p[6]);
            slide->insert(QStringLiteral("rgbColors"), p[7]);
            slide->insert(QStringLiteral("picture"), p[2]);
        }
    } else if (name == QLatin1String("AddResponsesOnly")) {
        if (QJsonObject *slide = needSlide(p[0])) {
            slide->insert(QStringLiteral("chartType"), 9);
            slide->insert(QStringLiteral("responsesOnly"), p[1]);
        }
    } else if (name == QLatin1String("AddWordCloudImageToSlidesWithGUID") || name == QLatin1String("AddHotSpotPlotImage")) {
        if (QJsonObject *slide = needSlide(p[0]))
            slide->insert(QStringLiteral("picture"), p[1]);
    } else if (name == QLatin1String("AddTables")) {
        // An empty object stands for a table with nothing in it. ClearCurrentSlideTable goes back
        // to this state and keeps the key.
        if (QJsonObject *slide = needSlide(p[0]))
            slide->insert(QStringLiteral("table"), QJsonObject{});
    } else if (name == QLatin1String("UpdateSlideTable")) {
        if (QJsonObject *slide = needSlide(p[0])) {
            QJsonArray ranks, answers;
            // Splitting comes before decoding, so a separator inside an encoded text cannot cut an
            // entry in two. An empty parameter gives one empty entry, because split() keeps empty
            // parts.
            for (const QString &rank : p[1].split(QStringLiteral("|##|")))
                ranks.append(decodeText(rank));
            for (const QString &answer : p[2].split(QStringLiteral("|##|")))
                answers.append(decodeText(answer));
            slide->insert(QStringLiteral("table"), QJsonObject{{QStringLiteral("ranks"), ranks},
                                                               {QStringLiteral("answers"), answers},
                                                               {QStringLiteral("correctLine"), decodeText(p[3])},
                                                               {QStringLiteral("correctCountLine"), decodeText(p[6])}});
        }
    } else if (name == QLatin1String("ClearCurrentSlideTable")) {
        // The range is tested because loadDeck() stores a current slide number as given. A slide
        // without a table stays without one.
        if (m_currentSlide >= 1 && m_currentSlide <= m_slides.size()
            && m_slides[m_currentSlide - 1].contains(QStringLiteral("table")))
            m_slides[m_currentSlide - 1].insert(QStringLiteral("table"), QJsonObject{});
    } else if (name == QLatin1String("UpdateResultSlideChart")) {
        const QString guid = wireGuid(p[0]);
        bool found = false;
        // Several result slides may chart the same question, so the loop goes on after a match and
        // updates them all.
        for (qsizetype i = 0; i < m_resultSlides.size(); ++i) {
            QJsonObject slide = m_resultSlides[i].toObject();
            if (slide.value(QStringLiteral("guid")).toString() != guid)
                continue;
            slide.insert(QStringLiteral("chartType"), p[1].toInt());
            slide.insert(QStringLiteral("picture"), p[2]);
            // toObject() returned a copy, so the change has to be written back into the array.
            m_resultSlides[i] = slide;
            found = true;
        }
        if (!found) {
            reply.ok = false;
            reply.error = QStringLiteral("No result slide charts %1").arg(guid);
        }
    } else if (name == QLatin1String("InsertResultSlide")) {
        m_resultSlides.append(QJsonObject{{QStringLiteral("guid"), wireGuid(p[0])},
                                          {QStringLiteral("chartType"), 0},
                                          {QStringLiteral("title"), decodeText(p[1])}});
    } else if (name == QLatin1String("DeleteResultSlides")) {
        // The GUIDs are joined with '|' and compared as they come, so they must be in the stored
        // form: upper case without hyphens. One that matches nothing is no error.
        const QStringList guids = p[0].split(QLatin1Char('|'));
        QJsonArray kept;
        for (const QJsonValue &slide : m_resultSlides)
            if (!guids.contains(slide.toObject().value(QStringLiteral("guid")).toString()))
                kept.append(slide);
        m_resultSlides = kept;
    } else if (name == QLatin1String("UpdateShapeVisibility")) {
        if (QJsonObject *slide = needSlide(p[0]))
            slide->insert(QStringLiteral("visibility"),
                          QJsonObject{{QStringLiteral("chart"), p[1] == QLatin1String("true")},
                                      {QStringLiteral("correctAnswerIndicator"), p[2] == QLatin1String("true")},
                                      {QStringLiteral("countdownTimer"), p[3] == QLatin1String("true")},
                                      {QStringLiteral("hotSpotAreas"), p[4] == QLatin1String("true")}});
    } else if (name == QLatin1String("AddCorrectAnswerIndicatorToSlide")) {
        if (QJsonObject *slide = needSlide(p[0])) {
            // The third parameter marks correct answers with '1', so "0110" gives a count of 2.
            slide->insert(QStringLiteral("caiCount"), int(p[2].count(QLatin1Char('1'))));
            slide->insert(QStringLiteral("caiStyle"), p[1]);
            slide->insert(QStringLiteral("correctAnswers"), p[2]);
        }
    } else if (name == QLatin1String("RemoveCorrectAnswerIndicatorFromSlide")) {
        if (QJsonObject *slide = needSlide(p[0]))
            slide->insert(QStringLiteral("caiCount"), 0);
    } else if (name == QLatin1String("AddCountdownTimer")) {
        if (QJsonObject *slide = needSlide(p[0]))
            slide->insert(QStringLiteral("countdownTime"), p[2].toInt());
    } else if (name == QLatin1String("RemoveCountdownTimer")) {
        if (QJsonObject *slide = needSlide(p[0]))
            slide->insert(QStringLiteral("countdownTime"), 0);
    } else if (name == QLatin1String("SetCountdownTime")) {
        // This macro takes no GUID: the remaining time is a single value, separate from the
        // countdownTime that slides have.
        m_countdownRemaining = p[0].toLongLong();
    } else if (name == QLatin1String("AdvanceSlide")) {
        // A value other than "true" steps back. moveInShow() ignores the call when no show is
        // running.
        moveInShow(p[0] == QLatin1String("true") ? 1 : -1);
    } else if (name == QLatin1String("GoToSlide")) {
        const int index = p[0].toInt();
        // A number outside the deck is ignored without an error, as is text that toInt() turns
        // into 0. Unlike moveInShow(), this works without a show and sends no message.
        if (index >= 1 && index <= m_slides.size()) {
            m_currentSlide = index;
            updateShowWindow();
        }
    } else if (name == QLatin1String("AddHotSpotAreaToSlide")) {
        // A slide without the field counts as 0, so the first call stores 1.
        if (QJsonObject *slide = needSlide(p[0]))
            slide->insert(QStringLiteral("hotSpotAreas"), slide->value(QStringLiteral("hotSpotAreas")).toInt() + 1);
    } else if (name == QLatin1String("ClearHotSpotAreasFromSlide")) {
        if (QJsonObject *slide = needSlide(p[0]))
            slide->insert(QStringLiteral("hotSpotAreas"), 0);
    } else if (name == QLatin1String("ShowHidePresentation")) {
        m_presentationHidden = !m_presentationHidden;
    } else if (name == QLatin1String("SetUseSocket")) {
        // From here on sendMessage() has a channel. The port matters for the socket alone; the
        // relay needs the path from SetPaths instead.
        m_channelSet = true;
        m_useSocket = p[0] == QLatin1String("true");
        m_socketPort = p[1].toInt();
    } else if (name == QLatin1String("SetPaths")) {
        m_relayPath = p[0];
        m_hotSpotImagesPath = p[1];
    } else if (name == QLatin1String("SetShapeDescriptionText")) {
        m_shapeLabels.clear();
        for (const QString &label : p)
            m_shapeLabels << decodeText(label);
    } else if (name == QLatin1String("SetPresentationInfo")) {
        m_productInfo = QJsonArray::fromStringList(p);
    }
    // ConvertPCSlides, SlideShowStarted, ResetAnimationTimelineForCurrentSlide and
    // ReAlignHorizontalChartForSlide change nothing the stand-in keeps; the log has them.
    return reply;
}

// Messages.

void PowerPointStandin::sendMessage(int messageID, const QString &payload)
{
    // Leaves one record per call, sent or not. A failure is recorded here and not passed back, so
    // the macro that caused the message still succeeds.
    QJsonObject record{{QStringLiteral("id"), messageID}, {QStringLiteral("payload"), payload}};
    QString result;
    bool sent = false;
    if (!m_channelSet) {
        result = QStringLiteral("no channel: SetUseSocket was never called");
    } else if (m_useSocket) {
        record.insert(QStringLiteral("channel"), QStringLiteral("socket"));
        sent = sendOverSocket(messageID, payload, &result);
    } else {
        record.insert(QStringLiteral("channel"), QStringLiteral("relay"));
        sent = sendOverRelay(messageID, payload, &result);
    }
    record.insert(QStringLiteral("sent"), sent);
    if (!result.isEmpty())
        record.insert(QStringLiteral("result"), result);
    m_sent.append(record);
}

// Blocks until the relay has ended, up to 15 seconds and one more after a kill; scripts and
// control requests wait meanwhile. True means that the relay finished, whatever its exit code.
bool PowerPointStandin::sendOverRelay(int messageID, const QString &payload, QString *result)
{
    if (m_relayPath.isEmpty() || !QFileInfo(m_relayPath).isExecutable()) {
        *result = QStringLiteral("the relay \"%1\" cannot be run").arg(m_relayPath);
        return false;
    }
    // The add-in hands the relay its payload on a command line, quotes written as "&quot;".
    QString argument = QString::number(messageID) + QLatin1Char('_') + payload;
    // Message 2 with the payload a"b is handed over as 2_a&quot;b.
    argument.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    QProcess relay;
    relay.setProcessChannelMode(QProcess::ForwardedChannels);
    // The list form passes the payload as a single argument with no shell between, so spaces and
    // '|' in it need no quoting.
    relay.start(m_relayPath, {argument});
    // This is false for a relay that could not be started as well as for one that ran out of time.
    if (!relay.waitForFinished(15000)) {
        relay.kill();
        relay.waitForFinished(1000);
        *result = QStringLiteral("the relay did not finish");
        return false;
    }
    return true;
}

// Loads the library at the first message and keeps it for later ones. After a failed load the
// function pointer is still null, so the next message tries again and can pick up a library that
// has appeared since.
bool PowerPointStandin::sendOverSocket(int messageID, const QString &payload, QString *result)
{
    if (!m_sendMessageSocket) {
        QString path = m_options.sharedLibraryPath;
        if (path.isEmpty())
            path = OLConfiguration::string(QStringLiteral("osterlinTempFolder"), QStringLiteral("/tmp/Osterlin"))
                   + QStringLiteral("/~$OLSharedLib.2.0.0.dylib");
        m_sharedLibrary = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_sharedLibrary) {
            *result = QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(::dlerror()));
            return false;
        }
        // The cast must match the signature the library was built with, since dlsym() returns an
        // untyped address and nothing checks it.
        m_sendMessageSocket = reinterpret_cast<SendMessageSocketFunction>(::dlsym(m_sharedLibrary, "SendMessageSocket"));
        if (!m_sendMessageSocket) {
            *result = QStringLiteral("%1 has no SendMessageSocket").arg(path);
            ::dlclose(m_sharedLibrary);
            // Without this the destructor would close the library a second time.
            m_sharedLibrary = nullptr;
            return false;
        }
    }
    // The UTF-8 bytes are a temporary that lasts until the end of this statement, so the pointer
    // is good for the duration of the call.
    const int status = m_sendMessageSocket(messageID, m_socketPort, payload.toUtf8().constData());
    *result = QStringLiteral("SendMessageSocket answered %1").arg(status);
    // Zero counts as success. *result is filled in either way, so a "result" in the record does
    // not by itself mean a failure.
    return status == 0;
}

// "1a2b-3c" becomes "1A2B3C", and a GUID already in this form comes out unchanged, so converting
// twice does no harm. Braces are kept.
QString PowerPointStandin::wireGuid(const QString &guid)
{
    QString wire = guid;
    wire.remove(QLatin1Char('-'));
    return wire.toUpper();
}

// m_currentSlide counts from 1; a number outside the deck gives an empty object. The result is a
// copy, so changes to it do not reach the deck.
QJsonObject PowerPointStandin::currentSlide() const
{
    return m_currentSlide >= 1 && m_currentSlide <= m_slides.size() ? m_slides[m_currentSlide - 1] : QJsonObject();
}

// Sent even without a current slide, then with number 0, empty GUID and type, and results index 0.
void PowerPointStandin::sendSlideInfo(const QString &action)
{
    const QJsonObject slide = currentSlide();
    const QStringList fields{action, QString::number(slide.isEmpty() ? 0 : m_currentSlide),
                             slide.value(QStringLiteral("guid")).toString(), slide.value(QStringLiteral("type")).toString(),
                             QString::number(slide.value(QStringLiteral("resultsIndex")).toInt())};
    sendMessage(1, fields.join(kFieldSeparator));
}

void PowerPointStandin::sendSelectedSlides() { sendMessage(7, m_selection.join(kFieldSeparator)); }

void PowerPointStandin::sendPresentationInfo(const QString &action)
{
    const auto text = [&](const char *key) { return m_presentationInfo.value(QLatin1String(key)).toString(); };
    // The JSON is free text and is encoded so that it cannot contain the separator; the other
    // fields go out as they are.
    const QStringList fields{action,       encodeText(text("json")), text("bvVersion"), text("bvFullVersion"),
                             text("bvOS"), text("lastSaveProduct")};
    sendMessage(8, fields.join(kFieldSeparator));
}

void PowerPointStandin::sendThemeColors(const QString &action)
{
    QStringList fields{action};
    // The detour over qint64 prints whole digits. As a double, 12874308 would come out rounded as
    // "1.28743e+07".
    for (const QJsonValue &color : m_themeColors)
        fields << QString::number(qint64(color.toDouble()));
    // The label colour is the last field, after however many theme colours there are.
    fields << QString::number(m_labelColor);
    sendMessage(4, fields.join(kFieldSeparator));
}

// The 22 fields carry no names, so their position is what identifies them, and a new one must not
// shift the others. A missing value keeps its place as an empty text, 0 or False.
QString PowerPointStandin::slideDataPayload(const QJsonObject &s) const
{
    const auto text = [&](const char *key) { return s.value(QLatin1String(key)).toString(); };
    const auto number = [&](const char *key) { return QString::number(s.value(QLatin1String(key)).toInt()); };
    const auto flag = [&](const char *key) { return boolText(s.value(QLatin1String(key)).toBool()); };
    // The add-in writes line breaks inside texts as carriage returns.
    QString answers = text("answerText");
    // Must happen before encoding: afterwards a line break would be "&#10;" and this would no
    // longer find it. As it is, it goes out as "&#13;".
    answers.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList fields{text("type"),
                             text("guid"),
                             encodeText(text("questionText")),
                             encodeText(answers),
                             encodeText(text("questionXml")),
                             encodeText(text("optionsJson")),
                             number("chartType"),
                             number("numberFormat"),
                             number("labelFormat"),
                             flag("liveCharting"),
                             number("countdownTime"),
                             number("caiCount"),
                             flag("pictureSlide"),
                             flag("readOnly"),
                             flag("hasResponseCounter"),
                             flag("hasPrompt"),
                             flag("hasStats"),
                             flag("hasCountdownSound"),
                             text("chartColorType"),
                             text("rgbColors"),
                             text("horizontalChartData"),
                             text("answerShapePosition")};
    return fields.join(kFieldSeparator);
}

// Sends message 2 for each slide that has a GUID, in deck order, then message 3 to close the
// series. With no such slide, message 3 goes out alone.
void PowerPointStandin::sendRefresh(const QString &action)
{
    for (const QJsonObject &slide : std::as_const(m_slides))
        if (!slide.value(QStringLiteral("guid")).toString().isEmpty())
            sendMessage(2, slideDataPayload(slide));
    sendMessage(3, action);
}

// Works like sendRefresh() with a shorter set of fields: message 11 for each slide, then message
// 12 as the end mark, also when the list is empty.
void PowerPointStandin::sendBetaSlides()
{
    for (const QJsonValue &value : std::as_const(m_betaSlides)) {
        const QJsonObject s = value.toObject();
        const auto text = [&](const char *key) { return s.value(QLatin1String(key)).toString(); };
        QString answers = text("answerText");
        answers.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        // These slides are kept as they were loaded, without defaults. toString() gives an empty
        // text for a JSON number, so pollingType and chartType have to be strings in the input.
        const QStringList fields{text("guid"),
                                 encodeText(text("questionJson")),
                                 encodeText(text("optionsJson")),
                                 encodeText(text("questionText")),
                                 encodeText(answers),
                                 text("pollingType"),
                                 text("chartType")};
        sendMessage(11, fields.join(kFieldSeparator));
    }
    sendMessage(12, QString());
}

// Joins result slides and deck into one payload. Result slides A1 with chart 3 and B2 with chart
// 0, over a deck of A1 and B2, give "A1|*.*|3|*^*|B2|*.*|0|*#*|A1|B2".
void PowerPointStandin::sendResultSlides()
{
    QStringList entries;
    for (const QJsonValue &value : std::as_const(m_resultSlides)) {
        const QJsonObject s = value.toObject();
        entries << s.value(QStringLiteral("guid")).toString() + QStringLiteral("|*.*|")
                       + QString::number(s.value(QStringLiteral("chartType")).toInt());
    }
    // A slide without a GUID leaves an empty place in this list, so positions still match slide
    // numbers.
    QStringList guids;
    for (const QJsonObject &slide : std::as_const(m_slides))
        guids << slide.value(QStringLiteral("guid")).toString();
    sendMessage(14, entries.join(QStringLiteral("|*^*|")) + kFieldSeparator + guids.join(QLatin1Char('|')));
}

// The deck.

QJsonObject PowerPointStandin::normalizedSlide(const QJsonObject &slide)
{
    // Every field the slide data carries, with the add-in's defaults.
    QJsonObject s{{QStringLiteral("type"), QString()},
                  {QStringLiteral("guid"), QString()},
                  {QStringLiteral("title"), QString()},
                  {QStringLiteral("questionText"), QString()},
                  {QStringLiteral("answerText"), QString()},
                  {QStringLiteral("questionXml"), QString()},
                  {QStringLiteral("optionsJson"), QString()},
                  {QStringLiteral("chartType"), 0},
                  {QStringLiteral("numberFormat"), 3},
                  {QStringLiteral("labelFormat"), 1},
                  {QStringLiteral("liveCharting"), false},
                  {QStringLiteral("countdownTime"), 0},
                  {QStringLiteral("caiCount"), 0},
                  {QStringLiteral("pictureSlide"), false},
                  {QStringLiteral("readOnly"), false},
                  {QStringLiteral("hasResponseCounter"), false},
                  {QStringLiteral("hasPrompt"), false},
                  {QStringLiteral("hasStats"), false},
                  {QStringLiteral("hasCountdownSound"), false},
                  {QStringLiteral("chartColorType"), QStringLiteral("SCHEME")},
                  {QStringLiteral("rgbColors"), QString()},
                  {QStringLiteral("horizontalChartData"), QString()},
                  {QStringLiteral("answerShapePosition"), QString()},
                  {QStringLiteral("resultsIndex"), 0}};
    // Given values replace the defaults, and keys without a default, such as "picture", are kept
    // as well.
    for (auto it = slide.begin(); it != slide.end(); ++it)
        s.insert(it.key(), it.value());
    // Lookups compare GUIDs as plain text, so a slide has to be stored in this form to be found.
    s.insert(QStringLiteral("guid"), wireGuid(s.value(QStringLiteral("guid")).toString()));
    return s;
}

int PowerPointStandin::slideIndexForGuid(const QString &guid) const
{
    const QString wire = wireGuid(guid);
    // Slides without a GUID hold an empty string, and without the isEmpty() test an empty GUID
    // would match one of them. If two slides share a GUID, the first is returned.
    for (int i = 0; i < m_slides.size(); ++i)
        if (!wire.isEmpty() && m_slides[i].value(QStringLiteral("guid")).toString() == wire)
            return i;
    return -1;
}

// The pointer leads into m_slides, so writes change the deck itself. It must not be kept across an
// insertion or a loadDeck().
QJsonObject *PowerPointStandin::slideForGuid(const QString &guid)
{
    const int index = slideIndexForGuid(guid);
    return index < 0 ? nullptr : &m_slides[index];
}

// Changes just the parts whose key is present, which lets the smaller control routes call it with
// one or two keys. "slides" resets the current slide, and "currentSlide" is read after it, so a
// body with both ends up on the slide it names.
void PowerPointStandin::loadDeck(const QJsonObject &deck)
{
    if (deck.contains(QStringLiteral("slides"))) {
        m_slides.clear();
        for (const QJsonValue &slide : deck.value(QStringLiteral("slides")).toArray())
            m_slides.append(normalizedSlide(slide.toObject()));
        m_currentSlide = m_slides.isEmpty() ? 0 : 1;
    }
    if (deck.contains(QStringLiteral("resultSlides"))) {
        m_resultSlides = {};
        for (const QJsonValue &value : deck.value(QStringLiteral("resultSlides")).toArray()) {
            QJsonObject slide = value.toObject();
            slide.insert(QStringLiteral("guid"), wireGuid(slide.value(QStringLiteral("guid")).toString()));
            m_resultSlides.append(slide);
        }
    }
    if (deck.contains(QStringLiteral("betaSlides")))
        m_betaSlides = deck.value(QStringLiteral("betaSlides")).toArray();
    if (deck.contains(QStringLiteral("selection"))) {
        m_selection.clear();
        for (const QJsonValue &guid : deck.value(QStringLiteral("selection")).toArray())
            m_selection << wireGuid(guid.toString());
    }
    // The number is not checked against the deck; currentSlide() treats one outside it as no
    // slide.
    if (deck.contains(QStringLiteral("currentSlide")))
        m_currentSlide = deck.value(QStringLiteral("currentSlide")).toInt();
    if (deck.contains(QStringLiteral("themeColors")))
        m_themeColors = deck.value(QStringLiteral("themeColors")).toArray();
    if (deck.contains(QStringLiteral("labelColor")))
        m_labelColor = qint64(deck.value(QStringLiteral("labelColor")).toDouble());
    if (deck.contains(QStringLiteral("presentationInfo"))) {
        const QJsonObject info = deck.value(QStringLiteral("presentationInfo")).toObject();
        // Merged key by key, so fields the body leaves out keep their earlier values.
        for (auto it = info.begin(); it != info.end(); ++it)
            m_presentationInfo.insert(it.key(), it.value());
    }
    if (deck.contains(QStringLiteral("slideShowBounds"))) {
        const QJsonArray r = deck.value(QStringLiteral("slideShowBounds")).toArray();
        // Missing elements read as 0, and a rectangle without width or height is not valid, so an
        // empty array removes the override and slideShowBounds() goes back to the screen.
        m_slideShowBounds = QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
    }
    updateShowWindow();
}

QJsonObject PowerPointStandin::state() const
{
    QJsonArray slides;
    for (const QJsonObject &slide : m_slides)
        slides.append(slide);
    // The bounds in effect are reported, so without an override these are the screen's.
    const QRect bounds = slideShowBounds();
    // "slideShowRunning" and "showWindow" can differ: on the offscreen platform a show runs
    // without a window.
    return QJsonObject{
        {QStringLiteral("bundlePath"), m_options.bundlePath},
        {QStringLiteral("slides"), slides},
        {QStringLiteral("resultSlides"), m_resultSlides},
        {QStringLiteral("betaSlides"), m_betaSlides},
        {QStringLiteral("selection"), QJsonArray::fromStringList(m_selection)},
        {QStringLiteral("currentSlide"), m_currentSlide},
        {QStringLiteral("themeColors"), m_themeColors},
        {QStringLiteral("labelColor"), double(m_labelColor)},
        {QStringLiteral("presentationInfo"), m_presentationInfo},
        {QStringLiteral("eventsSupported"), m_eventsSupported},
        {QStringLiteral("channel"), QJsonObject{{QStringLiteral("set"), m_channelSet},
                                                {QStringLiteral("useSocket"), m_useSocket},
                                                {QStringLiteral("port"), m_socketPort}}},
        {QStringLiteral("relayPath"), m_relayPath},
        {QStringLiteral("hotSpotImagesPath"), m_hotSpotImagesPath},
        {QStringLiteral("shapeLabels"), QJsonArray::fromStringList(m_shapeLabels)},
        {QStringLiteral("productInfo"), m_productInfo},
        {QStringLiteral("addInPath"), m_addInPath},
        {QStringLiteral("registrationForm"), m_registrationForm},
        {QStringLiteral("countdownRemaining"), double(m_countdownRemaining)},
        {QStringLiteral("slideShowRunning"), m_slideShowRunning},
        {QStringLiteral("presenterView"), m_presenterView},
        {QStringLiteral("presentationHidden"), m_presentationHidden},
        {QStringLiteral("slideShowBounds"), QJsonArray{bounds.x(), bounds.y(), bounds.width(), bounds.height()}},
        {QStringLiteral("documentWindowBounds"), m_documentWindowBounds},
        {QStringLiteral("activations"), m_activations},
        {QStringLiteral("showWindow"), m_window && m_window->isVisible()},
    };
}

// Bounds set through loadDeck() win, then the primary screen, then a fixed size for when there is
// no screen.
QRect PowerPointStandin::slideShowBounds() const
{
    if (m_slideShowBounds.isValid())
        return m_slideShowBounds;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return QRect(0, 0, 1024, 768);
}

// On slide 3 of 3 a step forward gives 4: the show ends and slide 3 stays current. A step back
// from slide 1 gives 0 and changes nothing.
void PowerPointStandin::moveInShow(int delta)
{
    if (!m_slideShowRunning)
        return;
    const int next = m_currentSlide + delta;
    if (next < 1 || next > m_slides.size()) {
        if (next > m_slides.size()) {
            // Past the last slide the show ends, as PowerPoint's does.
            m_slideShowRunning = false;
            updateShowWindow();
            if (m_eventsSupported)
                sendMessage(5, QString());
        }
        return;
    }
    // Has to be set before the messages, because sendSlideInfo() reads the current slide and must
    // report the new one.
    m_currentSlide = next;
    updateShowWindow();
    if (m_eventsSupported) {
        sendMessage(19, QString());
        sendSlideInfo(QStringLiteral("PowerPointEvent"));
    }
}

// Brings the window in line with m_slideShowRunning and m_currentSlide, so callers change those
// first and then call this.
void PowerPointStandin::updateShowWindow()
{
    // Only with a display: the offscreen and minimal platforms have nobody to look.
    const QString platform = QGuiApplication::platformName();
    const bool display = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    if (!m_slideShowRunning || !display) {
        // Hidden and not deleted, so that the next show can use it again.
        if (m_window)
            m_window->hide();
        return;
    }
    if (!m_window)
        m_window = new SlideShowWindow;
    const QJsonObject slide = currentSlide();
    QString title = slide.value(QStringLiteral("title")).toString();
    if (title.isEmpty())
        title = slide.value(QStringLiteral("questionText")).toString();
    m_window->showSlide(m_currentSlide, title);
    // Full screen applies to the screen the window is on, so the geometry has to be set before it.
    m_window->setGeometry(slideShowBounds());
    m_window->showFullScreen();
}

// The control service.

QJsonObject PowerPointStandin::control(const QString &method, const QString &path, const QJsonObject &body, int *status)
{
    *status = 200;
    // The two read routes are answered first, so the chain below deals with POST alone and a GET
    // for one of its paths gets 404.
    const bool post = method == QLatin1String("POST");
    if (!post && path == QLatin1String("/state"))
        return state();
    if (!post && path == QLatin1String("/log"))
        return {{QStringLiteral("entries"), m_log}, {QStringLiteral("sent"), m_sent}};
    if (!post) {
        *status = 404;
        return {{QStringLiteral("error"), QStringLiteral("unknown route")}};
    }
    if (path == QLatin1String("/deck")) {
        loadDeck(body);
    } else if (path == QLatin1String("/selection")) {
        loadDeck({{QStringLiteral("selection"), body.value(QStringLiteral("guids"))}});
    } else if (path == QLatin1String("/theme")) {
        // A field missing from the body is Undefined and adds no key to the object, so loadDeck()
        // leaves that part alone: sending colours without a label keeps the old label colour.
        loadDeck({{QStringLiteral("themeColors"), body.value(QStringLiteral("colors"))},
                  {QStringLiteral("labelColor"), body.value(QStringLiteral("label"))}});
    } else if (path == QLatin1String("/presentation-info")) {
        loadDeck({{QStringLiteral("presentationInfo"), body}});
    } else if (path == QLatin1String("/events")) {
        // A body without "supported" turns the events off, since a missing value reads as false.
        m_eventsSupported = body.value(QStringLiteral("supported")).toBool();
        if (m_eventsSupported)
            sendMessage(15, QString());
    } else if (path == QLatin1String("/show/start")) {
        if (body.contains(QStringLiteral("slide")))
            m_currentSlide = body.value(QStringLiteral("slide")).toInt();
        if (m_currentSlide < 1 && !m_slides.isEmpty())
            m_currentSlide = 1;
        // The show starts even with an empty deck here, whereas the runSlideShow request is
        // refused in that case.
        m_slideShowRunning = true;
        updateShowWindow();
        if (m_eventsSupported)
            sendMessage(16, QString());
    } else if (path == QLatin1String("/show/next")) {
        moveInShow(1);
    } else if (path == QLatin1String("/show/previous")) {
        moveInShow(-1);
    } else if (path == QLatin1String("/show/end")) {
        m_slideShowRunning = false;
        updateShowWindow();
        sendMessage(5, QString());
    } else if (path == QLatin1String("/send")) {
        sendMessage(body.value(QStringLiteral("id")).toInt(), body.value(QStringLiteral("payload")).toString());
    } else if (path == QLatin1String("/result-slides/report")) {
        sendResultSlides();
    } else if (path == QLatin1String("/show/picture")) {
        // What the show window shows for the current slide, written where the test asks.
        const QJsonObject slide = currentSlide();
        // The title is chosen as in updateShowWindow(); keep the two alike, or the picture will
        // differ from the window. No window is needed, so this also works where none is shown.
        QString title = slide.value(QStringLiteral("title")).toString();
        if (title.isEmpty())
            title = slide.value(QStringLiteral("questionText")).toString();
        const QImage picture = SlideShowWindow::render(m_currentSlide, title, slideShowBounds().size());
        if (!picture.save(body.value(QStringLiteral("path")).toString(), "PNG")) {
            *status = 500;
            return {{QStringLiteral("error"), QStringLiteral("cannot write the picture")}};
        }
    } else if (path == QLatin1String("/activate")) {
        comeToFront();
    } else if (path == QLatin1String("/log/clear")) {
        // The reply below counts m_sent after this, so it reports 0.
        m_log = {};
        m_sent = {};
    } else if (path == QLatin1String("/quit")) {
        announceRunning(false);
        // Queued, so that this handler returns its answer first and the event loop ends on a later
        // turn.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    } else {
        *status = 404;
        return {{QStringLiteral("error"), QStringLiteral("unknown route")}};
    }
    // "sent" is the number of records since the last clear, failed messages included. Comparing it
    // before and after a request shows whether that request tried to send something.
    return {{QStringLiteral("ok"), true}, {QStringLiteral("sent"), int(m_sent.size())}};
}

// Port 0 lets the system choose a free port, and the chosen one is returned; a result of 0 means
// that listening failed.
quint16 PowerPointStandin::startControl()
{
    m_control = new QHttpServer(this);
    // A QUrl argument also matches paths with slashes in them, such as /show/next, so this one
    // route takes them and control() does the dispatch, its 404 included.
    m_control->route(QStringLiteral("/<arg>"), [this](const QUrl &, const QHttpServerRequest &request) {
        int status = 200;
        // An empty or malformed body gives an empty object, so such a POST is treated as one
        // without fields.
        const QJsonDocument body = QJsonDocument::fromJson(request.body());
        const QString method =
            request.method() == QHttpServerRequest::Method::Post ? QStringLiteral("POST") : QStringLiteral("GET");
        const QJsonObject reply = control(method, request.url().path(), body.object(), &status);
        return QHttpServerResponse(reply, QHttpServerResponder::StatusCode(status));
    });
    return m_control->listen(QHostAddress::LocalHost, 0);
}
