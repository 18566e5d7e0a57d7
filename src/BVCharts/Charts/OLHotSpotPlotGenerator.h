#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <mutex>

class OLHotSpotQuestion;

// Draws the results of a hot-spot question: an image of the question picture's
// size (one point per picture pixel, origin top-left, y down) with the correct
// areas as translucent rectangles and every response as a small circle
// coloured by its verdict. Each call draws into images of its own on the
// calling thread.
class OLHotSpotPlotGenerator {
public:
    OLHotSpotPlotGenerator() = default;
    virtual ~OLHotSpotPlotGenerator() = default;
    OLHotSpotPlotGenerator(const OLHotSpotPlotGenerator &) = delete;
    OLHotSpotPlotGenerator &operator=(const OLHotSpotPlotGenerator &) = delete;

    static std::shared_ptr<OLHotSpotPlotGenerator> sharedGenerator();
    static void setSharedGenerator(const std::shared_ptr<OLHotSpotPlotGenerator> &generator);

    // Sets the folder plot files are written into; the folder is not created.
    virtual void load(const QString &rootPath);
    // Draws the plot and writes it as "<uuid>_HotSpotPlot.png" into the loaded
    // folder; gives the full path (also when the write failed), or "" when no
    // folder has been loaded.
    virtual QString hotSpotPlotFile(const std::shared_ptr<OLHotSpotQuestion> &question, bool showCorrectIncorrect,
                                    bool includeCorrectAreas);
    // The question's picture with the plot over it; the plot alone over
    // transparency when the picture cannot be read.
    virtual QImage combinedHotSpotPlotImage(const std::shared_ptr<OLHotSpotQuestion> &question, bool showCorrectIncorrect,
                                            bool includeCorrectAreas);
    // The plot alone, transparent where nothing is drawn; null for a picture of
    // no size. Recomputes the pixel rectangle of every rectangle shape.
    virtual QImage hotSpotPlot(const std::shared_ptr<OLHotSpotQuestion> &question, bool showCorrectIncorrect,
                               bool includeCorrectAreas);

    // The circle diameter for a picture of that size: sqrt(W × H) / 75 in single precision.
    static double pointDiameter(double width, double height);

private:
    QString rootPath() const;

    mutable std::mutex m_mutex; // guards m_rootPath
    QString m_rootPath;
};
