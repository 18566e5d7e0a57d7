/*
 * Uploads bytes through the content server client and checks both the callback's arguments and the
 * server's own record. An upload has two steps: an announcement to the api host, whose reply
 * carries the file id and the URLs, and then a PUT of the bytes to the storage host. The fixture
 * resets the state, sets the region and stores a sign-in cookie before a test uploads. Faults stay
 * on the server until used or deleted, so the failure test clears them between cases.
 */
#include "WebServiceTestSupport.h"

#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace {
// Bundles the three callback arguments so that one Outcome can carry them. An error may arrive
// together with ids, so neither can be inferred from the other.
struct Uploaded {
    QString fileId;
    QString downloadUrl;
    std::optional<OLError> error;
};

class ContentServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standin.isRunning()) << m_standin.output().toStdString();
        // The reset comes before the region and the cookie are set, so it cannot wipe them.
        resetWebServiceState();
        OLServerURLs::setCurrentRegion(m_standin.region());
        storeSignInCookie(m_standin.signIn());
    }
    void TearDown() override { resetWebServiceState(); }

    static Uploaded upload(const QByteArray &bytes, const QString &contentType = QStringLiteral("image/png"))
    {
        Outcome<Uploaded> outcome;
        OLContentServerWebService::sharedInstance()->uploadFile(
            OLFileUploadType::image, contentType, QStringLiteral("hotspot.png"), bytes,
            [outcome](const QString &id, const QString &url, const std::optional<OLError> &error) {
                outcome.set({id, url, error});
            });
        EXPECT_TRUE(outcome.wait());
        // Keeps the event loop running a little longer after the first callback, so that a second
        // one would be counted below.
        spinFor(20);
        EXPECT_EQ(outcome.calls.load(), 1);
        return outcome.get();
    }
    OLJsonObject lastUpload()
    {
        const auto state = m_standin.control("GET", QStringLiteral("uploads"));
        // This points into state, so the record is returned as a copy. With no reply or no uploads
        // the result is an empty object, in which text() finds empty strings.
        const OLJsonArray *uploads = state ? state->objectValue()->value(QStringLiteral("uploads"))->arrayValue() : nullptr;
        return uploads && !uploads->isEmpty() ? *uploads->last().objectValue() : OLJsonObject();
    }
    static QString text(const OLJsonObject &object, const char *key)
    {
        const OLJsonValue *value = object.value(QString::fromLatin1(key));
        return value ? value->stringValue().value_or(QString()) : QString();
    }

    HostedStandin m_standin;
};
} // namespace

TEST_F(ContentServer, AnnouncesTheHashAndPutsTheBytes)
{
    // The first array starts with a byte that is not valid UTF-8, so a detour through text would
    // change its hash. The empty array shows that a file of length zero is announced and put as
    // well.
    for (const QByteArray &bytes : {QByteArray("\x89PNG\r\n\x1a\n-image-bytes", 20), QByteArray()}) {
        SCOPED_TRACE(bytes.size());
        const Uploaded result = upload(bytes);
        EXPECT_FALSE(result.error);
        EXPECT_FALSE(result.fileId.isEmpty());
        EXPECT_TRUE(result.downloadUrl.endsWith(QStringLiteral("/files/") + result.fileId));
        const OLJsonObject record = lastUpload();
        EXPECT_EQ(text(record, "hash"), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        EXPECT_EQ(text(record, "type"), QStringLiteral("IMAGE"));
        EXPECT_EQ(record.value(QStringLiteral("contentLength"))->int64Value(), bytes.size());
        EXPECT_EQ(record.value(QStringLiteral("uploaded"))->boolValue(), true); // the stand-in checked hash, length and type
        EXPECT_EQ(QByteArray::fromBase64(text(record, "dataBase64").toLatin1()), bytes);
    }
    // "IMAGE" whatever the content type.
    upload("jpeg", QStringLiteral("image/jpeg"));
    EXPECT_EQ(text(lastUpload(), "type"), QStringLiteral("IMAGE"));

    // A client whose transport was taken away sends its PUT through a plain one, as
    // the frame does for the announcement.
    auto client = std::make_shared<OLContentServerWebService>(OLServerURLs::apiServerURL());
    // upload() goes through the shared instance, so this client is called directly and the shared
    // one keeps its transport.
    client->setWebService(nullptr);
    Outcome<Uploaded> outcome;
    client->uploadFile(OLFileUploadType::image, QStringLiteral("image/png"), QStringLiteral("plain.png"), "plain",
                       [outcome](const QString &id, const QString &url, const std::optional<OLError> &error) {
                           outcome.set({id, url, error});
                       });
    ASSERT_TRUE(outcome.wait());
    EXPECT_FALSE(outcome.get().error);
    EXPECT_EQ(lastUpload().value(QStringLiteral("uploaded"))->boolValue(), true);
}

TEST_F(ContentServer, ReportsTheOneUploadErrorForEveryFailure)
{
    const struct {
        const char *what;
        QByteArray fault;
        // Whether the id and download URL reach the caller depends on how far the upload got. A
        // rejected announcement gives neither, while a failed PUT reports the error and still
        // passes on both. A reply with a null uploadUrl counts as success without a PUT.
        bool keepsIds;
        bool fails;
    } cases[] = {
        {"announcement refused", R"({"service":"api","path":"content/files/upload","kind":"status","status":500})", false, true},
        {"announcement 201",
         R"({"service":"api","path":"content/files/upload","kind":"status","status":201,"body":"{\"fileId\":\"f\",\"downloadUrl\":\"d\"}"})",
         false, true},
        {"reply without fileId",
         R"({"service":"api","path":"content/files/upload","kind":"status","status":200,"body":"{\"downloadUrl\":\"d\"}"})",
         false, true},
        {"reply not JSON", R"({"service":"api","path":"content/files/upload","kind":"nonJson"})", false, true},
        {"no upload URL",
         R"({"service":"api","path":"content/files/upload","kind":"status","status":200,"body":"{\"fileId\":\"f\",\"uploadUrl\":null,\"downloadUrl\":\"d\"}"})",
         true, false},
        {"PUT answered 201", R"({"service":"storage","path":"upload/*","kind":"status","status":201})", true, true},
        // A reset persistent connection is tried once more by the network layer, so every attempt is reset.
        {"PUT reset", R"({"service":"storage","path":"upload/*","kind":"reset","count":-1})", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The last fault has a count of -1 and does not run out by itself, and a leftover from one
        // case would distort the next.
        m_standin.control("DELETE", QStringLiteral("faults"));
        m_standin.addFault(c.fault);
        const Uploaded result = upload("bytes");
        EXPECT_EQ(result.error.has_value(), c.fails);
        if (result.error) {
            EXPECT_EQ(result.error->domain, kContentServerUploadErrorDomain);
            EXPECT_EQ(result.error->code, 0);
            EXPECT_TRUE(result.error->userInfo.isEmpty());
        }
        EXPECT_EQ(!result.fileId.isEmpty(), c.keepsIds);
        EXPECT_EQ(!result.downloadUrl.isEmpty(), c.keepsIds);
    }
    // With no upload URL nothing was sent to the storage host.
    m_standin.control("DELETE", QStringLiteral("faults"));
    // The log still holds the PUTs of the cases above, so it must be emptied before the storage
    // host can be shown to have received nothing.
    m_standin.control("DELETE", QStringLiteral("requests"));
    m_standin.control("POST", QStringLiteral("config"), R"({"omitUploadUrl":true})");
    EXPECT_FALSE(upload("bytes").error);
    EXPECT_TRUE(m_standin.requests(QStringLiteral("storage")).isEmpty());
}
