#include "BVUI/UI/Windows/OLFontPreload.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QLabel>
#include <QStringList>

#include <atomic>
#include <memory>

// The main thread measures text while the worker reads the database (the dashboard's
// first labels at start-up): neither waits on the other for good, and what the main
// thread measured meanwhile is what it measures once the database is read.
TEST(FontPreload, TextMeasuredMeanwhileMatchesTextMeasuredAfter)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    OLFontPreload::begin([done] { done->store(true); });
    const auto measure = [] {
        QLabel label;
        label.setTextFormat(Qt::RichText);
        label.setText(QStringLiteral("<div>PowerPoint<span style=\"font-size:20pt; vertical-align:super;\">&#174;</span></div>"));
        return label.sizeHint();
    };
    const QSize meanwhile = measure();
    ASSERT_TRUE(waitFor([done] { return done->load(); }));
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    EXPECT_EQ(measure(), meanwhile);
    EXPECT_GT(meanwhile.width(), 0);
}
