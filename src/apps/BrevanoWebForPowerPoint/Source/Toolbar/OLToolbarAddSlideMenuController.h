#pragma once

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidationData.h"

#include <QFileDialog>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class OLQuestion;

// The toolbar's Add Slide menu: each item has the add-in insert a new question slide of
// its kind, filed in the PowerPoint polling session, and then asks for the selection so
// the task pane shows the new slide. The hot-spot item first asks for an image file and
// checks it. The menu and the file choice are main-thread work; the image check and the
// scripts that insert the slide run on the task pane's push queue, in order with its
// other pushes, so a slow PowerPoint or a large picture never freezes the toolbar.
class OLToolbarAddSlideMenuController : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kComponent = "OLToolbarAddSlideMenuController";

    // The item tags; any other tag adds nothing.
    enum Tag : int { multipleChoice = 0, shortAnswer = 1, numericResponse = 2, wordCloud = 3, hotSpot = 4 };

    static constexpr int kDefaultAnswerCount = 4;
    // Time the add-in gets to select the new slide before it is asked for the selection.
    static constexpr double kTaskPaneRefreshDelay = 0.3;
    static inline const QString kRefreshTaskPaneAction = QStringLiteral("RefreshTaskPane");

    explicit OLToolbarAddSlideMenuController(QObject *parent = nullptr);
    ~OLToolbarAddSlideMenuController() override;

    QMenu *menu() const { return m_menu.get(); }
    // The item with that tag (its action's data), or null.
    QAction *menuItem(int tag) const;

    void addSlideMenuClicked(int tag);
    void addHotSpotQuestion();

    // The open panel while it is shown, else null.
    QFileDialog *openPanel() const { return m_openPanel.data(); }

    // The new question of tags 0 to 3, with the default texts and the presenter's default
    // chart type; null for any other tag.
    static std::shared_ptr<OLQuestion> newQuestion(int tag);
    // The file that goes on the slide for the image check's verdict on the chosen file;
    // nothing when no slide is to be made.
    static std::optional<QString> slideImageFile(const OLImageValidationData &validation, const QString &chosenFile);
    // Whether the name has one of the hot-spot image extensions (any case).
    static bool hasAllowedImageType(const QString &path);

private:
    std::optional<QString> chooseImageFile();
    // Push-queue work: checks the chosen image and inserts its slide.
    static void insertHotSpotSlide(const QString &chosenFile);
    static void scheduleTaskPaneRefresh();

    std::unique_ptr<QMenu> m_menu;
    QPointer<QFileDialog> m_openPanel;
};
