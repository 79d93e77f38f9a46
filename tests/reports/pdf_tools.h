#pragma once
// Reading a PDF file back as a reader does: its text (poppler's pdftotext)
// and its pages as pictures (poppler's pdftoppm).
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rtest {

inline bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

inline bool runTool(const QString& tool, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// What pdftotext reads from the file in the order it was written (its
// default order leaves out the blanks between Chinese words), each line with
// its runs of blanks made one.
inline QStringList textOf(const QString& pdf)
{
    QByteArray out;
    if (!runTool(QStringLiteral("pdftotext"),
                 {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}, &out))
        return {};
    QStringList lines;
    for (const QString& l : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        const QString s = l.simplified();
        if (!s.isEmpty())
            lines << s;
    }
    return lines;
}

// The pages of the file as grey pictures at `dpi`.
inline QList<QImage> picturesOf(const QString& pdf, int dpi)
{
    QTemporaryDir dir;
    if (!runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                              pdf, dir.filePath(QStringLiteral("p"))}))
        return {};
    QList<QImage> pages;
    for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("p*.pgm")}, QDir::Files, QDir::Name))
        pages << QImage(dir.filePath(f)).convertToFormat(QImage::Format_Grayscale8);
    return pages;
}

// The share of the pixels of `a` that differ from `b` by more than `tolerance`
// grey levels (1 when the sizes differ).
inline double differingShare(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    qint64 differ = 0;
    for (int y = 0; y < ga.height(); ++y) {
        const uchar* pa = ga.constScanLine(y);
        const uchar* pb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); ++x)
            if (qAbs(int(pa[x]) - int(pb[x])) > tolerance)
                ++differ;
    }
    return double(differ) / (qint64(ga.width()) * ga.height());
}

} // namespace rtest
