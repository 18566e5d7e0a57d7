// The custom group box and the header cell, checked by their geometry and by pixels.
#include "WindowRender.h"

#include "UI/OLCustomBox.h"
#include "UI/OLHeaderTextFieldCell.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>

namespace {

// Paints the box straight into an image without showing a widget. The white ground matters to the
// checks: a grey level of 255 means that the box has drawn nothing visible there.
QImage drawBox(const QString &title, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    OLCustomBox box(title);
    box.resize(size);
    QPainter painter(&image);
    box.draw(painter, QRectF(QPointF(), QSizeF(size)));
    return image;
}

int darkest(const QImage &image, const QRect &area)
{
    // Starts at white and can only go down, so a result of 255 means that the whole area is
    // untouched. QRect's right() and bottom() are the last pixels inside, hence the <= in the
    // loops: QRect(60, 1, 80, 10) covers x 60 to 139 and y 1 to 10.
    int level = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            level = std::min(level, qGray(image.pixel(x, y)));
    return level;
}

} // namespace

TEST(CustomBox, GeometryOfCaptionSeparatorAndDottedEdge)
{
    const QRectF bounds(0, 0, 200, 100);
    // For a width of 200 the caption runs from 8 to 198, 2 short of the right side. The separator
    // lies directly below the 12-point band and reaches past the box, from -12 to 218. The edge
    // line sits at 199.5, the centre of the last pixel column, and stays 5 away from top and
    // bottom.
    EXPECT_EQ(OLCustomBox::captionRect(bounds), QRectF(8, 0, 190, 12));
    EXPECT_EQ(OLCustomBox::separatorRect(bounds), QRectF(-12, 12, 230, 1));
    EXPECT_EQ(OLCustomBox::edgeLine(bounds), QLineF(199.5, 5, 199.5, 95));
}

TEST(CustomBox, DrawsSeparatorShadowEdgeAndCaptionEvenWithoutATitle)
{
    for (const QString &title : {QString(), QStringLiteral("Polling")}) {
        SCOPED_TRACE(title.toStdString());
        const QImage image = drawBox(title, QSize(200, 100));
        // The separator: grey in the middle, fading towards the ends.
        const int middle = qGray(image.pixel(100, 12));
        EXPECT_LT(middle, 200);
        // The fade is measured against the middle, not as a fixed grey: with a middle of 150, the
        // pixel near the left end must be lighter than 170.
        EXPECT_GT(qGray(image.pixel(2, 12)), middle + 20);
        // The faint shadow over the band, darkest at the middle of its lower edge.
        EXPECT_LT(qGray(image.pixel(108, 11)), 255);
        EXPECT_EQ(qGray(image.pixel(108, 30)), 255);
        // Alternating dark and light dots down the right edge, none in the last 5 points.
        int darkDots = 0;
        // Counts the dark pixels among the 90 rows from 5 to 94. The accepted 25 to 35 is about a
        // third of them and leaves room for antialiasing.
        for (int y = 5; y < 95; ++y)
            darkDots += qGray(image.pixel(199, y)) < 200;
        EXPECT_GE(darkDots, 25);
        EXPECT_LE(darkDots, 35);
        EXPECT_EQ(qGray(image.pixel(199, 97)), 255);
        EXPECT_GT(qGray(image.pixel(199, 2)), 240);
        // The caption's text, inside its band and only there.
        const int caption = darkest(image, QRect(60, 1, 80, 10));
        // The shadow also tints this band, so an untitled box is held to lighter than 230 instead
        // of to pure white, while the strokes of a title must reach below 160.
        if (title.isEmpty())
            EXPECT_GT(caption, 230);
        else
            EXPECT_LT(caption, 160);
        // The body is sampled clear of the band above and of the dotted column at the right, and
        // must stay pure white with or without a title.
        EXPECT_EQ(darkest(image, QRect(20, 40, 150, 50)), 255);
    }
}

TEST(HeaderCell, FillsTheOrangeBarAndCentresItsText)
{
    const QColor orange = OLColor::customOrange();
    QImage image(200, 30, QImage::Format_ARGB32);
    // Starts from black each time, so orange pixels can only come from the cell, and nothing is
    // left over from the previous drawing.
    const auto draw = [&](OLHeaderTextFieldCell &cell) {
        image.fill(Qt::black);
        QPainter painter(&image);
        cell.draw(painter, QRectF(0, 0, 200, 30));
    };

    OLHeaderTextFieldCell empty;
    draw(empty);
    for (const QPoint p : {QPoint(0, 0), QPoint(100, 15), QPoint(199, 29)})
        EXPECT_EQ(image.pixelColor(p), orange);

    OLHeaderTextFieldCell cell(QStringLiteral("Results"));
    const QPointF origin = cell.textOrigin(QSizeF(200, 30));
    const QSizeF text = QFontMetricsF(cell.font()).boundingRect(QRectF(0, 0, 200, 30), Qt::TextWordWrap, "Results").size();
    // The text block is centred on both axes: a text 60 wide in the 200-wide cell would start at
    // (200 - 60) / 2 = 70. The size is measured with the cell's own font, so the check holds on
    // machines with other fonts.
    EXPECT_DOUBLE_EQ(origin.x(), (200 - text.width()) / 2);
    EXPECT_DOUBLE_EQ(origin.y(), (30 - text.height()) / 2);
    draw(cell);
    // White text in the middle; the bar's ends stay orange.
    int light = 0;
    // Looks at the middle 80 by 20 pixels and asks for just more than 10 light ones, as the exact
    // count varies with the font.
    for (int x = 60; x < 140; ++x)
        for (int y = 5; y < 25; ++y)
            light += qGray(image.pixel(x, y)) > 200;
    EXPECT_GT(light, 10);
    EXPECT_EQ(image.pixelColor(5, 15), orange);
    EXPECT_EQ(image.pixelColor(195, 15), orange);

    // Text larger than the cell starts before its origin.
    OLHeaderTextFieldCell wide(QStringLiteral("A header far wider than its little cell"));
    // The same centring goes negative here: a text 60 wide in a cell of 40 would start at (40 -
    // 60) / 2 = -10, spilling over evenly on both sides.
    EXPECT_LT(wide.textOrigin(QSizeF(40, 30)).x(), 0);
}

TEST(CustomControls, Render)
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, OLColor::customViewBackground());
    window.setPalette(colours);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *box = new OLCustomBox(QStringLiteral("Polling"), &window);
    box->setMinimumSize(260, 90);
    layout->addWidget(box);
    // The box's minimum size plus the 16-point margins on both sides: 260 + 32 = 292 and 90 + 32 =
    // 122.
    window.resize(292, 122);
    window.show();
    renderWindow(&window, QStringLiteral("OLCustomBox"));

    QImage header(260, 28, QImage::Format_ARGB32);
    header.fill(Qt::white);
    OLHeaderTextFieldCell cell(QStringLiteral("Responses"));
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&header);
        cell.draw(painter, QRectF(0, 0, 260, 28));
    }
    EXPECT_TRUE(header.save(QStringLiteral(BV_TEST_OUTPUT_DIR "/windows/OLHeaderTextFieldCell.png")));
}
