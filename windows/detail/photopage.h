#pragma once

#include "photofolder.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace qadrex {

class PhotoPanel;

/** Opens a file with the desktop's default program for it; returns whether that started. */
using FileOpener = std::function<bool(const QString& fileName)>;

/** Replaces how photo files are opened in the system viewer (nullptr restores the desktop's). */
void SetPhotoOpener(FileOpener opener);

/** Vertical distance between the tops of two photo panels (158 designed pixels, scaled by the font). */
int PhotoPanelStep(const QWidget* widget);

/**
 * The photos tab of a detail window: photo panels stacked in a scrolling area, the window's photo
 * folder and its photo count.
 */
class PhotoPage : public QWidget {
    Q_OBJECT

public:
    explicit PhotoPage(QWidget* parent = nullptr);
    ~PhotoPage() override;

    /**
     * Lists the photos the SQL text selects (through rdm.dt1): one panel per row, each picture
     * read one at a time after the rows and written to the photo folder.
     */
    void ShowPhotos(const QString& sql);

    /** Resets the photo count and names the photo folder after TempFolder + TimestampName. */
    void resetForShowing();
    /** Removes the photo folder and its files (failures ignored); a listing under way stops. */
    void removePhotoFolder();
    /** Whether ShowPhotos is under way. */
    bool isListing() const { return m_listing; }

    const PhotoFolder& photoFolder() const { return m_folder; }
    int photoCount() const { return m_photoCount; }
    /** The panels in list order. */
    QList<PhotoPanel*> panels() const;
    QScrollArea* scrollArea() const { return m_area; }

    /** Reads the panel's picture again from the server (the reload button). */
    void reloadPicture(PhotoPanel* panel);
    /** Saves the panel's picture to a file the user picks (the save-as button). */
    void savePictureAs(PhotoPanel* panel);
    /** Opens the panel's picture file in the system viewer (a double-click on the picture). */
    void openInViewer(PhotoPanel* panel);

Q_SIGNALS:
    /** The photos were listed; count is the number of panels. */
    void photosListed(int count);

private:
    PhotoPanel* addPanel(int index, int pictureId);
    void clearPanels();

    QScrollArea* m_area;
    QWidget* m_content;
    PhotoFolder m_folder;
    int m_photoCount = 0;
    bool m_listing = false;
    bool m_stopListing = false;
};

} // namespace qadrex
