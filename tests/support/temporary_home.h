#pragma once
// HOME set to a new, empty folder while the object lives: where the program
// proposes files (the documents folder, else the home folder) can then be
// checked with and without a documents folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace lctest {

class TemporaryHome {
public:
    TemporaryHome() : m_old(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(m_dir.path())); }
    ~TemporaryHome() { qputenv("HOME", m_old); }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString path() const { return m_dir.path(); }
    // Makes the documents folder; returns it.
    QString makeDocuments() const
    {
        const QString documents = QDir(m_dir.path()).filePath(QStringLiteral("Documents"));
        QDir().mkpath(documents);
        return documents;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

} // namespace lctest
