#pragma once

#include "protocol/errors.h"

#include <QString>

namespace qadrex {

/** Raised when a photo file cannot be written to a window's photo folder. */
class PhotoFileError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EFCreateError"); }
};

/**
 * The folder a detail window keeps its photo files in. Its name starts with TempFolder +
 * TimestampName; the folder itself is made, private to the user, when photos are first listed.
 */
class PhotoFolder {
public:
    PhotoFolder() = default;
    ~PhotoFolder();
    PhotoFolder(const PhotoFolder&) = delete;
    PhotoFolder& operator=(const PhotoFolder&) = delete;

    /** Forgets (removes) any folder made so far and names the next one after prefix. */
    void reset(const QString& prefix);
    /** The name prefix set by reset(). */
    const QString& prefix() const { return m_prefix; }
    /** Makes the folder when there is none yet, otherwise empties it; false when neither worked. */
    bool prepare();
    /** Whether the folder has been made and is still a real folder of ours. */
    bool exists() const;
    /** The folder with a trailing "/", or "" before prepare(). */
    QString path() const;
    /** Where the picture with the id is stored: "jc" + id + ".jpg" in the folder. */
    QString fileFor(int pictureId) const;
    /** Writes a picture's bytes to fileFor(id), replacing the file; raises PhotoFileError on failure. */
    QString writePicture(int pictureId, const QByteArray& bytes) const;
    /** Deletes the folder and everything in it; failures are ignored. */
    void remove();

private:
    QString m_prefix;
    QString m_path; // made folder, no trailing slash; "" when none
};

/**
 * Deletes everything inside folder, sub-folders included. A symbolic link is removed itself and
 * never followed. False when something could not be removed.
 */
bool ClearFolderNoFollow(const QString& folder);

} // namespace qadrex
