// The themed check box, pop-up button and colour well that the dialogs and the task pane
// are built from.

#include "UITestHelpers.h"

#include "BVUI/UI/Buttons/OLCheckBox.h"
#include "BVUI/UI/Buttons/OLColorWell.h"
#include "BVUI/UI/Buttons/OLPopUpButton.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

TEST(ThemedCheckBox, AMixedBoxStaysMixedWhenClickedAndOthersToggle)
{
    OLCheckBox box(QStringLiteral("Anonymous"));
    int clicks = 0;
    QObject::connect(&box, &QCheckBox::clicked, [&] { ++clicks; });
    // No value is shown as the mixed state.
    box.showValue(std::nullopt);
    box.click();
    // A tristate QCheckBox would step from mixed to checked here. This one stays mixed, so callers
    // must read isOn to learn what the click meant.
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(box.isOn()); // a click on a mixed box means on
    EXPECT_EQ(clicks, 1);
    box.showValue(false);
    box.click();
    EXPECT_EQ(box.checkState(), Qt::Checked);
    box.click();
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
    EXPECT_FALSE(box.isOn());
    // One click on the mixed box and two on the plain one; showValue adds none.
    EXPECT_EQ(clicks, 3);
}

TEST(ThemedPopUpButton, ItemsAreSelectedAndReadByTag)
{
    OLPopUpButton popUp;
    popUp.addItem(QStringLiteral("Vertical bars"), 0);
    // The tag differs from the position: this item is at index 1 but is selected and read as 4.
    popUp.addItem(QStringLiteral("Horizontal bars"), 4);
    int changes = 0;
    // Connected after the items are added, because a QComboBox makes its first item current on
    // insertion.
    QObject::connect(&popUp, &QComboBox::currentIndexChanged, [&] { ++changes; });
    popUp.selectItem(4);
    EXPECT_EQ(popUp.selectedTag(), std::optional(4));
    popUp.selectItem(std::nullopt);
    EXPECT_EQ(popUp.selectedTag(), std::nullopt);
    popUp.selectItem(7); // no such item: nothing selected
    EXPECT_EQ(popUp.selectedTag(), std::nullopt);
    EXPECT_EQ(changes, 0) << "selecting from code reports nothing";
}

TEST(ThemedColorWell, APickedColourIsReportedAndOneSetFromCodeIsNot)
{
    OLColorWell well;
    well.resize(well.sizeHint());
    QList<QColor> picked;
    QObject::connect(&well, &OLColorWell::colorChanged, [&](const QColor &c) { picked.append(c); });
    well.setColor(QColor(200, 30, 30));
    EXPECT_EQ(picked.size(), 0);
    const QPoint middle(well.width() / 2, well.height() / 2);
    EXPECT_TRUE(sameColor(pixel(renderWidget(well), middle.x(), middle.y()), QColor(200, 30, 30)));

    // The presenter opens the panel and chooses blue; a cancelled panel changes nothing.
    QTimer::singleShot(0, [] {
        // click() below blocks while the panel is open, so this callback is queued first and runs
        // inside the panel's own event loop.
        ASSERT_TRUE(waitFor([] { return qobject_cast<QColorDialog *>(QApplication::activeModalWidget()) != nullptr; }));
        auto *panel = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        EXPECT_EQ(panel->currentColor(), QColor(200, 30, 30));
        panel->setCurrentColor(Qt::blue);
        panel->accept();
    });
    well.click();
    // Accepting reports once, although the panel's current colour was changed before it was
    // accepted.
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first(), QColor(Qt::blue));
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        qobject_cast<QColorDialog *>(QApplication::activeModalWidget())->reject();
    });
    well.click();
    EXPECT_EQ(picked.size(), 1);
    EXPECT_EQ(well.color(), QColor(Qt::blue));

    // Disabled, the swatch is faded towards the background.
    well.setEnabled(false);
    const QColor faded = pixel(renderWidget(well), middle.x(), middle.y());
    // Pure blue has no red. Mixed half and half with white it would be about (127, 127, 255), so
    // blue stays high while red rises past 100.
    EXPECT_GT(faded.blue(), 200);
    EXPECT_GT(faded.red(), 100);
}
