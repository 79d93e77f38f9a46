/*
 * Copies picture files into an "image" folder and turns the stored texts "\image\<name>" back into
 * file paths. The base folder is the one set by setPictureFolder; without it, the program's folder
 * is used when its image folder can be made and written, and the writable application data folder
 * otherwise. copyPictureIn always writes under that base. pictureFile looks in both default bases,
 * so copies made under either are still found. storedName accepts a stored text only when it names
 * one plain file, and removePictureFile finds its file through pictureFile.
 */
#include "masterdata/goods_pictures.h"

#include "data/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace lc {

namespace {

const QString kImage = QStringLiteral("image");

// A function-local static, so every caller shares one override; while it is empty, the default
// folder choice and search apply.
QString& folderOverride()
{
    static QString folder;
    return folder;
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The image folder below `base` exists (made when missing) and takes files.
bool usable(const QString& base)
{
    // An empty base would put "image" under the working folder, so it counts as unusable.
    if (base.isEmpty())
        return false;
    const QString dir = QDir(base).filePath(kImage);
    if (!QDir().mkpath(dir))
        return false;
    return QFileInfo(dir).isWritable();
}

// The file name of a stored text, or "" when the text is not "\image\<name>".
QString storedName(const QString& storedPath)
{
    QString p = storedPath.trimmed();
    // Backslashes become slashes, so "\image\a.jpg" and "/image/a.jpg" both match; the prefix
    // check ignores case, so "\IMAGE\a.jpg" also gives "a.jpg".
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString prefix = QStringLiteral("/image/");
    if (!p.startsWith(prefix, Qt::CaseInsensitive))
        return {};
    const QString name = p.mid(prefix.size());
    // A remaining slash, ".", or ".." is refused, so "\image\..\x" gives "" and no stored text can
    // leave the image folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return {};
    return name;
}

// The details of a failed copy: the file and what the system said of it.
QString reason(const QString& file, const QString& why)
{
    return QDir::toNativeSeparators(file) + QStringLiteral(": ") + why;
}

} // namespace

QString pictureFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    // usable() also creates the image folder below the program folder when it can.
    return usable(programFolder()) ? programFolder() : dataFolder();
}

void setPictureFolder(const QString& folder)
{
    folderOverride() = folder;
}

QString copyPictureIn(const QString& source, const QDateTime& now)
{
    const QString base = pictureFolder();
    const QString dir = QDir(base).filePath(kImage);
    if (!QDir().mkpath(dir))
        throw DataError(QStringLiteral("无法建立存放图片的文件夹。"), QDir::toNativeSeparators(dir));

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("无法读取所选的图片文件。"), reason(source, in.errorString()));

    const QString stamp = now.toString(QStringLiteral("yyyyMMddhhmmss"));
    const QString suffix = QFileInfo(source).suffix();
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QFile out;
    QString name;
    // With n = 0 the bare stamp is tried first; later tries add "_1", "_2" and so on, e.g.
    // "20240315153005_2.jpg". NewOnly makes open fail when the name exists.
    for (int n = 0;; ++n) {
        name = stamp + (n == 0 ? QString() : QStringLiteral("_%1").arg(n)) + ext;
        out.setFileName(QDir(dir).filePath(name));
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // If open failed and the file does not exist, the cause is a real error rather than a
        // taken name; after 9999 taken names the copy also gives up.
        if (!out.exists() || n >= 9999)
            throw DataError(QStringLiteral("无法在图片文件夹中建立图片文件。"),
                            reason(out.fileName(), out.errorString()));
    }

    bool ok = true;
    QString why;
    char buffer[64 * 1024];
    for (;;) {
        // read returns 0 at the end of the source and a negative value on error.
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            ok = false;
            why = in.errorString();
            break;
        }
        if (got == 0)
            break;
        if (out.write(buffer, got) != got) {
            ok = false;
            why = out.errorString();
            break;
        }
    }
    // The file is flushed before closing so that a failed write of buffered data is still caught
    // and the partial file removed.
    if (ok && !out.flush()) {
        ok = false;
        why = out.errorString();
    }
    out.close();
    if (!ok) {
        out.remove();
        throw DataError(QStringLiteral("图片文件没有复制完成。"),
                        reason(source + QStringLiteral(" -> ") + out.fileName(), why));
    }
    return QStringLiteral("\\image\\") + name;
}

QString pictureFile(const QString& storedPath)
{
    const QString name = storedName(storedPath);
    if (name.isEmpty())
        return {};
    const QString rel = kImage + QLatin1Char('/') + name;
    // With an override set, only that folder is used, whether or not the file exists.
    if (!folderOverride().isEmpty())
        return QDir(folderOverride()).filePath(rel);
    // Pictures stay found whichever folder took them.
    for (const QString& base : {programFolder(), dataFolder()}) {
        const QString f = QDir(base).filePath(rel);
        if (!base.isEmpty() && QFileInfo::exists(f))
            return f;
    }
    // When neither default folder holds the file, the path under the current picture folder is
    // still returned, so any valid stored text gives a non-empty path.
    return QDir(pictureFolder()).filePath(rel);
}

void removePictureFile(const QString& storedPath)
{
    const QString f = pictureFile(storedPath);
    // An invalid stored text gives "" and nothing is removed; the result of QFile::remove is
    // ignored.
    if (!f.isEmpty() && QFileInfo::exists(f))
        QFile::remove(f);
}

} // namespace lc
