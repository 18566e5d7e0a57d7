/*
 * Common ground for tests of the settings pages and window: a recorder that keeps the posts of one
 * notification, and a fixture that builds a controller on memory storage. The fixture's static
 * helpers look up widgets by object name and act on them as a user would. It also clears the
 * process-wide account before and after each test, so a test that calls signIn does not affect the
 * next.
 */
#pragma once

#include "SettingsTestSupport.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/SettingStorageObjects/OLMemorySettingStorage.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "platform/OLNotificationCenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <memory>

// Records every post of one notification name.
class NotificationRecorder {
public:
    explicit NotificationRecorder(const QString &name)
        : m_guard(
            OLNotificationCenter::defaultCenter().addObserver(name, [this](const OLNotification &n) { m_posts.push_back(n); }))
    {}
    const std::vector<OLNotification> &posts() const { return m_posts; }
    std::size_t count() const { return m_posts.size(); }
    // The settings object of the last post, or null.
    OLSoftwareSettingsPtr lastSettings() const
    {
        if (m_posts.empty())
            return nullptr;
        // The pointer form of any_cast gives null when the post carries another type, where the
        // reference form would throw.
        const auto *p = std::any_cast<OLSoftwareSettingsPtr>(&m_posts.back().object);
        return p ? *p : nullptr;
    }

private:
    std::vector<OLNotification> m_posts;
    // Declared after m_posts so that it is destroyed first: the observer writes to m_posts and
    // must be gone before the vector is.
    OLObserverGuard m_guard;
};

// A settings controller whose settings live in memory, with every default put in, and
// no account signed in unless a test signs one in.
class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memory = std::make_shared<OLMemorySettingStorage>();
        controller = std::make_shared<OLSettingsController>();
        controller->setSettingStorage(memory);
        // Registering replaces everything the memory storage holds, so it comes before a test sets
        // values of its own.
        controller->registerDefaults();
        // The settings objects keep their own storage when the controller's is swapped, so they
        // are moved separately; without this they would not see the memory values.
        controller->setSettingStorageOfSettings(memory);
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
    }
    void TearDown() override { OLAccountInfo::sharedInfo()->setAccount(nullptr); }

    static void signIn()
    {
        auto account = OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral(R"({"id": "presenter-1"})"));
        ASSERT_TRUE(account && *account);
        OLAccountInfo::sharedInfo()->setAccount(*account);
    }

    template <typename T>
    static T *find(QWidget *root, const char *name)
    {
        T *child = root->findChild<T *>(QString::fromLatin1(name));
        // A missing widget is reported by name but does not end the test, so callers must cope
        // with the null returned here.
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void click(QWidget *root, const char *name)
    {
        if (auto *button = find<QAbstractButton>(root, name))
            button->click();
    }
    static void check(QWidget *root, const char *name)
    {
        if (auto *button = find<QAbstractButton>(root, name))
            button->setChecked(true);
    }
    static bool isChecked(QWidget *root, const char *name)
    {
        auto *button = find<QAbstractButton>(root, name);
        return button && button->isChecked();
    }
    // Types a text into the field and ends its editing.
    static QString edit(QWidget *root, const char *name, const QString &text)
    {
        auto *field = find<QLineEdit>(root, name);
        if (!field)
            return {};
        field->setText(text);
        // setText does not emit editingFinished, so it is emitted by hand. The text is read back
        // afterwards because a handler may have corrected it.
        Q_EMIT field->editingFinished();
        return field->text();
    }

    std::shared_ptr<OLMemorySettingStorage> memory;
    std::shared_ptr<OLSettingsController> controller;
};
