#pragma once
// The picture files of the scrap store's goods. A picture is copied into the
// folder `image` of the picture folder and recorded (table `pic`) by the text
// "\image\<file name>", relative to that folder, whatever the platform.
//
// The picture folder is the folder of the program file; when its `image`
// folder cannot be created or written there, the program's data folder
// (QStandardPaths::AppDataLocation) is used instead. Reading looks in both,
// so pictures copied under either stay found.
//
// A copied file is named after the copy time, yyyyMMddhhmmss, with the
// source's extension (20240315153005.jpg). The file is created exclusively:
// a second picture in the same second gets "_1", "_2", ... before the
// extension, so no picture overwrites another.
#include <QDateTime>
#include <QString>

namespace lc {

// The folder the stored texts are relative to (tests set a temporary one;
// "" restores the default).
QString pictureFolder();
void setPictureFolder(const QString& folder);

// Copies `source` into the image folder (created when missing) and returns
// the stored text "\image\<name>". Throws DataError when the file cannot be
// read or written (a Chinese line; the file and the system's reason as its
// details); then nothing is left behind.
QString copyPictureIn(const QString& source, const QDateTime& now = QDateTime::currentDateTime());

// The file a stored text names; "" when the text is not "\image\<name>"
// (a plain file name, no folders), so no stored text reaches another folder.
QString pictureFile(const QString& storedPath);

// Removes the file a stored text names; a missing file is passed over.
void removePictureFile(const QString& storedPath);

} // namespace lc
