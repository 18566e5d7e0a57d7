/*
 * Tests the check that an image passes before use: its bytes are decoded, scaled down to fit 1280
 * by 720, encoded as JPEG and refused if the result is longer than 1 MiB. The three entry points
 * differ in what goes in and out: bytes to bytes, file to bytes, or file to a new file. Each
 * returns a status, with a path or bytes set only on success, so the failure tests look for the
 * absence of both. Files lie under the test root or in a file system kept in memory. The last
 * tests cover the hot spot image, which hands out data only after this check.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QUuid>

#include <sys/stat.h>

namespace {

// The buffer writes straight into the array, which is therefore complete when save() returns. A
// failed save is not reported here and would show up as missing bytes in the calling test.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Paints the whole area, because a new QImage holds uninitialised memory and the encoded bytes
// would otherwise differ from run to run.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, width, height);
    fill.setColorAt(0, Qt::red);
    fill.setColorAt(1, Qt::blue);
    painter.fillRect(image.rect(), fill);
    return image;
}

// setData() has to come before open(), as QBuffer ignores it while open. The format is taken from
// the content, so a PNG handed out in place of a JPEG fails here even if its size is right.
QSize jpegSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    return reader.size();
}

TEST(ImageValidator, ScalesToFitAndAlwaysConvertsToJpeg)
{
    struct Case {
        int width, height;
        int expectedWidth, expectedHeight;
    };
    // The scale is the smaller of 1280 / width and 720 / height, and images that fit are not
    // enlarged. For 3000 by 500 the width decides: 1280 / 3000 = 0.4267, and 500 * 0.4267 =
    // 213.33. For 500 by 2000 the height decides: 720 / 2000 = 0.36, and 500 * 0.36 = 180.
    const Case cases[] = {
        {1280, 720, 1280, 720}, // exactly the limit: not scaled
        {100, 50, 100, 50},     {2560, 1440, 1280, 720}, {1000, 1000, 720, 720}, {3000, 500, 1280, 213}, // 213.33 truncated
        {1281, 10, 1280, 9}, // 9.99 truncated
        {500, 2000, 180, 720},
    };
    OLImageValidator validator;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        for (const char *format : {"PNG", "BMP", "JPEG"}) {
            SCOPED_TRACE(format);
            const OLImageValidationData result = validator.validateImageData(encoded(gradient(c.width, c.height), format));
            // The status is converted for every size and format in the table, also for a JPEG that
            // already fits.
            ASSERT_EQ(result.status, OLImageValidationStatus::converted);
            ASSERT_TRUE(result.updatedImageData);
            EXPECT_FALSE(result.updatedImagePath);
            EXPECT_EQ(jpegSize(*result.updatedImageData), QSize(c.expectedWidth, c.expectedHeight));
        }
    }
}

// Truncation alone would take the short side to 0: 100000 by 1 has the scale 0.0128, and 1 *
// 0.0128 is cut to 0, so it is raised to 1. Only sizes are passed in, so no image of these
// dimensions is allocated.
TEST(ImageValidator, ScaledSizeKeepsAtLeastOnePixel)
{
    EXPECT_EQ(OLImageValidator::scaledSize(QSize(100000, 1)), QSize(1280, 1));
    EXPECT_EQ(OLImageValidator::scaledSize(QSize(1, 100000)), QSize(1, 720));
    EXPECT_EQ(OLImageValidator::scaledSize(QSize(65535, 65535)), QSize(720, 720));
}

// Two kinds of refusal are kept apart: error for bytes that yield no bitmap, tooLarge for an image
// with too many pixels. Neither hands out data.
TEST(ImageValidator, RefusesWhatIsNoBitmapOrTooBig)
{
    OLImageValidator validator;
    struct Case {
        const char *name;
        QByteArray bytes;
        OLImageValidationStatus status;
    };
    // Half of this file still begins with the PNG signature, so the truncated row shows that
    // recognising the format is not enough; the image must also decode.
    const QByteArray png = encoded(gradient(64, 64), "PNG");
    const Case cases[] = {
        {"empty", QByteArray(), OLImageValidationStatus::error},
        {"text", QByteArray("not an image at all"), OLImageValidationStatus::error},
        {"truncated png", png.left(png.size() / 2), OLImageValidationStatus::error},
        {"svg is no bitmap",
         QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)"),
         OLImageValidationStatus::error},
        {"header claims 100 megapixels", pngClaiming(10000, 10000), OLImageValidationStatus::tooLarge},
        {"header claims 4 gigapixels", pngClaiming(65535, 65535), OLImageValidationStatus::tooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OLImageValidationData result = validator.validateImageData(c.bytes);
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result.updatedImageData);
        EXPECT_FALSE(result.updatedImagePath);
    }
}

// An encoder that gives JPEG bytes of a chosen length: Qt's encoder stays far below 1 MiB
// at 1280 by 720, so the limit itself is proved with it.
class SizedJpegValidator : public OLImageValidator {
public:
    // Set by the test before validating. nullopt stands for an encoder that failed and an empty
    // array for one that produced nothing; both must end in error.
    std::optional<QByteArray> next;

protected:
    // Replaces only the encoding step and ignores the image, so the source still has to decode but
    // has no influence on the length of the result.
    std::optional<QByteArray> jpegData(const QImage &) const override { return next; }
};

TEST(ImageValidator, RefusesJpegsAboveOneMebibyte)
{
    struct Case {
        std::optional<QByteArray> jpeg;
        OLImageValidationStatus status;
    };
    // 1048576 is 1024 * 1024, and a result of exactly that length is accepted, one byte more is
    // not. The filler is no real JPEG: the validator measures what its encoder returns and does
    // not decode it again.
    const Case cases[] = {
        {QByteArray(1048576, 'j'), OLImageValidationStatus::converted},
        {QByteArray(1048577, 'j'), OLImageValidationStatus::tooLarge},
        {QByteArray(), OLImageValidationStatus::error},
        {std::nullopt, OLImageValidationStatus::error},
    };
    const QByteArray png = encoded(gradient(8, 8), "PNG");
    for (const auto &c : cases) {
        SizedJpegValidator validator;
        validator.next = c.jpeg;
        const OLImageValidationData result = validator.validateImageData(png);
        EXPECT_EQ(result.status, c.status) << (c.jpeg ? c.jpeg->size() : -1);
        EXPECT_EQ(result.updatedImageData.has_value(), c.status == OLImageValidationStatus::converted);
        if (result.updatedImageData) {
            EXPECT_EQ(*result.updatedImageData, *c.jpeg);
        }
    }
}

class ImageValidatorFiles : public testing::Test {
protected:
    // Replaces a file of the same name and returns its path. The QFile closes when it goes out of
    // scope, so the content is on disk before the caller uses the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QString path = QDir(testRoot()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(ImageValidatorFiles, WritesConvertedFilesUnderTheBasePath)
{
    const QString source = writeFile(QStringLiteral("picked.png"), encoded(gradient(2000, 1000), "PNG"));
    OLImageValidator validator;
    const QString base = QDir(testRoot()).filePath(QStringLiteral("imports"));
    validator.setBasePath(base);

    // The same source is converted twice, and each call must produce a file of its own, or a later
    // import would overwrite an earlier one.
    const OLImageValidationData first = validator.validateImage(source);
    const OLImageValidationData second = validator.validateImage(source);
    ASSERT_EQ(first.status, OLImageValidationStatus::converted);
    ASSERT_EQ(second.status, OLImageValidationStatus::converted);
    EXPECT_FALSE(first.updatedImageData);
    ASSERT_TRUE(first.updatedImagePath && second.updatedImagePath);
    EXPECT_NE(*first.updatedImagePath, *second.updatedImagePath);

    const QFileInfo info(*first.updatedImagePath);
    EXPECT_EQ(info.absolutePath(), QDir(base).filePath(QStringLiteral("OLUpdatedImageTemp")));
    EXPECT_EQ(info.suffix(), QStringLiteral("jpg"));
    // The name is a UUID without braces: 32 hexadecimal digits and 4 hyphens make 36 characters.
    EXPECT_EQ(info.completeBaseName().size(), 36);
    EXPECT_EQ(info.completeBaseName(), info.completeBaseName().toLower());
    EXPECT_FALSE(QUuid::fromString(info.completeBaseName()).isNull());

    QFile file(*first.updatedImagePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // For 2000 by 1000 the width decides, 1280 / 2000 = 0.64 against 720 / 1000 = 0.72, so the
    // height becomes 640.
    EXPECT_EQ(jpegSize(file.readAll()), QSize(1280, 640));
}

TEST_F(ImageValidatorFiles, DefaultFolderIsPrivateAndNotTheSharedTemporaryFolder)
{
    const QString source = writeFile(QStringLiteral("shot.png"), encoded(gradient(300, 200), "PNG"));
    OLImageValidator validator;
    const OLImageValidationData result = validator.validateImage(source);
    ASSERT_EQ(result.status, OLImageValidationStatus::converted);
    ASSERT_TRUE(result.updatedImagePath);

    const QString folder = QFileInfo(*result.updatedImagePath).absolutePath();
    // With no base path set, the converted file goes to the cache location of the user.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    EXPECT_EQ(folder, QDir(cache).filePath(QStringLiteral("OLUpdatedImageTemp")));
    EXPECT_FALSE(folder.startsWith(QDir::tempPath()));
    for (const QString &path : {cache, folder}) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask leaves the nine permission bits, as st_mode also holds the file type. 0700
        // admits the owner alone, and it is required of the cache folder as well as of the folder
        // inside it.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << path.toStdString();
    }
}

TEST_F(ImageValidatorFiles, FailuresCarryNoPathAndNoBytes)
{
    OLImageValidator validator;
    validator.setBasePath(testRoot());
    // Opening a pipe for reading normally blocks until a writer appears, so a validator that
    // opened it would hang this test instead of failing it. The file type has to be checked first.
    const QString fifo = QDir(testRoot()).filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString blocked = writeFile(QStringLiteral("blocked"), QByteArray("x"));

    struct Case {
        const char *name;
        QString path;
        OLImageValidationStatus status;
    };
    const Case cases[] = {
        {"missing", QDir(testRoot()).filePath(QStringLiteral("missing.png")), OLImageValidationStatus::error},
        {"empty path", QString(), OLImageValidationStatus::error},
        {"folder", testRoot(), OLImageValidationStatus::error},
        {"pipe is never opened", fifo, OLImageValidationStatus::error},
        {"device", QStringLiteral("/dev/zero"), OLImageValidationStatus::error},
        {"no image", writeFile(QStringLiteral("notes.png"), QByteArray("hello")), OLImageValidationStatus::error},
        {"too many pixels", writeFile(QStringLiteral("huge.png"), pngClaiming(8000, 7000)), OLImageValidationStatus::tooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both entry points for files must refuse each path in the same way, whether or not they
        // would write a result.
        for (bool toFile : {true, false}) {
            const OLImageValidationData result =
                toFile ? validator.validateImage(c.path) : validator.validateImageFileData(c.path);
            EXPECT_EQ(result.status, c.status);
            EXPECT_FALSE(result.updatedImagePath);
            EXPECT_FALSE(result.updatedImageData);
        }
    }

    // A base path under which the folder cannot be made.
    validator.setBasePath(blocked);
    // This source is valid, so the error comes from the output side: blocked is an ordinary file,
    // and no folder can be made inside it.
    const QString good = writeFile(QStringLiteral("good.png"), encoded(gradient(10, 10), "PNG"));
    const OLImageValidationData result = validator.validateImage(good);
    EXPECT_EQ(result.status, OLImageValidationStatus::error);
    EXPECT_FALSE(result.updatedImagePath);
}

// A file system that serves one file from memory and can refuse to write.
class MemoryFileSystem : public OLFileSystem {
public:
    // Content by path. Saved files land in the same map as the sources, so a test can look up a
    // result under the path it was given.
    QHash<QString, QByteArray> files;
    // When false, both the folder check and saving fail, while loading goes on working.
    bool writable = true;

    std::optional<QByteArray> loadData(const QString &path) override
    {
        // nullopt means that there is no such file, which keeps it apart from a file that exists
        // but is empty.
        if (!files.contains(path))
            return std::nullopt;
        return files.value(path);
    }
    bool checkDirectory(const QString &, bool) override { return writable; }
    bool saveData(const QByteArray &data, const QString &path) override
    {
        if (!writable)
            return false;
        files.insert(path, data);
        return true;
    }
};

TEST_F(ImageValidatorFiles, GoesThroughItsFileSystem)
{
    // These paths are not created on disk, so a successful conversion shows that both reading and
    // writing go through the file system handed over.
    auto fileSystem = std::make_shared<MemoryFileSystem>();
    fileSystem->files.insert(QStringLiteral("/virtual/a.png"), encoded(gradient(20, 10), "PNG"));
    OLImageValidator validator;
    validator.setFileSystem(fileSystem);
    validator.setBasePath(QStringLiteral("/virtual/out"));

    const OLImageValidationData written = validator.validateImage(QStringLiteral("/virtual/a.png"));
    ASSERT_EQ(written.status, OLImageValidationStatus::converted);
    ASSERT_TRUE(written.updatedImagePath);
    EXPECT_TRUE(written.updatedImagePath->startsWith(QStringLiteral("/virtual/out/OLUpdatedImageTemp/")));
    EXPECT_EQ(jpegSize(fileSystem->files.value(*written.updatedImagePath)), QSize(20, 10));

    // The test and the validator share this object, so the change takes effect at the next call.
    fileSystem->writable = false;
    EXPECT_EQ(validator.validateImage(QStringLiteral("/virtual/a.png")).status, OLImageValidationStatus::error);
    // Checking bytes of a file writes nothing and needs no folder.
    const OLImageValidationData bytes = validator.validateImageFileData(QStringLiteral("/virtual/a.png"));
    EXPECT_EQ(bytes.status, OLImageValidationStatus::converted);
    EXPECT_TRUE(bytes.updatedImageData);
}

TEST_F(ImageValidatorFiles, HotSpotImageHandsOutOnlyValidatedBytes)
{
    OLHotSpotImage image;
    EXPECT_FALSE(image.validatedImageData());
    image.setPath(writeFile(QStringLiteral("slide.png"), encoded(gradient(1600, 900), "PNG")));
    // What comes out is the converted image and not the file: 1280 / 1600 = 0.8, and 900 * 0.8 =
    // 720.
    const auto bytes = image.validatedImageData();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(jpegSize(*bytes), QSize(1280, 720));

    // The same object gets a new path, so the bytes accepted a moment ago must not be handed out
    // for a file that is no image.
    image.setPath(writeFile(QStringLiteral("secret.txt"), QByteArray("password=hunter2")));
    EXPECT_FALSE(image.validatedImageData());
    image.setPath(QStringLiteral("/dev/zero"));
    EXPECT_FALSE(image.validatedImageData());
}

// Here the validator only decides between yes and no. On yes the caller gets the bytes of the
// source file, so the image may be larger than 1280 by 720 and need not be a JPEG.
TEST_F(ImageValidatorFiles, HotSpotImageHandsOutTheFileItselfOnlyWhenTheValidatorAcceptsIt)
{
    OLHotSpotImage image;
    EXPECT_FALSE(image.validatedFileData());
    const QByteArray png = encoded(gradient(1600, 900), "PNG");
    image.setPath(writeFile(QStringLiteral("large.png"), png));
    EXPECT_EQ(image.validatedFileData(), std::optional<QByteArray>(png)); // unchanged, not re-encoded

    // The second file has the suffix and the signature of a PNG but no valid content behind them,
    // so neither of the two is enough for acceptance.
    for (const auto &[name, bytes] : {std::pair{QStringLiteral("secret.txt"), QByteArray("password=hunter2")},
                                      std::pair{QStringLiteral("fake.png"), QByteArray("\x89PNG\r\n\x1a\n broken")}}) {
        image.setPath(writeFile(name, bytes));
        EXPECT_FALSE(image.validatedFileData()) << name.toStdString();
    }
    image.setPath(QStringLiteral("/dev/zero"));
    EXPECT_FALSE(image.validatedFileData());
}

} // namespace
